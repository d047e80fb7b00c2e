// Splash and title screen: language settling, title art, the busy rule for the spoken name, the play
// arrow (with the tall-phone touch shift), the sound button, the back key, and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "Globals.h"
#include "HelloWorld.h"
#include "LanguageSelection.h"
#include "SplashScreen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

#include "Zozera_Rurovad_Ede.h"

using namespace engine;

namespace {

// Compares each axis on its own with a tolerance of 0.001, since positions come out of float
// scaling. The checks are non-fatal, so a test goes on after a miss and `what` tells which
// position was off.
void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace

// The helpers lean on globals such as CurrentLanguageIndex, isMainScreen, music and language,
// which the title reads or writes. Set windows, stored settings and device codes before openTitle,
// because the title takes them in while it is built.
struct TitleTest : GameFixture {
  // Builds a fresh title as the running scene (with the window class of the current window).
  HelloWorld* openTitle() {
    // The window class has to match the window in force now: a test that resizes calls
    // setWindowSize first and then openTitle.
    DesignSpace::classifyWindow();
    Scene* scene = HelloWorld::scene();
    if (!scene) return nullptr;
    Director::getInstance()->runWithScene(scene);
    // One frame runs before the lookup, so the times in the tests count from just after the
    // title's first frame.
    step();
    return runningTitle();
  }
  // Returns null when no scene runs, when the scene is empty, or when its first child is another
  // kind of layer. The splash test relies on that last case to show that the title has not arrived
  // yet.
  HelloWorld* runningTitle() const {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<HelloWorld*>(scene->getChildren()[0]);
  }
  // Collects the arguments in call order since the record was last cleared, so comparing with a
  // one-element list also proves the language was sent exactly once.
  std::vector<std::string> languagesSent() const {
    std::vector<std::string> sent;
    for (const JavaCall& c : javaCalls())
      if (c.method == "call_multilang") sent.push_back(c.arg);
    return sent;
  }
  // The flag and the id are written separately so that a test can store an id without the flag and
  // show that it is ignored.
  void storeChoice(bool stored, int id) {
    settings().setBoolForKey("IsLocalAppLanguage", stored);
    settings().setIntegerForKey("MyMultiLanguageID", id);
    settings().flush();
  }
  // The lambda holds its own copy of the code, so the provider stays usable after the argument is
  // gone. It remains installed until another provider, or nullptr, replaces it.
  void setDeviceCode(const std::string& code) {
    engine::setDeviceLanguageProvider([code] { return code; });
  }
};

// The 1136 x 640 window is the one classified as tall, which sets isIphone5, selects the other
// background and shifts the arrow's tap area.
struct TitleTallTest : TitleTest {
  Size windowSize() const override { return Size(1136, 640); }
};

// --- language ----------------------------------------------------------------------------------------

TEST(TitleLanguage, CompactMappingKeepsTenLanguagesAndFoldsTheRestIntoEnglish) {
  // Pairs of device index and compact index: device 54 becomes 0, while device 3 is not listed and
  // so must become 10.
  const std::pair<int, int> special[] = {{54, 0}, {19, 1}, {10, 2}, {15, 3}, {41, 4},
                                         {29, 5}, {26, 6}, {34, 7}, {2, 8},  {21, 9}};
  // Starts at -1 and runs past the highest listed index, 54, so that out-of-range input is shown
  // to land on 10 as well.
  for (int device = -1; device <= 55; ++device) {
    int expected = 10;
    for (auto [d, l] : special)
      if (d == device) expected = l;
    EXPECT_EQ(HelloWorld::compactLanguageIndex(device), expected) << "device index " << device;
  }
}

TEST(TitleLanguage, TitleArtByIndexFallsBackToEnglish) {
  // Index 5 must give KoreanT1.png and KoreanT2.png. The rows with 13, -1 and 55 have no art of
  // their own and must give the English pair, as 10 does.
  const std::pair<int, const char*> cases[] = {
      {0, "Chinese"}, {1, "French"},  {2, "German"},  {3, "Spanish"}, {4, "Russian"}, {5, "Korean"},
      {6, "Japanese"}, {7, "Dutch"},  {8, "Arabic"},  {9, "Hindi"},   {10, "English"}, {13, "English"},
      {-1, "English"}, {55, "English"},
  };
  for (auto [index, stem] : cases) {
    const auto art = HelloWorld::titleArtFor(index);
    EXPECT_EQ(art.first, std::string(stem) + "T1.png") << index;
    EXPECT_EQ(art.second, std::string(stem) + "T2.png") << index;
  }
}

// The stored id wins only when the flag is set; otherwise the device code decides. The row {true,
// 0, "fr"} matters because id 0 is a valid choice: it must give Chinese and not be taken for
// "nothing stored".
TEST_F(TitleTest, SettlesTheLanguageFromTheStoredChoiceOrTheDeviceCode) {
  struct Case {
    bool stored;
    int storedId;
    const char* device;  // null: the host cannot tell
    int expected;
    const char* art;
    const char* logLine;
  };
  const Case cases[] = {
      {false, 0, "ko", 5, "Korean", "LanguageID IsLocalAppLanguage false 5"},
      {false, 0, "pt", 10, "English", "LanguageID IsLocalAppLanguage false 10"},
      {false, 0, "zh", 0, "Chinese", "LanguageID IsLocalAppLanguage false 0"},
      {false, 0, "hi", 9, "Hindi", "LanguageID IsLocalAppLanguage false 9"},
      {false, 0, "ar", 8, "Arabic", "LanguageID IsLocalAppLanguage false 8"},
      // " hr" in the table starts with a blank: the real code never matches it.
      {false, 0, "hr", 10, "English", "LanguageID IsLocalAppLanguage false 10"},
      {false, 0, nullptr, 10, "English", "LanguageID IsLocalAppLanguage false 10"},
      // A stored id without the flag does not count.
      {false, 3, "de", 2, "German", "LanguageID IsLocalAppLanguage false 2"},
      {true, 0, "fr", 0, "Chinese", "LanguageID IsLocalAppLanguage true 0"},
      {true, 7, "ko", 7, "Dutch", "LanguageID IsLocalAppLanguage true 7"},
  };
  for (const Case& c : cases) {
    // The null device is replaced by a label here because a std::string must not be built from a
    // null pointer.
    SCOPED_TRACE(std::string(c.device ? c.device : "(none)") + (c.stored ? " stored" : ""));
    // Rows share one fixture, so the scene, the Java calls and the log are cleared each time.
    // Otherwise languagesSent would still hold the ids of earlier rows and logContains could match
    // an old line.
    Director::getInstance()->reset();
    clearJavaCalls();
    clearLog();
    storeChoice(c.stored, c.storedId);
    if (c.device) setDeviceCode(c.device);
    else engine::setDeviceLanguageProvider(nullptr);

    HelloWorld* title = openTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(CurrentLanguageIndex, c.expected);
    // The index goes to the Java side as decimal text, for example "5" for Korean.
    EXPECT_EQ(languagesSent(), std::vector<std::string>{std::to_string(c.expected)});
    EXPECT_TRUE(logContains(c.logLine));
    EXPECT_EQ(pictureOf(title->titleArt1()), std::string(c.art) + "T1.png");
    EXPECT_EQ(pictureOf(title->titleArt2()), std::string(c.art) + "T2.png");
  }
}

TEST_F(TitleTest, EnglishArtSitsLowerAndItsBirdHigherThanTheOthers) {
  struct Case {
    const char* device;
    Vec2 t1, bird;
  };
  const Case cases[] = {
      {"pt", {544.912f, 485.735f}, {823.448f, 497.733f}},
      {"ko", {544.912f, 505.735f}, {823.448f, 417.733f}},
      {"zh", {544.912f, 505.735f}, {823.448f, 417.733f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Director::getInstance()->reset();
    setDeviceCode(c.device);
    HelloWorld* title = openTitle();
    ASSERT_NE(title, nullptr);
    expectNear(title->titleArt1()->getPosition(), c.t1, "T1");
    expectNear(title->titleArt2()->getPosition(), {539.886f, 360.978f}, "T2");
    expectNear(title->titleBird()->getPosition(), c.bird, "title bird");
  }
}

TEST_F(TitleTest, SendsScreenNameAndPromotionCallsInOrder) {
  openTitle();
  // The whole list is compared, so an extra, missing or reordered call fails the test. sendScreen
  // being last is also what lets the next check read the screen name from back().
  const std::vector<std::string> expected = {"showMore", "mainScreenTrue", "call_multilang", "sendScreen"};
  EXPECT_EQ(javaMethods(), expected);
  EXPECT_EQ(javaCalls().back().arg, "brindlewerks_HelloWorld");
  EXPECT_TRUE(isMainScreen);
}

// --- layout -----------------------------------------------------------------------------------------

TEST_F(TitleTest, EverythingArrivesWhereTheLayoutPutsIt) {
  HelloWorld* title = openTitle();
  ASSERT_NE(title, nullptr);
  // Drawn in the order added, all at z 0.
  const auto& kids = title->getChildren();
  // Fatal on purpose: the lines below index up to kids[7], which would read past the end of a
  // shorter list.
  ASSERT_GE(kids.size(), 8u);
  EXPECT_EQ(kids[0], title->background());
  EXPECT_EQ(kids[1], title->leftArm());
  EXPECT_EQ(kids[2], title->rightArm());
  EXPECT_EQ(kids[6], title->titleGroup());
  EXPECT_EQ(kids[7], title->playArrow());
  EXPECT_EQ(pictureOf(title->background()), "MainScreen_BG_Ipad.png");
  // The start positions have to be read before time is stepped on. From here the arrow comes down
  // 490 points, from y 1156 to 666, and the group drops from 768 to -30.
  expectNear(title->titleGroup()->getPosition(), {0, 768}, "group at start");
  expectNear(title->playArrow()->getPosition(), {621, 1156}, "arrow at start");
  EXPECT_TRUE(title->bird(0)->isFlippedX());
  EXPECT_FALSE(title->bird(1)->isFlippedX());

  // 4.2 s is long enough for the arms, the group and the arrow to be at rest. Tests that tap
  // resting items wait 4.5 s for the same reason.
  stepSeconds(4.2);
  expectNear(title->leftArm()->getPosition(), {76.687f, 673.398f}, "left arm");
  expectNear(title->rightArm()->getPosition(), {895.270f, 671.453f}, "right arm");
  expectNear(title->titleGroup()->getPosition(), {-55, -30}, "group");
  expectNear(title->playArrow()->getPosition(), {621, 666}, "arrow");
  // The buttons spin with the arm: their effects started when the arm arrived.
  EXPECT_GT(title->languageItem()->getNumberOfRunningActions(), 0u);
  EXPECT_GT(title->soundItem()->getNumberOfRunningActions(), 0u);
}

// A 2048 x 1536 window is twice the 1024 x 768 design on both axes, so scales become 2 and the
// arrow's start doubles from (621, 1156) to (1242, 2312).
TEST_F(TitleTest, ScalesFollowTheWindow) {
  setWindowSize(2048, 1536);
  HelloWorld* title = openTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_FLOAT_EQ(title->background()->getScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(title->leftArm()->getScaleX(), 2.0f);
  expectNear(title->playArrow()->getPosition(), {1242, 2312}, "arrow at start");
  EXPECT_FLOAT_EQ(title->titleArt1()->getScaleY(), 2.0f);
}

TEST_F(TitleTallTest, TallPhoneBackgroundFillsTheWindow) {
  HelloWorld* title = openTitle();
  ASSERT_NE(title, nullptr);
  // Checked first so that a wrong window class is reported as such and not as a wrong picture or
  // size.
  ASSERT_TRUE(isIphone5);
  EXPECT_EQ(pictureOf(title->background()), "MainScreen_BG_Iphone.png");
  const Rect box = title->background()->getBoundingBox();
  EXPECT_NEAR(box.origin.x, 0, 1e-3);
  EXPECT_NEAR(box.origin.y, 0, 1e-3);
  EXPECT_NEAR(box.size.width, 1136, 1e-3);
  EXPECT_NEAR(box.size.height, 640, 1e-3);
}

// --- the spoken name --------------------------------------------------------------------------------

TEST_F(TitleTest, TitleVoiceIsKeptTwoSecondsApart) {
  HelloWorld* title = openTitle();
  ASSERT_NE(title, nullptr);
  const std::string voice = HelloWorld::kTitleVoice;
  EXPECT_EQ(title->titleBusy(), 0);

  // A tap on the letters in the first second (they are still above the window) speaks at once.
  stepSeconds(0.5);
  tap(worldCentre(title->titleArt1()));
  EXPECT_EQ(plays(voice), 1);
  EXPECT_EQ(title->titleBusy(), 1);
  EXPECT_GT(title->titleArt1()->getNumberOfRunningActions(), 0u);
  tap(worldCentre(title->titleArt2()));
  EXPECT_EQ(plays(voice), 1) << "busy: a second tap does nothing";

  // first_sound at 1 s speaks again; the reset still pending from the tap keeps its time.
  stepSeconds(0.5);
  // The scheduled voice does not look at the busy mark: it plays although the tap half a second
  // earlier set it.
  EXPECT_EQ(plays(voice), 2);
  stepSeconds(1.0);  // about 2.0 s: 1.5 s after the tap
  EXPECT_EQ(title->titleBusy(), 1);
  // Had the voice at 1 s restarted the wait, the mark would last until about 3 s and this check
  // would fail.
  stepSeconds(0.6);  // past 2.5 s
  EXPECT_EQ(title->titleBusy(), 0);

  stepSeconds(3.0);  // the drop-in is over
  tap(worldCentre(title->titleArt2()));
  EXPECT_EQ(plays(voice), 3);
  // One second after the accepted tap the next one is refused. The refused tap must not restart
  // the wait: 1.1 s later, 2.1 s after the accepted one, the letters answer again.
  stepSeconds(1.0);
  tap(worldCentre(title->titleArt1()));
  EXPECT_EQ(plays(voice), 3);
  stepSeconds(1.1);
  tap(worldCentre(title->titleArt1()));
  EXPECT_EQ(plays(voice), 4);
  // The letters pulse and settle back at the screen scale.
  stepSeconds(0.5);
  EXPECT_FLOAT_EQ(title->titleArt1()->getScaleX(), 1.0f);
}

// The log entry shows that the touch did reach the title's handler, so the unchanged sound history
// means the tap was turned down there and not lost on the way.
TEST_F(TitleTest, TapOutsideArrowAndLettersDoesNothing) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  const std::size_t before = audio().history().size();
  tap({20, 20});
  EXPECT_EQ(audio().history().size(), before);
  EXPECT_TRUE(title->isTouchEnabled());
  EXPECT_TRUE(logContains("POSX*"));
}

// --- the play arrow ---------------------------------------------------------------------------------

namespace {
// Reads the pending schedule, not a stored flag, so it is true only between the tap and the change
// of scene. Ask right after the tap, before 0.4 s have passed.
bool playTapped(HelloWorld* title) { return title->isScheduled(schedule_selector(HelloWorld::Level_Screen)); }
}  // namespace

TEST_F(TitleTest, PlayArrowTapBurstsAndStopsTouch) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  // Counted before the tap so that exactly one new child, the burst, can be proved. That check is
  // fatal because back() below is then taken to be the burst.
  const std::size_t before = title->getChildrenCount();
  tap(worldCentre(title->playArrow()));
  EXPECT_TRUE(playTapped(title));
  EXPECT_FALSE(title->isTouchEnabled());
  EXPECT_EQ(plays("particle.mp3"), 1);
  EXPECT_EQ(plays("play button1.mp3"), 1);
  ASSERT_EQ(title->getChildrenCount(), before + 1);
  Node* burst = title->getChildren().back();
  EXPECT_EQ(burst->getLocalZOrder(), 100);
  // The burst appears 40 points below the arrow's own position.
  expectNear(burst->getPosition(), title->playArrow()->getPosition() - Vec2(0, 40), "burst");
  // Touch is off: the letters no longer answer, but the buttons and the back key do.
  tap(worldCentre(title->titleArt1()));
  // The voice had already played once at 1 s during the wait, so a count of 1 means the tap on the
  // letters added nothing.
  EXPECT_EQ(plays(HelloWorld::kTitleVoice), 1);  // only first_sound
}

TEST_F(TitleTest, PlayArrowOpensTheMapAfterPointFourSeconds) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  tap(worldCentre(title->playArrow()));  // the tap lands one frame before its up
  // The wait is split into 0.3 s and 0.1 s to bracket the delay: still the title after the first
  // part, the map after the second. The frame used by the tap itself counts towards the 0.4 s.
  stepSeconds(0.3);
  EXPECT_EQ(runningTitle(), title);
  stepSeconds(0.1);
  Scene* running = Director::getInstance()->getRunningScene();
  ASSERT_FALSE(running->getChildren().empty());
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(running->getChildren()[0]), nullptr);
  EXPECT_FALSE(isMainScreen);
}

// The miss is tried before the hit. A hit turns touch off and leaves the map scheduled, so a miss
// tried afterwards would prove nothing.
TEST_F(TitleTest, ArrowBoxIsTheTapAreaOnOrdinaryWindows) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  const Rect box = title->playArrow()->getBoundingBox();
  const float y = box.origin.y + box.size.height / 2;
  tap({box.origin.x + box.size.width + 10, y});
  EXPECT_FALSE(playTapped(title));
  tap({box.origin.x + 2, y});
  EXPECT_TRUE(playTapped(title));
}

// 1280 x 800 gives different factors per axis, 1280 / 1024 = 1.25 and 800 / 768 = about 1.04, so a
// scale applied to the wrong axis shows up.
TEST_F(TitleTest, PlayArrowTakesTheScreenScaleOnEveryAxis) {
  setWindowSize(1280, 800);
  HelloWorld* title = openTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_FLOAT_EQ(title->playArrow()->getScaleX(), 1.25f);
  EXPECT_FLOAT_EQ(title->playArrow()->getScaleY(), 800.0f / 768.0f);
  // Its tap area grows with it.
  EXPECT_NEAR(title->playArrow()->getBoundingBox().size.width, title->playArrow()->getContentSize().width * 1.25f,
              1e-3);
  stepSeconds(4.5);
  const Rect box = title->playArrow()->getBoundingBox();
  // Aims 2 points inside the right edge of the scaled box.
  tap({box.origin.x + box.size.width - 2, box.origin.y + box.size.height / 2});
  EXPECT_TRUE(playTapped(title));
}

// The live area runs from left + 44 to right + 44. Taps at left + 2 and left + 40 fall short of
// it, and right + 40 lies inside although it is off the picture. The misses come first because the
// hit turns touch off.
TEST_F(TitleTallTest, ArrowTapAreaIsShifted44PointsRight) {
  HelloWorld* title = openTitle();
  ASSERT_TRUE(isIphone5);
  stepSeconds(4.5);
  const Rect box = title->playArrow()->getBoundingBox();
  const float y = box.origin.y + box.size.height / 2;
  const float left = box.origin.x, right = box.origin.x + box.size.width;
  // Makes sure that left + 40 still lies on the arrow, so that the miss there is due to the shift.
  ASSERT_GT(box.size.width, 50.0f);
  // The arrow's leftmost 44 points do not answer.
  tap({left + 2, y});
  tap({left + 40, y});
  EXPECT_FALSE(playTapped(title));
  // Up to 44 points right of it still counts.
  tap({right + 40, y});
  EXPECT_TRUE(playTapped(title));
}

TEST_F(TitleTallTest, ArrowTapJustPastTheShiftedAreaMisses) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  const Rect box = title->playArrow()->getBoundingBox();
  // 48 points is 4 beyond the shifted right edge, which with the hit at 40 pins the shift down
  // from both sides.
  tap({box.origin.x + box.size.width + 48, box.origin.y + box.size.height / 2});
  EXPECT_FALSE(playTapped(title));
}

// --- the sound button -------------------------------------------------------------------------------

TEST_F(TitleTest, SoundButtonSilencesAndRestoresTheMusic) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  MenuItemImage* item = title->soundItem();
  EXPECT_EQ(pictureOf(item->getNormalImage()), "Mainscreen_sound-on.png");

  tap(worldCentre(item));
  EXPECT_EQ(music, 0);
  EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
  EXPECT_TRUE(audio().isBackgroundMusicPlaying()) << "silenced, not stopped";
  EXPECT_EQ(pictureOf(item->getNormalImage()), "Mainscreen_sound-off.png");
  EXPECT_EQ(pictureOf(item->getSelectedImage()), "Mainscreen_sound-off.png");
  EXPECT_EQ(plays(HelloWorld::kClick), 1);

  tap(worldCentre(item));
  EXPECT_EQ(music, 1);
  EXPECT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
  EXPECT_EQ(pictureOf(item->getNormalImage()), "Mainscreen_sound-on.png");
  EXPECT_EQ(pictureOf(item->getSelectedImage()), "Mainscreen_sound-on.png");
  // One entry in the music history means one start since the test began: neither tap played the
  // track again.
  EXPECT_EQ(audio().musicHistory().size(), 1u) << "the track is not restarted";
}

TEST_F(TitleTest, MusicRestartsOnEachEntryOnlyWhenOn) {
  // Music already playing at volume 0.3 stands for an earlier screen. Opening the title must stop
  // that track, start it again looped and put the volume back to 1, which gives two history
  // entries.
  audio().playBackgroundMusic(HelloWorld::kMusic, true);
  audio().setBackgroundMusicVolume(0.3f);
  HelloWorld* title = openTitle();
  ASSERT_EQ(audio().musicHistory().size(), 2u);
  EXPECT_EQ(audio().musicHistory()[0].reason, SimulatedAudioEngine::EndReason::MusicStopped);
  EXPECT_EQ(audio().musicState().file, HelloWorld::kMusic);
  EXPECT_TRUE(audio().musicState().loop);
  EXPECT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
  (void)title;

  Director::getInstance()->reset();
  // Has to be set before openTitle, which decides from it whether to start the music and which
  // sound picture to show.
  music = 0;
  audio().setBackgroundMusicVolume(0.0f);
  title = openTitle();
  EXPECT_EQ(audio().musicHistory().size(), 2u) << "music off: nothing touched";
  EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
  EXPECT_EQ(pictureOf(title->soundItem()->getNormalImage()), "Mainscreen_sound-off.png");
}

// --- back key and the language popup ------------------------------------------------------------------

TEST_F(TitleTest, BackKeyWithoutPopupGoesToTheJavaSide) {
  openTitle();
  // Opening the title sends four calls of its own, so they are cleared to leave only what the back
  // key causes.
  clearJavaCalls();
  pressBack();
  EXPECT_EQ(javaMethods(), std::vector<std::string>{"getInstance"});
  EXPECT_TRUE(logContains("Back Key Click"));
}

// The key closes one thing at a time. The first press removes the popup and brings the promotion
// back without calling getInstance; only the second press reaches getInstance.
TEST_F(TitleTest, BackKeyClosesThePopupThenGoesToTheJavaSide) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  tap(worldCentre(title->languageItem()));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(language->getParent(), title);
  EXPECT_EQ(language->getLocalZOrder(), 100);
  EXPECT_EQ(plays(HelloWorld::kClick), 1);

  clearJavaCalls();
  pressBack();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(language, nullptr);
  // The popup must really leave the tree, unlike closing it with its own button, which keeps it as
  // a child.
  for (Node* child : title->getChildren()) EXPECT_EQ(dynamic_cast<LanguageSelection*>(child), nullptr);
  EXPECT_EQ(javaMethods(), (std::vector<std::string>{"mainScreenTrue", "showMore"}));

  clearJavaCalls();
  pressBack();
  EXPECT_EQ(javaMethods(), std::vector<std::string>{"getInstance"});
}

TEST_F(TitleTest, BackKeyAfterClosingGoesToTheJavaSide) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  tap(worldCentre(title->languageItem()));
  // Kept in a local so that the later checks on the popup do not depend on the global.
  LanguageSelection* popup = language;
  ASSERT_NE(popup, nullptr);
  tap(worldCentre(popup->closeItem()));
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(popup->getParent(), title) << "parked, not removed";
  clearJavaCalls();
  // The closed popup is still a child of the title, so this shows that the key goes by the open
  // flag and not by the presence of a popup.
  pressBack();
  EXPECT_EQ(javaMethods(), std::vector<std::string>{"getInstance"});
  EXPECT_EQ(popup->getParent(), title);
}

// The flag is set by hand with a null pointer. The press must cope with the null, clear the flag
// and be used up by that: no Java call follows.
TEST_F(TitleTest, BackKeyWithTheFlagButNoPopupOnlyClearsTheFlag) {
  HelloWorld* title = openTitle();
  isMultiLanguagePopupOpen = true;
  language = nullptr;
  clearJavaCalls();
  pressBack();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_TRUE(javaCalls().empty());
  EXPECT_EQ(runningTitle(), title);
}

// The popup hangs under a sibling layer in the same scene. The title must forget it, clearing
// pointer and flag, but may not detach it from a parent that is not the title.
TEST_F(TitleTest, BackKeyLeavesAPopupThatIsNotItsChild) {
  HelloWorld* title = openTitle();
  Layer* other = Layer::create();
  title->getParent()->addChild(other);
  LanguageSelection* foreign = LanguageSelection::create();
  other->addChild(foreign, 100);
  language = foreign;
  pressBack();
  EXPECT_EQ(foreign->getParent(), other);
  EXPECT_EQ(language, nullptr);
  EXPECT_FALSE(isMultiLanguagePopupOpen);
}

TEST_F(TitleTest, PopupOpenAcrossASceneChangeLeavesNoStaleState) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  tap(worldCentre(title->languageItem()));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  ASSERT_NE(language, nullptr);

  // Any change of scene ends the open popup with its scene.
  Scene* next = Scene::create();
  next->addChild(Layer::create());
  Director::getInstance()->replaceScene(next);
  // The director is given a frame after replaceScene before the new scene and the globals are
  // checked.
  step();
  EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(language, nullptr);
}

// The arrow tap stops touch on the title layer but not on the menu buttons, so a popup can open
// while the map is already scheduled. The map must still arrive, with the flag and the pointer
// cleared.
TEST_F(TitleTest, LanguageButtonInTheGapBeforeTheMapLeavesTheMapUsable) {
  HelloWorld* title = openTitle();
  stepSeconds(4.5);
  tap(worldCentre(title->playArrow()));
  ASSERT_TRUE(playTapped(title));
  // The buttons stay live in the 0.4 s before the map.
  tap(worldCentre(title->languageItem()));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  stepSeconds(0.5);
  Scene* running = Director::getInstance()->getRunningScene();
  ASSERT_NE(running, nullptr);
  ASSERT_FALSE(running->getChildren().empty());
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(running->getChildren()[0]), nullptr);
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(language, nullptr);
}

// --- splash -----------------------------------------------------------------------------------------

TEST_F(TitleTest, SplashGivesWayToTheTitleAfterHalfASecond) {
  // Starts from true so that the false below proves scene() changed it. The three Java calls are
  // likewise sent while the splash is built, before it runs.
  isMainScreen = true;
  Scene* splash = SplashScreen::scene();
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(isMainScreen);
  EXPECT_EQ(javaMethods(), (std::vector<std::string>{"sendScreen", "hideMore", "mainScreenFalse"}));
  auto* layer = dynamic_cast<SplashScreen*>(splash->getChildren()[0]);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(pictureOf(layer->picture()), "Default~ipad 2.png");
  expectNear(layer->picture()->getPosition(), {512, 384}, "splash picture");
  Director::getInstance()->runWithScene(splash);
  // Brackets the half second at about 60 frames a second: 29 frames fall just short of it and 31
  // are just past it.
  step(29);
  EXPECT_EQ(runningTitle(), nullptr);
  step(2);
  HelloWorld* title = runningTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(isMainScreen);
}

// --- screenshots ------------------------------------------------------------------------------------

namespace {
// Holds counts over a sample of the pixels. cornersLit starts true and a single black corner turns
// it false.
struct Shot {
  int nonBlack = 0, total = 0;
  bool cornersLit = true;
};

// Draws the running scene into a renderer of its own at window size, saves it and samples every
// fourth pixel both ways. At 1024 x 768 that is 256 x 192 = 49152 samples. A failed save is
// reported but the counts are still returned.
Shot shoot(const std::string& path) {
  const Size win = Director::getInstance()->getWinSize();
  const int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
  Renderer renderer(w, h);
  renderer.render(Director::getInstance()->getRunningScene());
  EXPECT_TRUE(renderer.saveFrame(path)) << path;
  Shot s;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      ++s.total;
      // The mask leaves out the top byte, so a pixel counts as black by its lower 24 bits alone.
      if ((renderer.pixelAt(x, y) & 0x00ffffffu) != 0) ++s.nonBlack;
    }
  // Corners are looked at separately, one pixel in from the edges, because a picture can pass the
  // nine-tenths rule with a dark corner.
  for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}})
    if ((renderer.pixelAt(x, y) & 0x00ffffffu) == 0) s.cornersLit = false;
  return s;
}

// BRINDLE_KEEP_SHOTS=1 keeps the pictures for a look.
void dropShots(const std::string& dir) {
  // Only the presence of the variable is tested, so BRINDLE_KEEP_SHOTS=0 keeps the pictures too.
  if (std::getenv("BRINDLE_KEEP_SHOTS")) {
    std::printf("title screenshots kept in %s\n", dir.c_str());
    return;
  }
  std::filesystem::remove_all(dir);
}
}  // namespace

TEST_F(TitleTest, ScreenshotAt1024x768) {
  const std::string dir = testing_support::makeTempDir("brindle-title-shots");
  openTitle();
  stepSeconds(4.5);
  const std::string path = dir + "/title_1024x768.png";
  const Shot s = shoot(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Integer arithmetic: of 49152 samples more than 44236 must be lit.
  EXPECT_GT(s.nonBlack, s.total * 9 / 10);
  EXPECT_TRUE(s.cornersLit);
  dropShots(dir);
}

TEST_F(TitleTallTest, ScreenshotAt1136x640) {
  const std::string dir = testing_support::makeTempDir("brindle-title-shots");
  openTitle();
  stepSeconds(4.5);
  const std::string path = dir + "/title_1136x640.png";
  const Shot s = shoot(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  // The tall-phone background fills the whole window, not a 568 x 320 corner.
  EXPECT_GT(s.nonBlack, s.total * 9 / 10);
  // A background drawn in one corner only would leave other corners black, so this catches it
  // independently of the count.
  EXPECT_TRUE(s.cornersLit);
  // Comes last because it deletes the folder, which the exists check above still needs.
  dropShots(dir);
}
