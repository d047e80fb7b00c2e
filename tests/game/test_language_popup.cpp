// The language popup: tags, layout per window class, close versus choice, the backdrop that
// swallows taps, and what happens when the popup leaves its scene while open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "Globals.h"
#include "HelloWorld.h"
#include "LanguageSelection.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

// A plain screen under the popup that counts the touches it receives.
class HostLayer : public Layer {
 public:
  ENGINE_CREATE_FUNC(HostLayer)
  bool init() override {
    if (!Layer::init()) return false;
    // Without this the layer would get no touches, its counter would stay at 0 and the swallowing
    // test would pass without proving anything.
    setTouchEnabled(true);
    return true;
  }
  // Counts calls, not fingers: several touches beginning in one event add one.
  void onTouchesBegan(const std::vector<Touch*>&, Event*) override { ++touches; }
  int touches = 0;
};

}  // namespace

// Tests open the popup over a plain host screen, tap it in window coordinates and read the result
// from the globals, the settings and the recorded Java calls. The popup is a child of the host, so
// replacing the scene takes both away.
struct PopupTest : GameFixture {
  // A host screen of the given window size with the popup on it at z 100.
  LanguageSelection* openOnHost(float w, float h) {
    // Allows repeated calls within one test. Pointers from an earlier call, host included, must
    // not be used after this.
    Director::getInstance()->reset();
    setWindowSize(w, h);
    // Globals outlive a test, so the phone class left by an earlier window is cleared before the
    // new size is classified.
    isIphone5 = false;
    I5_Width = 0;
    DesignSpace::classifyWindow();
    Scene* scene = Scene::create();
    host = HostLayer::create();
    scene->addChild(host);
    Director::getInstance()->runWithScene(scene);
    // The host is already running when the popup is added, so the popup enters a live screen.
    step();
    LanguageSelection* popup = LanguageSelection::create();
    host->addChild(popup, 100);
    return popup;
  }
  // Looks solely at the first child of the running scene. Returns null when there is no scene, no
  // child or a child of another type, which callers use to tell whether the title has arrived.
  HelloWorld* runningTitle() const {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<HelloWorld*>(scene->getChildren()[0]);
  }
  HostLayer* host = nullptr;
};

TEST_F(PopupTest, CreationHidesThePromotionAndSetsTheFlag) {
  LanguageSelection* popup = openOnHost(1024, 768);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_TRUE(popup->isOpen());
  EXPECT_TRUE(popup->isTouchEnabled());
  // The whole list is compared, so an extra call or a changed order fails too.
  EXPECT_EQ(javaMethods(), (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
  EXPECT_FALSE(logContains("sendScreen")) << "the popup reports no screen name";
}

// A language item's tag equals its index, and that index is also the stored language id and the
// number in its picture name. Every item sits alone in a menu: the menu carries the position and
// the item carries the scale.
TEST_F(PopupTest, ItemsCarryTheirTagsAndPictures) {
  LanguageSelection* popup = openOnHost(1024, 768);
  EXPECT_EQ(popup->backdropItem()->getTag(), 1000);
  EXPECT_EQ(pictureOf(popup->backdropItem()->getNormalImage()), "Complete_PopupBg.png");
  EXPECT_EQ(pictureOf(popup->backdropItem()->getSelectedImage()), "Complete_PopupBg.png");
  EXPECT_EQ(popup->closeItem()->getTag(), 1001);
  EXPECT_EQ(pictureOf(popup->closeItem()->getNormalImage()), "PopUp_Close.png");
  for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
    EXPECT_EQ(popup->languageItem(i)->getTag(), i);
    const std::string file = "Language_" + std::to_string(i) + ".png";
    EXPECT_EQ(pictureOf(popup->languageItem(i)->getNormalImage()), file);
    EXPECT_EQ(pictureOf(popup->languageItem(i)->getSelectedImage()), file);
    EXPECT_EQ(popup->languageMenu(i)->getChildren().size(), 1u) << "one item per menu";
  }
}

// Positions are design coordinates times the axis factors, plus a raw lift in tall portrait. For
// 640x1136, fx = 640 / 768 = 0.8333 and fy = 1136 / 1024 = 1.1094, so the close button sits at x =
// 675 * 0.8333 = 562.5 and y = 850 * 1.1094 + 44 = about 986.97.
TEST_F(PopupTest, LayoutFollowsOrientationAndTallPhoneClass) {
  struct Case {
    float w, h;
    bool landscape;
    bool tall;          // a tall-phone window class
    float lift;         // raw points added to portrait y
    Vec2 closeDesign;   // before fx, fy
  };
  // A square window counts as portrait. Tall landscape windows move the close button from x 880 to
  // 860 but get no lift.
  const Case cases[] = {
      {1024, 768, true, false, 0, {880, 691}},   {2048, 1536, true, false, 0, {880, 691}},
      {1280, 800, true, false, 0, {880, 691}},   {1136, 640, true, true, 0, {860, 691}},
      {568, 320, true, true, 0, {860, 691}},     {768, 1024, false, false, 0, {675, 850}},
      {640, 1136, false, true, 44, {675, 850}},  {1000, 1000, false, false, 0, {675, 850}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
    LanguageSelection* popup = openOnHost(c.w, c.h);
    const float fx = c.landscape ? c.w / 1024 : c.w / 768;
    const float fy = c.landscape ? c.h / 768 : c.h / 1024;
    // Buttons use the mean of both factors so their pictures keep their shape, while the backdrop
    // is stretched per axis to fill the window.
    const float s = (fx + fy) / 2;
    EXPECT_FLOAT_EQ(popup->factorX(), fx);
    EXPECT_FLOAT_EQ(popup->factorY(), fy);
    // The value is 44 for a tall class in either orientation, although only the portrait layout
    // adds it to y.
    EXPECT_EQ(I5_Height, c.tall ? 44 : 0);

    const Vec2 close = popup->closeMenu()->getPosition();
    EXPECT_NEAR(close.x, c.closeDesign.x * fx, 1e-3);
    EXPECT_NEAR(close.y, c.closeDesign.y * fy + c.lift, 1e-3);
    EXPECT_FLOAT_EQ(popup->closeItem()->getScaleX(), s);
    EXPECT_FLOAT_EQ(popup->backdropItem()->getScaleX(), fx);
    EXPECT_FLOAT_EQ(popup->backdropItem()->getScaleY(), fy);

    for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
      const Vec2 slot = c.landscape ? LanguageSelection::landscapeSlot(i) : LanguageSelection::portraitSlot(i);
      const Vec2 at = popup->languageMenu(i)->getPosition();
      EXPECT_NEAR(at.x, slot.x * fx, 1e-3) << i;
      EXPECT_NEAR(at.y, slot.y * fy + c.lift, 1e-3) << i;
      EXPECT_FLOAT_EQ(popup->languageItem(i)->getScaleX(), 0.6f * s) << i;
    }

    // The box sits in the backdrop's centre, turned in landscape, lifted in tall portrait.
    Node* box = popup->backdropItem()->getChildren().back();
    // The search starts from the last child, so box is not null even without a match; the picture
    // check after the loop then reports a missing box.
    for (Node* child : popup->backdropItem()->getChildren())
      if (pictureOf(child) == "PopUp_Box.png") box = child;
    ASSERT_EQ(pictureOf(box), "PopUp_Box.png");
    const Size item = popup->backdropItem()->getContentSize();
    EXPECT_FLOAT_EQ(box->getRotation(), c.landscape ? 90.0f : 0.0f);
    EXPECT_NEAR(box->getPositionY(), item.height / 2 + c.lift, 1e-3);
    // The backdrop covers the window.
    const Vec2 centre = popup->backdropItem()->convertToWorldSpace(Vec2(item.width / 2, item.height / 2));
    // The centre is compared in world space, which takes in the positions and scales of the
    // backdrop's parents as well as its own.
    EXPECT_NEAR(centre.x, c.w / 2, 1e-3);
    EXPECT_NEAR(centre.y, c.h / 2, 1e-3);
  }
}

// Slots are filled row by row from the top. Index 5 is column 1, row 1 in landscape, giving (440,
// 393), and column 2, row 1 in portrait, giving (580, 570).
TEST_F(PopupTest, LanguageSlotsTableMatchesTheGrid) {
  // Landscape: four columns, three rows; portrait: three columns, four rows; the last row is short.
  const float lx[] = {269, 440, 605, 765}, ly[] = {594, 393, 201};
  const float px[] = {180, 380, 580}, py[] = {740, 570, 400, 240};
  for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
    EXPECT_EQ(LanguageSelection::landscapeSlot(i), Vec2(lx[i % 4], ly[i / 4])) << i;
    EXPECT_EQ(LanguageSelection::portraitSlot(i), Vec2(px[i % 3], py[i / 3])) << i;
  }
}

TEST_F(PopupTest, EveryLanguageButtonAnswersWhereItIsDrawn) {
  const Size windows[] = {{1024, 768}, {640, 1136}, {1136, 640}};
  for (Size win : windows) {
    for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
      SCOPED_TRACE(std::to_string(int(win.width)) + "x" + std::to_string(int(win.height)) + " #" +
                   std::to_string(i));
      // A choice closes the popup and replaces the scene, so every button needs a freshly opened
      // one.
      LanguageSelection* popup = openOnHost(win.width, win.height);
      tap(popup->languageMenu(i)->getPosition());
      // The default of -1 matches no index, so a missing entry cannot pass as a stored choice.
      EXPECT_EQ(settings().getIntegerForKey("MyMultiLanguageID", -1), i);
      EXPECT_EQ(CurrentLanguageIndex, i);
    }
  }
}

// Closing moves the popup far off screen and leaves it a child of the host. The scene, the host's
// child list and the stored language setting must stay as they were.
TEST_F(PopupTest, CloseParksThePopupAndKeepsTheScene) {
  isMainScreen = true;
  LanguageSelection* popup = openOnHost(1024, 768);
  Scene* scene = Director::getInstance()->getRunningScene();
  // Drops the calls made while opening, so the list below holds those made by closing alone.
  clearJavaCalls();
  tap(worldCentre(popup->closeItem()));
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_EQ(javaMethods(), (std::vector<std::string>{"showMore", "mainScreenTrue"}));
  EXPECT_EQ(plays("Phase1_Other button.mp3"), 1);
  EXPECT_EQ(popup->getPosition(), Vec2(564654592.0f, 56456456.0f));
  EXPECT_EQ(popup->getParent(), host) << "parked, not removed";
  step();
  EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
  EXPECT_FALSE(settings().getBoolForKey("IsLocalAppLanguage", false));
  // Parked far away, the popup no longer takes the host's taps.
  host->touches = 0;
  // The centre of the window was covered by the backdrop while the popup was open, so a touch
  // reaching the host here shows that the backdrop has really moved away.
  tap({512, 384});
  EXPECT_EQ(host->touches, 1);
}

// The isMainScreen flag decides whether mainScreenTrue follows showMore; with it clear, the list
// must end after the first call.
TEST_F(PopupTest, CloseOverTheMapDoesNotBringBackTheHomeScreenPopup) {
  isMainScreen = false;
  LanguageSelection* popup = openOnHost(1024, 768);
  clearJavaCalls();
  tap(worldCentre(popup->closeItem()));
  EXPECT_EQ(javaMethods(), std::vector<std::string>{"showMore"});
}

TEST_F(PopupTest, ChoosingGermanStoresItAndRebuildsTheTitle) {
  isMainScreen = true;
  LanguageSelection* popup = openOnHost(1024, 768);
  clearJavaCalls();
  // Press and release are sent separately so the selected state can be seen in between; the choice
  // itself is made on release.
  touchDown(0, worldCentre(popup->languageItem(2)));
  EXPECT_TRUE(popup->languageItem(2)->isSelected());
  // From here on the test reads globals, settings, calls and the new title, but not the popup,
  // whose scene is being replaced.
  touchUp(0, worldCentre(popup->languageItem(2)));

  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(plays("Phase1_Other button.mp3"), 1);
  settings().reload();  // both values were flushed
  EXPECT_TRUE(settings().getBoolForKey("IsLocalAppLanguage", false));
  EXPECT_EQ(settings().getIntegerForKey("MyMultiLanguageID", -1), 2);

  // Choice calls, then the new title's own calls (it hears 2 once more).
  std::vector<JavaCall> calls = javaCalls();
  // The choice makes three calls and the new title at least one more, so four is the minimum
  // before indexing.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].method, "showMore");
  EXPECT_EQ(calls[1].method, "mainScreenTrue");
  EXPECT_EQ(calls[2].method, "call_multilang");
  EXPECT_EQ(calls[2].arg, "2");
  std::vector<std::string> langs;
  for (const JavaCall& c : calls)
    if (c.method == "call_multilang") langs.push_back(c.arg);
  // The first 2 comes from the choice and the second from the title as it is built, so the title
  // has read the stored language rather than a default.
  EXPECT_EQ(langs, (std::vector<std::string>{"2", "2"}));

  step();
  HelloWorld* title = runningTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->titleArt1()->getTexture()->getName(), "GermanT1.png");
  EXPECT_EQ(title->titleArt2()->getTexture()->getName(), "GermanT2.png");
  EXPECT_TRUE(logContains("LanguageID IsLocalAppLanguage true 2"));
}

// With isMainScreen clear, call_multilang directly follows showMore. The title still replaces the
// running scene, here with the Japanese art of index 6.
TEST_F(PopupTest, ChoiceOverTheMapEndsOnTheTitle) {
  isMainScreen = false;
  LanguageSelection* popup = openOnHost(1024, 768);
  clearJavaCalls();
  tap(worldCentre(popup->languageItem(6)));
  // No home-screen popup from the choice itself: isMainScreen was clear when it was made.
  ASSERT_GE(javaCalls().size(), 2u);
  EXPECT_EQ(javaCalls()[0].method, "showMore");
  EXPECT_EQ(javaCalls()[1].method, "call_multilang");
  step();
  ASSERT_NE(runningTitle(), nullptr);
  EXPECT_EQ(runningTitle()->titleArt1()->getTexture()->getName(), "JapaneseT1.png");
}

TEST_F(PopupTest, BackdropSwallowsTapsOutsideTheButtons) {
  LanguageSelection* popup = openOnHost(1024, 768);
  audio().clearHistory();
  clearJavaCalls();
  // Between the grid's rows and far in the corners: only the backdrop is there.
  for (Vec2 p : {Vec2(5, 5), Vec2(1019, 5), Vec2(512, 500), Vec2(350, 300)}) {
    // At 1024x768 both factors are 1, so window points are also design points: (512, 500) lies
    // between the rows at 594 and 393, and (350, 300) between those at 393 and 201.
    tap(p);
    EXPECT_EQ(host->touches, 0) << p.x << "," << p.y;
  }
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_TRUE(popup->isOpen());
  EXPECT_TRUE(audio().history().empty());
  EXPECT_TRUE(javaCalls().empty());
}

TEST_F(PopupTest, BackdropOnTheTitleBlocksThePlayArrow) {
  // Leaves the fixture's host out: here the popup is opened by the title's own handler, over the
  // real title screen.
  Director::getInstance()->reset();
  Scene* scene = HelloWorld::scene();
  Director::getInstance()->runWithScene(scene);
  step();
  HelloWorld* title = runningTitle();
  ASSERT_NE(title, nullptr);
  stepSeconds(4.5);
  title->MultiLangCall(nullptr);
  ASSERT_NE(language, nullptr);
  // The tap point is the middle of the arrow's bounding box, so the tap would hit the arrow if the
  // backdrop let it through.
  const Rect arrow = title->playArrow()->getBoundingBox();
  tap({arrow.origin.x + arrow.size.width / 2, arrow.origin.y + arrow.size.height / 2});
  // The arrow is judged by its effects: a press that got through would show as disabled touch or a
  // scheduled Level_Screen.
  EXPECT_TRUE(title->isTouchEnabled());
  EXPECT_FALSE(title->isScheduled(schedule_selector(HelloWorld::Level_Screen)));
}

TEST_F(PopupTest, OpenPopupLeavingItsSceneClearsTheFlag) {
  LanguageSelection* popup = openOnHost(1024, 768);
  // The helper does not set this global, so it is set by hand; otherwise the null check below
  // could pass without the popup having cleared anything.
  language = popup;
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  Scene* next = Scene::create();
  Director::getInstance()->replaceScene(next);
  step();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(language, nullptr);
}

// A popup that leaves its scene may reset the shared flag and pointer only while they are its own.
// The first one is closed but still a child of the host, so its removal runs the same exit path
// with the second already open.
TEST_F(PopupTest, ClosedPopupLeavingItsSceneLeavesANewerPopupAlone) {
  LanguageSelection* first = openOnHost(1024, 768);
  tap(worldCentre(first->closeItem()));
  ASSERT_FALSE(isMultiLanguagePopupOpen);
  // A second popup opens; the parked one leaving must not clear the new one's flag.
  LanguageSelection* second = LanguageSelection::create();
  host->addChild(second, 100);
  language = second;
  // Removal may destroy the first popup, so it is not touched after this line.
  host->removeChild(first, true);
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(language, second);
}

// Moving the popup away does not end its layer's touch handling. It still logs the tap in window
// coordinates, unshifted by its far position.
TEST_F(PopupTest, TouchesOnTheParkedPopupAreOnlyRecorded) {
  LanguageSelection* popup = openOnHost(1024, 768);
  tap(worldCentre(popup->closeItem()));
  clearLog();
  tap({100, 200});
  EXPECT_TRUE(logContains("X==100.000000 ,200.000000"));
}

TEST_F(PopupTest, ChoiceOnTheRealMapLandsOnTheTitle) {
  Director::getInstance()->reset();
  Scene* map = Zozera_Rurovad_Ede::scene();
  ASSERT_NE(map, nullptr);
  Director::getInstance()->runWithScene(map);
  step();
  // Confirms the starting state: the map has cleared the flag, so a true value at the end must
  // come from the title.
  ASSERT_FALSE(isMainScreen);
  LanguageSelection* popup = LanguageSelection::create();
  // The popup goes on the scene's first child, the same place runningTitle() looks for the title
  // after the change.
  map->getChildren()[0]->addChild(popup, 100);
  clearJavaCalls();
  tap(worldCentre(popup->languageItem(3)));
  step();
  HelloWorld* title = runningTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->titleArt1()->getTexture()->getName(), "SpanishT1.png");
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_TRUE(isMainScreen);
  // Over the map isMainScreen was clear: the choice itself asks for no home-screen popup.
  ASSERT_GE(javaCalls().size(), 2u);
  EXPECT_EQ(javaCalls()[1].method, "call_multilang");
}
