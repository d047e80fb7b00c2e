#pragma once
// The application delegate: the launch sequence, and the background / foreground handlers.
#include <string>

#include "engine/platform/Application.h"

class AppDelegate : public engine::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Device-language lookup, twice with the same behaviour: the launch uses the first, the title
  // screen the second. Both give an index into LanguageCodeTable, 13 ("en") without a match.
  virtual int getCurrentLanguage();
  virtual int getCurrentLanguageIndex();

  // The device's code (from the host) looked up in LanguageCodeTable; needs no delegate.
  static int deviceLanguageIndex();
  // Exact, case-sensitive, whole-string match in index order; 13 without a match.
  static int languageIndexForCode(const std::string& code);

  // The full-screen-ad operation of the application object: asks the engine's Java activity.
  static void showFullScreenAd();

  static constexpr int kLanguageCount = 55;
  static constexpr int kDefaultLanguageIndex = 13;
  static const char* const LanguageCodeTable[kLanguageCount];

  static constexpr const char* kEngineActivity = "com/quorvel/engine/EngineActivity";
  static constexpr const char* kMusicFile = "builder_music.mp3";
};
