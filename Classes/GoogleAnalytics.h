#pragma once
// Static facade over the analytics class of the Java side. The tracking identifier is a secret of the
// build's configuration: it is handed over but never logged.
#include <string>

class GoogleAnalytics {
 public:
  static constexpr const char* kClassPath = "com/quorvel/engine/GoogleAnalytics";
  // The settings key that holds the tracking identifier (empty unless the deployment sets it).
  static constexpr const char* kTrackingIdKey = "GA_TrackingId";

  static void setTrackerWithTrackingId(const std::string& id);
  static void sendScreen(const std::string& name);

  // The configured tracking identifier, read anew at each call.
  static std::string trackingIdFromSettings();

  GoogleAnalytics() = delete;
};
