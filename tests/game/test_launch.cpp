// Launch sequence, device-language lookup, background and foreground.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "AppDelegate.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "SplashScreen.h"
#include "demoClass.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/GameFixture.h"

using engine::Director;

namespace {

// Reads the whole file into one string. A file that cannot be opened gives an empty string,
// because the stream then has nothing to copy.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Owns the delegate under test and counts how often the device language is asked for. The recorded
// Java calls, settings and audio state come from the base fixture.
struct LaunchTest : GameFixture {
  // Launches a fresh delegate with the given device language (null: the host cannot tell).
  void launch(const char* deviceCode) {
    // A null code leaves whatever provider is installed in place. A test that wants a host without
    // a language query must clear the provider itself before calling launch.
    if (deviceCode) {
      // The code is copied into a string that the lambda owns, so the provider does not depend on
      // the caller's pointer. It also captures this, so it may run only while the test object
      // lives.
      std::string code = deviceCode;
      engine::setDeviceLanguageProvider([this, code] {
        ++languageQueries;
        return code;
      });
    }
    // The assignment builds the new delegate before it destroys the old one. Tests that launch in
    // a loop therefore reset app first, so that two delegates do not overlap.
    app = std::make_unique<AppDelegate>();
    ASSERT_EQ(app->run(), 0);
  }
  // Picks the call_multilang arguments out of the recorded calls in call order, so a repeated send
  // appears as a repeated entry.
  std::vector<std::string> languagesSent() const {
    std::vector<std::string> sent;
    for (const JavaCall& c : javaCalls())
      if (c.method == "call_multilang") sent.push_back(c.arg);
    return sent;
  }
  void TearDown() override {
    // The delegate goes first, while the state kept by the base fixture is still up.
    app.reset();
    GameFixture::TearDown();
  }
  std::unique_ptr<AppDelegate> app;
  int languageQueries = 0;
};

TEST_F(LaunchTest, OverwritesSettingsPlaysMusicAndRunsTheSplash) {
  // These start values are the opposite of what the launch must write. They are flushed to the
  // file, so the later reload would bring back 0.5 and false if the launch changed memory alone.
  settings().setFloatForKey("Scale_Ratio", 0.5f);
  settings().setBoolForKey("Ad_Gravity_Bottom", false);
  settings().flush();
  Director::getInstance()->setDisplayStats(true);
  Director::getInstance()->setAnimationInterval(1.0 / 30);

  launch("nl");

  // The default passed here is 0, and false on the next line, so a missing key fails the check
  // instead of passing through its default.
  EXPECT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 1.0f);
  EXPECT_TRUE(settings().getBoolForKey("Ad_Gravity_Bottom", false));
  settings().reload();  // flushed, not only held in memory
  EXPECT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 1.0f);
  EXPECT_TRUE(settings().getBoolForKey("Ad_Gravity_Bottom", false));
  // Dutch sends its table index once and writes no language setting.
  EXPECT_EQ(languagesSent(), std::vector<std::string>{"34"});
  // Searches the raw file text because a getter could not tell a missing key from one that holds
  // the default.
  EXPECT_EQ(slurp(settings().filePath()).find("IsLocalAppLanguage"), std::string::npos);
  EXPECT_EQ(slurp(settings().filePath()).find("MyMultiLanguageID"), std::string::npos);

  const auto m = audio().musicState();
  EXPECT_EQ(m.file, "builder_music.mp3");
  EXPECT_TRUE(m.loop);
  EXPECT_TRUE(m.playing);
  EXPECT_EQ(audio().getBackgroundMusicVolume(), 1.0f);

  EXPECT_FALSE(Director::getInstance()->isDisplayStats());
  EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
  step();
  engine::Scene* scene = Director::getInstance()->getRunningScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_NE(dynamic_cast<SplashScreen*>(scene->getChildren()[0]), nullptr);
  EXPECT_FALSE(isMainScreen);
}

// Compares the complete call list, so an extra, missing or reordered call fails. No tracking
// setting exists here, which is why the first argument is empty, and "fr" arrives as its table
// index 19.
TEST_F(LaunchTest, JavaCallsInLaunchOrder) {
  launch("fr");
  const std::vector<JavaCall> expected = {
      {GoogleAnalytics::kClassPath, "setTrackerWithTrackingId", ""},
      {demoClass::kMainActivity, "call_multilang", "19"},
      {GoogleAnalytics::kClassPath, "sendScreen", "brindlewerks_SplashScreen"},
      {demoClass::kMainActivity, "hideMore", ""},
      {demoClass::kMainActivity, "mainScreenFalse", ""},
  };
  EXPECT_EQ(javaCalls(), expected);
  // Without a JVM every call is skipped and shows in the log.
  EXPECT_TRUE(logContains("java call skipped: call_multilang(\"19\")"));
  EXPECT_TRUE(logContains("java call skipped: sendScreen(\"brindlewerks_SplashScreen\")"));
  EXPECT_TRUE(logContains("java call skipped: hideMore()"));
}

TEST_F(LaunchTest, TrackingIdComesFromTheSettingAndIsNeverLogged) {
  // A deployment puts the identifier into the settings file; the repository ships none.
  {
    // The inner block closes the stream and so writes the file out before reload reads it.
    std::ofstream out(settings().filePath());
    out << "{\"GA_TrackingId\": \"UA-SECRET-42\", \"music_seen\": true}";
  }
  settings().reload();
  launch("en");
  ASSERT_FALSE(javaCalls().empty());
  EXPECT_EQ(javaCalls()[0], (JavaCall{GoogleAnalytics::kClassPath, "setTrackerWithTrackingId", "UA-SECRET-42"}));
  for (const std::string& line : logLines()) EXPECT_EQ(line.find("UA-SECRET-42"), std::string::npos) << line;
  EXPECT_TRUE(logContains("java call skipped: setTrackerWithTrackingId(<hidden>)"));
  EXPECT_TRUE(logContains("GoogleAnalyticsJni: Failed to find static method of setTrackerWithTrackingId"));
  // The launch's flush keeps the text value.
  settings().reload();
  EXPECT_EQ(settings().getStringForKey("GA_TrackingId"), "UA-SECRET-42");
}

// An exact two-letter match sends its table index, and anything else falls back to 13, the index
// of "en". "EN", "n" and "nld" show that case and length both count.
TEST_F(LaunchTest, DeviceLanguageWithoutStoredChoice) {
  struct Case {
    const char* code;  // null: no language query available
    const char* sent;
  };
  const Case cases[] = {
      {"nl", "34"}, {"ad", "0"},  {"zh", "54"}, {"en", "13"}, {"ko", "29"},
      // The three table entries with a leading blank never match a device code.
      {"hr", "13"}, {"lv", "13"}, {"th", "13"},
      {"xx", "13"}, {"", "13"},   {nullptr, "13"}, {"EN", "13"}, {"n", "13"}, {"nld", "13"},
      {"nl_BE", "34"},  // the host hands over the language part only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "(no query)");
    app.reset();
    clearJavaCalls();
    // Without this the null case would inherit the provider of the case before it, since launch
    // installs one only for a non-null code.
    engine::setDeviceLanguageProvider(nullptr);
    Director::getInstance()->reset();
    launch(c.code);
    EXPECT_EQ(languagesSent(), std::vector<std::string>{c.sent});
  }
}

// The device reports "nl", index 34, which is none of the stored values, so a device lookup would
// show in the sent list as well as in the counter. The stored 0 proves that index 0 counts as a
// real choice.
TEST_F(LaunchTest, StoredChoiceIsSentTwiceWithoutAskingTheDevice) {
  struct Case {
    int stored;
    const char* sent;
  };
  for (const Case& c : {Case{1, "1"}, Case{0, "0"}, Case{10, "10"}, Case{42, "42"}}) {
    SCOPED_TRACE(c.stored);
    app.reset();
    clearJavaCalls();
    Director::getInstance()->reset();
    languageQueries = 0;
    settings().setBoolForKey("IsLocalAppLanguage", true);
    settings().setIntegerForKey("MyMultiLanguageID", c.stored);
    launch("nl");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(languagesSent(), (std::vector<std::string>{c.sent, c.sent}));
    EXPECT_EQ(languageQueries, 0);
    // The two calls follow each other directly, right after the tracker.
    ASSERT_GE(javaCalls().size(), 3u);
    EXPECT_EQ(javaCalls()[1].method, "call_multilang");
    EXPECT_EQ(javaCalls()[2].method, "call_multilang");
  }
}

// The lookup compares the entry as it stands, blank included: " hr" finds 22, while a device's
// "hr" falls back to 13. The order check strips the blanks first, because a blank sorts before
// every letter.
TEST_F(LaunchTest, LanguageCodeTable) {
  std::vector<std::string> letters;
  for (int i = 0; i < AppDelegate::kLanguageCount; ++i) {
    const std::string code = AppDelegate::LanguageCodeTable[i];
    const bool blankPrefixed = i == 22 || i == 31 || i == 49;
    EXPECT_EQ(code.size(), blankPrefixed ? 3u : 2u) << i;
    letters.push_back(blankPrefixed ? code.substr(1) : code);
    EXPECT_EQ(AppDelegate::languageIndexForCode(code), i) << code;
  }
  EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
  EXPECT_STREQ(AppDelegate::LanguageCodeTable[22], " hr");
  EXPECT_STREQ(AppDelegate::LanguageCodeTable[31], " lv");
  EXPECT_STREQ(AppDelegate::LanguageCodeTable[49], " th");
  EXPECT_STREQ(AppDelegate::LanguageCodeTable[13], "en");
  EXPECT_STREQ(AppDelegate::LanguageCodeTable[54], "zh");
}

TEST_F(LaunchTest, BothLanguageLookupsAgree) {
  launch("ko");
  EXPECT_EQ(app->getCurrentLanguage(), 29);
  EXPECT_EQ(app->getCurrentLanguageIndex(), 29);
  EXPECT_EQ(AppDelegate::deviceLanguageIndex(), 29);
}

TEST_F(LaunchTest, BackgroundAndForegroundVolumes) {
  struct Case {
    int music;
    float musicAfter, effectsAfter;
  };
  for (const Case& c : {Case{1, 1.0f, 1.0f}, Case{0, 0.0f, 1.0f}}) {
    SCOPED_TRACE(c.music);
    app.reset();
    Director::getInstance()->reset();
    launch("en");
    ::music = c.music;
    // Must come after the launch, which sets the music volume to 1.
    if (c.music == 0) audio().setBackgroundMusicVolume(0.0f);  // as the title's sound button leaves it

    // An unchanged track count after the return shows that the music was turned up again and not
    // started anew.
    const std::size_t tracks = audio().musicHistory().size();
    app->applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());  // silenced, not stopped

    // Frozen: the splash does not move on however long the background lasts.
    engine::Scene* splash = Director::getInstance()->getRunningScene();
    // Two seconds is well past the half second after which a running splash gives way.
    stepSeconds(2.0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);

    app->applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_EQ(audio().getBackgroundMusicVolume(), c.musicAfter);
    EXPECT_EQ(audio().getEffectsVolume(), c.effectsAfter);
    EXPECT_EQ(audio().musicHistory().size(), tracks);  // the music kept its place
  }
}

TEST_F(LaunchTest, WindowClassIsSetAtLaunch) {
  // The size is set before the launch because the launch derives isIphone5 and I5_Width from it.
  setWindowSize(1136, 640);
  launch("en");
  EXPECT_TRUE(isIphone5);
  EXPECT_EQ(I5_Width, 44);
  EXPECT_EQ(Director::getInstance()->getWinSize().width, 1136);
  EXPECT_EQ(Director::getInstance()->getWinSize().height, 640);
}

TEST_F(LaunchTest, SplashGivesWayAfterHalfASecond) {
  launch("en");
  step();
  engine::Scene* splash = Director::getInstance()->getRunningScene();
  // One frame plus 0.45 s is still short of the half second, and the next 0.1 s crosses it. The
  // null check is separate because a null scene would also differ from the splash.
  stepSeconds(0.45);
  EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
  stepSeconds(0.1);
  EXPECT_NE(Director::getInstance()->getRunningScene(), splash);
  EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace
