/*
 * Forwards the tracking id and screen names to static Java methods through the JNI helper. When
 * the helper reports failure, a line is logged and the game carries on. The id comes from the
 * settings store, where a missing key gives an empty string.
 */
#include "GoogleAnalytics.h"

#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"
#include "engine/storage/SettingsStore.h"

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) {
  if (!engine::JniHelper::callStaticVoidMethod(kClassPath, "setTrackerWithTrackingId", "(Ljava/lang/String;)V",
                                               id, /*hideArg=*/true))
    engine::logLine("GoogleAnalyticsJni: Failed to find static method of setTrackerWithTrackingId");
}

void GoogleAnalytics::sendScreen(const std::string& name) {
  engine::logLine("GoogleAnalyticsJni: called");
  if (!engine::JniHelper::callStaticVoidMethod(kClassPath, "sendScreen", "(Ljava/lang/String;)V", name))
    engine::logLine("GoogleAnalyticsJni: Failed to find static method of sendScreen");
}

std::string GoogleAnalytics::trackingIdFromSettings() {
  return engine::SettingsStore::getInstance().getStringForKey(kTrackingIdKey, "");
}
