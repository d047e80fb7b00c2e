// The Java bridge: every call's class, method and argument, the skip lines without a JVM, ScaleMyView
// and the two ad-video notices.
#include <gtest/gtest.h>

#include <climits>

#include "AppDelegate.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "demoClass.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/GameFixture.h"

using engine::Director;

namespace {

// Runs scenes and counts log lines for the bridge tests. Tests that need no running scene simply
// never call runScene().
struct BridgeTest : GameFixture {
  engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    Director::getInstance()->runWithScene(scene);
    // One frame lets the director take the scene up, so that getRunningScene() has it to return.
    step();
    return Director::getInstance()->getRunningScene();
  }
  std::size_t countLines(const std::string& text) const {
    std::size_t n = 0;
    // Adds 1 for a line equal to the whole text; a line that merely contains it does not count.
    for (const std::string& l : logLines()) n += l == text;
    return n;
  }
};

// Without a JVM a call leaves two traces, a recorded JavaCall and a skip line in the log. Each row
// states both, so a wrong class, method or argument shows in one of them.
TEST_F(BridgeTest, EveryCallNamesItsClassMethodAndArgument) {
  struct Case {
    std::function<void()> call;
    JavaCall expected;
    const char* skipLine;
  };
  const std::string main = demoClass::kMainActivity;
  const std::vector<Case> cases = {
      {demoClass::KELPromotion_ShowMoreButton, {main, "showMore", ""}, "java call skipped: showMore()"},
      {demoClass::KELPromotion_HideMoreButton, {main, "hideMore", ""}, "java call skipped: hideMore()"},
      {[] { demoClass::KELPromotion_ShowHomeScreenPopup(true); }, {main, "mainScreenTrue", ""},
       "java call skipped: mainScreenTrue()"},
      {[] { demoClass::KELPromotion_ShowHomeScreenPopup(false); }, {main, "mainScreenFalse", ""},
       "java call skipped: mainScreenFalse()"},
      {[] { demoClass::My_LanguageCodeIs(13); }, {main, "call_multilang", "13"},
       "java call skipped: call_multilang(\"13\")"},
      {[] { demoClass::My_LanguageCodeIs(-7); }, {main, "call_multilang", "-7"},
       "java call skipped: call_multilang(\"-7\")"},
      {demoClass::Open_Share_Sheet, {demoClass::kAndroidJNI, "SaveImageAndroidJNI", ""},
       "java call skipped: SaveImageAndroidJNI()"},
      {demoClass::ShowFullScreenAd, {AppDelegate::kEngineActivity, "showInterstitialAd", ""},
       "java call skipped: showInterstitialAd()"},
      {demoClass::getInstance, {main, "getInstance", ""}, "java call skipped: getInstance()"},
      {[] { GoogleAnalytics::sendScreen("brindlewerks_HelloWorld"); },
       {GoogleAnalytics::kClassPath, "sendScreen", "brindlewerks_HelloWorld"},
       "java call skipped: sendScreen(\"brindlewerks_HelloWorld\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skipLine);
    // Both records are emptied for each row; otherwise calls from earlier rows would break the
    // exact comparisons below.
    clearJavaCalls();
    clearLog();
    c.call();
    // Comparing the whole vector also fails when a call reaches Java twice or makes an extra call.
    EXPECT_EQ(javaCalls(), std::vector<JavaCall>{c.expected});
    EXPECT_EQ(countLines(c.skipLine), 1u);
  }
}

// Compares the complete log, so the order of the lines around the skip line is checked as well as
// their text.
TEST_F(BridgeTest, LogLinesAroundTheCalls) {
  demoClass::getInstance();
  const std::vector<std::string> expected = {"Open Web View......", "java call skipped: getInstance()",
                                             "Back Key Click"};
  EXPECT_EQ(logLines(), expected);

  clearLog();
  GoogleAnalytics::sendScreen("brindlewerks_Phase2_Crain");
  const std::vector<std::string> analytics = {"GoogleAnalyticsJni: called",
                                              "java call skipped: sendScreen(\"brindlewerks_Phase2_Crain\")",
                                              "GoogleAnalyticsJni: Failed to find static method of sendScreen"};
  EXPECT_EQ(logLines(), analytics);
}

// Leading whitespace and one sign are accepted, then digits are read up to the first other
// character: "12abc" gives 12. The sign must touch its digits, so "- 5" gives 0. Text without a
// number and null give 0 too, and values out of range stop at INT_MAX or INT_MIN.
TEST_F(BridgeTest, ParseScaleText) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"90", 90},           {"abc", 0},          {"", 0},
      {"  12", 12},         {"\t\n-7", -7},      {"+3", 3},
      {"12abc", 12},        {"1 2", 1},          {"- 5", 0},
      {"--5", 0},           {"007", 7},          {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"99999999999", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999999999999999", INT_MIN},  {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(demoClass::parseScaleText(c.text), c.value);
  }
}

// The expected numbers follow from the parsed value: ScalePixels is the value plus 1, and the
// vertical scale is the value plus 2, in percent. So "90" gives 91 and 0.92. Negative values count
// as 0, hence "-40" gives 1 and 0.02.
TEST_F(BridgeTest, ScaleMyViewSqueezesTheRunningScene) {
  struct Case {
    const char* text;
    bool gravityBottom;
    float pixels;  // ScalePixels afterwards
    float scale;   // vertical scale after the squeeze
    float anchorY;
  };
  const Case cases[] = {
      {"90", true, 91, 0.92f, 1.0f},
      {"90", false, 91, 0.92f, 0.0f},
      {"88", true, 89, 0.9f, 1.0f},
      {"abc", true, 1, 0.02f, 1.0f},
      {"abc", false, 1, 0.02f, 0.0f},
      {"-40", true, 1, 0.02f, 1.0f},  // kept at 2 %, never flipped
      {"0", false, 1, 0.02f, 0.0f},
      {"  +42xyz", true, 43, 0.44f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.gravityBottom ? " bottom" : " top"));
    // Each row needs a fresh scene at full height, since a squeeze left over from the previous row
    // would change the starting scale.
    Director::getInstance()->reset();
    engine::Scene* scene = runScene();
    settings().setBoolForKey("Ad_Gravity_Bottom", c.gravityBottom);
    // A start value that no row expects, so the check below can only pass if the call stored its
    // own.
    settings().setFloatForKey("Scale_Ratio", 1.0f);
    clearLog();

    demoClass::ScaleMyView(c.text);
    EXPECT_EQ(ScalePixels, c.pixels);
    // Bottom gravity pins the scene's top edge (anchor y 1) and frees space below; otherwise the
    // bottom edge is pinned and the space opens above.
    EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, c.anchorY));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1u);
    // The ratio is stored at once, while the squeeze action has yet to run.
    EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio", 0), c.scale);
    settings().reload();
    EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio", 0), c.scale);  // flushed
    EXPECT_EQ(logContains("Scale :e "), !c.gravityBottom);

    // Samples the squeeze on its way, strictly between full height and the target; after 0.55 s in
    // total it must have ended exactly on the target.
    stepSeconds(0.25);
    EXPECT_GT(scene->getScaleY(), c.scale);
    EXPECT_LT(scene->getScaleY(), 1.0f);
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(scene->getScaleY(), c.scale);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
  }
}

// The scale line is expected twice, followed by the line with the raw text.
TEST_F(BridgeTest, ScaleMyViewLogLines) {
  runScene();
  settings().setBoolForKey("Ad_Gravity_Bottom", true);
  clearLog();
  demoClass::ScaleMyView("90");
  const std::vector<std::string> expected = {"Scale : 0.920000", "Scale : 0.920000", "90 View Scale"};
  EXPECT_EQ(logLines(), expected);
}

TEST_F(BridgeTest, ScaleMyViewLeavesASceneAtThatScaleAlone) {
  engine::Scene* scene = runScene();
  settings().setBoolForKey("Ad_Gravity_Bottom", true);
  // 98 means the full height: nothing runs and nothing is stored; huge values saturate to the same.
  for (const char* text : {"98", "99999999999", "1000"}) {
    SCOPED_TRACE(text);
    // 0.5 is a marker that none of these texts would produce, so finding it afterwards proves that
    // nothing was stored.
    settings().setFloatForKey("Scale_Ratio", 0.5f);
    demoClass::ScaleMyView(text);
    // Values above 98 are held at 98, so "1000" also gives 98 + 1 = 99.
    EXPECT_EQ(ScalePixels, 99.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 0.5f);
  }
  EXPECT_TRUE(logContains("98 View Scale"));

  // After a finished squeeze the same value changes nothing more.
  demoClass::ScaleMyView("90");
  // Longer than the squeeze, so the scene rests at 0.92 before the same text is sent again.
  stepSeconds(0.6);
  ASSERT_FLOAT_EQ(scene->getScaleY(), 0.92f);
  // The first squeeze stored 0.92; putting the marker back makes a second store visible.
  settings().setFloatForKey("Scale_Ratio", 0.5f);
  demoClass::ScaleMyView("90");
  EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 0.5f);
}

TEST_F(BridgeTest, ScaleMyViewNullTextAndNoScene) {
  demoClass::ScaleMyView(nullptr);
  // Null is not treated like empty text, which would parse to 0 and set ScalePixels to 1; the 100
  // stays.
  EXPECT_EQ(ScalePixels, 100.0f);
  EXPECT_TRUE(logContains("ScaleMyView: null text ignored"));

  // No running scene: only ScalePixels moves; nothing is stored.
  settings().setFloatForKey("Scale_Ratio", 0.5f);
  demoClass::ScaleMyView("50");
  EXPECT_EQ(ScalePixels, 51.0f);
  EXPECT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 0.5f);
  EXPECT_TRUE(logContains("50 View Scale"));
}

// The posted call runs when a scene already exists, so looking for a running scene is not enough
// to skip it. The second argument carries what was true at posting time: false updates ScalePixels
// and the log only, true allows the squeeze.
TEST_F(BridgeTest, ScaleMyViewThatArrivedBeforeAnySceneLeavesTheFirstSceneAlone) {
  settings().setBoolForKey("Ad_Gravity_Bottom", true);
  settings().setFloatForKey("Scale_Ratio", 1.0f);
  // Puts 1.0 into the stored settings, so that the reload further down has a known value to bring
  // back.
  ASSERT_TRUE(settings().flush());
  // Posted as the host posts it before the first scene, and carried out in the first scene's frame.
  Director::getInstance()->performFunctionInGameThread([] { demoClass::ScaleMyView("50", false); });
  engine::Scene* scene = runScene();
  EXPECT_EQ(ScalePixels, 51.0f);
  EXPECT_TRUE(logContains("50 View Scale"));
  EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
  stepSeconds(0.6);
  EXPECT_EQ(scene->getScaleY(), 1.0f);
  settings().reload();
  EXPECT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 1.0f);

  // A call that arrives while the scene runs squeezes it.
  demoClass::ScaleMyView("50", true);
  EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
  stepSeconds(0.6);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.52f);
  EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 0.52f);
}

// The squeeze belongs to the scene that was running. A replacement scene starts at scale 1, while
// the stored ratio keeps the 0.52 of the earlier squeeze.
TEST_F(BridgeTest, LaterScenesKeepTheirFullHeight) {
  runScene();
  settings().setBoolForKey("Ad_Gravity_Bottom", true);
  demoClass::ScaleMyView("50");
  stepSeconds(0.6);
  engine::Scene* next = engine::Scene::create();
  Director::getInstance()->replaceScene(next);
  step();
  EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
  EXPECT_EQ(next->getScaleY(), 1.0f);
  EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio", 0), 0.52f);
}

TEST_F(BridgeTest, AdVideoNotices) {
  std::vector<std::pair<std::string, std::string>> boxes;
  // Collects the boxes as title first, then message, the reverse of the handler's parameter order.
  engine::setMessageBoxHandler([&](const std::string& msg, const std::string& title) { boxes.push_back({title, msg}); });

  demoClass::AdColonyAdAvailable();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(std::string("AdColony ad Available"), std::string("AdColony ad Available")));
  settings().reload();
  // The fallback is the opposite of the expected value, here and in the later check, so a missing
  // key fails the test instead of passing by default.
  EXPECT_TRUE(settings().getBoolForKey("isAdColonyAdAvailable", false));

  demoClass::AdColonyVideoShown();
  ASSERT_EQ(boxes.size(), 2u);
  // Spelled as the Java side expects it.
  EXPECT_EQ(boxes[1], std::make_pair(std::string("AdColony Video Compelte"), std::string("AdColony Video Compelte")));
  settings().reload();
  EXPECT_FALSE(settings().getBoolForKey("isAdColonyAdAvailable", true));
}

// With no handler installed, the box text goes to the log instead.
TEST_F(BridgeTest, DefaultMessageBoxIsALogLine) {
  demoClass::AdColonyVideoShown();
  EXPECT_TRUE(logContains("message box: AdColony Video Compelte: AdColony Video Compelte"));
}

// Converts each text to UTF-16 and back. Well-formed text returns unchanged; in the malformed rows
// each rejected byte becomes its own U+FFFD, so the three bytes of an encoded surrogate give
// three. The row with an embedded NUL passes its length explicitly, because a plain literal would
// end at the NUL.
TEST_F(BridgeTest, Utf8AndUtf16) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
    std::string back;  // what comes back to UTF-8
  };
  const Case cases[] = {
      {"brindlewerks_HelloWorld", u"brindlewerks_HelloWorld", "brindlewerks_HelloWorld"},
      {"", u"", ""},
      {"caf\xC3\xA9", u"caf\u00E9", "caf\xC3\xA9"},
      {"\xE2\x82\xAC", u"\u20AC", "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"\xFF", u"\uFFFD", "\xEF\xBF\xBD"},                       // not UTF-8
      {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::JniHelper::utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(engine::JniHelper::utf16ToUtf8(engine::JniHelper::utf8ToUtf16(c.utf8)), c.back);
  }
  // A lone surrogate from Java becomes U+FFFD.
  EXPECT_EQ(engine::JniHelper::utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

// The helper must report the absence of a JVM through null and false, so callers can go on without
// Java.
TEST_F(BridgeTest, WithoutAVmThereIsNoEnvironment) {
  EXPECT_EQ(engine::JniHelper::getJavaVM(), nullptr);
  EXPECT_EQ(engine::JniHelper::getEnv(), nullptr);
  EXPECT_FALSE(engine::JniHelper::callStaticVoidMethod("a/B", "m", "()V"));
}

}  // namespace
