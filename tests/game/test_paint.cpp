// The house painting activity: build and intro, strokes and coverage, finale, colours and voices, the
// rain wash, the exits, and what the drawn frame shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "CCMask_For_Nail.h"
#include "DesignSpace.h"
#include "Globals.h"
#include "Phase1_PaintView.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/base/Random.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

// Design = window in the default 1024 x 768 window, so design points are GL points here.
constexpr Vec2 kOnWall{200, 740};     // inside the wall box, clear of the window and of every marker box
constexpr Vec2 kOffWall{900, 100};    // outside the wall box, over plain background
constexpr Vec2 kRoller{660, 181};
constexpr Vec2 kSpray{784, 244};
constexpr Vec2 kReplay{100, 700};

Vec2 bucket(int i) { return Phase1_PaintView::bucketPositions()[static_cast<std::size_t>(i - 1)]; }

struct PaintTest : GameFixture {
  Phase1_PaintView* view = nullptr;
  Scene* scene = nullptr;


  void start() {
    seedRandom(7);
    scene = Phase1_PaintView::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<Phase1_PaintView*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }
  // Past the intro: touch, buckets and replay on.
  void startPainting() {
    start();
    stepSeconds(4.5);
    ASSERT_TRUE(view->isTouchEnabled());
  }

  void down(Vec2 p) { touchDown(0, p); }
  void move(Vec2 p) { touchMove(0, p); }
  void up(Vec2 p) { touchUp(0, p); }
  void tapAt(Vec2 p) { down(p); up(p); }
  // Down at `from`, `steps` moves of equal length to `to`, up.
  void stroke(Vec2 from, Vec2 to, int steps) {
    down(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps));
    up(to);
  }

  int playsOfAny(const std::array<const char*, 6>& lines) const {
    int n = 0;
    for (const auto& r : audio_().history())
      for (const char* l : lines)
        if (r.file == l) {
          ++n;
          break;
        }
    return n;
  }
  int idlePlays() const {
    int n = 0;
    for (const auto& r : audio_().history())
      for (const char* l : Phase1_PaintView::idleLines())
        if (r.file == l) ++n;
    return n;
  }
  int liveMarkers() const {
    int n = 0;
    for (int i = 0; i < Phase1_PaintView::kMarkerCount; ++i)
      if (view->marker(i)->getPositionX() < Phase1_PaintView::kParkX) ++n;
    return n;
  }

  // The design points of every marker, painted with one short stroke each.
  void paintEveryMarker() {
    for (const Vec2& p : Phase1_PaintView::Marker_Positions()) {
      down(p);
      move(p + Vec2(1, 0));
      up(p + Vec2(1, 0));
    }
  }

  SimulatedAudioEngine& audio_() const { return const_cast<PaintTest*>(this)->audio(); }
};

// --- build and intro ---------------------------------------------------------------------------------

TEST_F(PaintTest, BuildsTheSceneInDrawingOrderWithTheStartState) {
  start();
  EXPECT_EQ(Level_No, 1);
  EXPECT_EQ(view->selectedTool(), 2);
  EXPECT_EQ(view->countTouch(), 0);
  EXPECT_EQ(view->brushStamp()->getColor(), (Color3B{254, 254, 254}));
  EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(view->brush()->getScaleX(), 1.1f);
  EXPECT_TRUE(view->isBackKeyEnabled());
  ASSERT_NE(view->maskNode(), nullptr);
  EXPECT_EQ(view->maskNode()->getLocalZOrder(), 15);
  EXPECT_EQ(view->paintCanvas()->getLocalZOrder(), 15);
  EXPECT_EQ(view->brushStamp()->getLocalZOrder(), -1);
  // The mask node draws after the canvas (same z, added later).
  const auto& kids = view->getChildren();
  const auto at = [&](const Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
  EXPECT_LT(at(view->paintCanvas()), at(view->maskNode()));
  EXPECT_LT(at(view->bareWall()), at(view->paintCanvas()));
  for (int i = 0; i < Phase1_PaintView::kMarkerCount; ++i) {
    EXPECT_FALSE(view->marker(i)->isVisible());
    EXPECT_EQ(view->marker(i)->getPosition(), Phase1_PaintView::Marker_Positions()[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(view->marker(99)->getPosition(), view->marker(101)->getPosition());
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(view->bucketItem(i - 1)->getTag(), 1000 + i);
    EXPECT_FALSE(view->bucketItem(i - 1)->isEnabled());
    EXPECT_EQ(view->bucketMenu(i - 1)->getPosition(), bucket(i));
  }
  EXPECT_TRUE(view->replayItem()->isEnabled());
  EXPECT_TRUE(logContains("brindlewerks_Phase1_PaintView"));
}

TEST_F(PaintTest, TouchComesOnAt4Point4SecondsAndTheIntroVoiceIsCutAt4) {
  start();
  stepSeconds(4.3);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_FALSE(view->bucketItem(0)->isEnabled());
  // A stroke now reaches nobody.
  stroke(kOnWall, kOnWall + Vec2(30, 0), 3);
  EXPECT_EQ(view->stampsDrawn(), 0);
  stepSeconds(0.2);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->bucketItem(9)->isEnabled());
  const auto* intro = [&]() -> const SimulatedAudioEngine::PlayRecord* {
    for (const auto& r : audio().history())
      if (r.file == Phase1_PaintView::kIntroVoice) return &r;
    return nullptr;
  }();
  ASSERT_NE(intro, nullptr);
  ASSERT_TRUE(intro->endedAt.has_value());
  EXPECT_NEAR(*intro->endedAt - intro->startedAt, 4.0, 0.05);
}

TEST_F(PaintTest, TallPhoneChangesOnlyTheBackground) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  I5_Width = 0;
  start();
  EXPECT_EQ(I5_Width, 44);
  const Rect box = view->background()->getBoundingBox();
  // Drawn in the 568 x 320 frame stretched over the window: it covers the window.
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  EXPECT_NEAR(view->background()->getPositionX(), 568, 0.01);
  // Everything else keeps its design mapping.
  EXPECT_EQ(view->wallMask()->getPosition(), DesignSpace::point(405, 542));
  EXPECT_FLOAT_EQ(view->wallMask()->getScaleX(), DesignSpace::uniformScale());
}

TEST_F(PaintTest, TaxiWaitsAreDrawnOncePerSceneAndItReturnsTo74) {
  start();
  const float w1 = view->taxiWait1(), w2 = view->taxiWait2();
  EXPECT_GE(w1, 5);
  EXPECT_LE(w1, 10);
  EXPECT_GE(w2, 5);
  EXPECT_LE(w2, 10);
  stepSeconds(2 + w1 + 2 + 0.05);
  EXPECT_NEAR(view->taxi()->getPositionX(), 74, 0.5);
  EXPECT_NEAR(view->taxi()->getPositionY(), 178, 0.5);
}

// --- strokes and coverage ------------------------------------------------------------------------------

TEST_F(PaintTest, TapsDrawNothingAndAToolTapChangesOnlyTheTool) {
  startPainting();
  tapAt(kOnWall);
  EXPECT_EQ(view->stampsDrawn(), 0);
  EXPECT_EQ(view->countTouch(), 0);
  EXPECT_EQ(view->selectedTool(), 2);

  struct Case { Vec2 at; int tool; float stamp; };
  for (const Case c : {Case{kRoller, 1, 2.0f}, Case{kSpray, 3, 3.0f}, Case{{540, 135}, 2, 1.5f}}) {
    const int taps = plays(Phase1_PaintView::kTap);
    tapAt(c.at);
    EXPECT_EQ(view->selectedTool(), c.tool);
    EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), c.stamp);
    EXPECT_FLOAT_EQ(view->roller()->getScaleX(), c.tool == 1 ? 1.1f : 1.0f);
    EXPECT_FLOAT_EQ(view->brush()->getScaleX(), c.tool == 2 ? 1.1f : 1.0f);
    EXPECT_FLOAT_EQ(view->spray()->getScaleX(), c.tool == 3 ? 1.1f : 1.0f);
    EXPECT_EQ(plays(Phase1_PaintView::kTap), taps + 1);
    EXPECT_EQ(view->brushStamp()->getColor(), Phase1_PaintView::kStartTint);
  }
  EXPECT_EQ(view->stampsDrawn(), 0);
}

TEST_F(PaintTest, AStrokeThatStartsOnAToolPicksItAndPaintsFromThere) {
  startPainting();
  down(kSpray);
  EXPECT_EQ(view->selectedTool(), 3);
  EXPECT_EQ(view->stampsDrawn(), 0);
  move(kSpray + Vec2(5, 0));
  // Six stamps from the tool's place on, at the spray's size.
  EXPECT_EQ(view->stampsDrawn(), 6);
  EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), 3.0f);
  up(kSpray + Vec2(5, 0));
  EXPECT_EQ(view->selectedTool(), 3);
}

TEST_F(PaintTest, AStrokeStampsOncePerPointOfTravelEndingOnTheCurrentPoint) {
  startPainting();
  struct Case { float length; int stamps; };
  for (const Case c : {Case{0, 1}, Case{0.5f, 1}, Case{3.7f, 4}, Case{40.2f, 41}}) {
    down(kOnWall);
    const int before = view->stampsDrawn();
    const Vec2 end = kOnWall + Vec2(c.length, 0);
    move(end);
    EXPECT_EQ(view->stampsDrawn() - before, c.stamps) << "length " << c.length;
    EXPECT_EQ(view->brushStamp()->getPosition(), end);
    up(end);
  }
}

TEST_F(PaintTest, CoverageIsTestedAtTheEndPointOnly) {
  startPainting();
  // A stroke whose one move jumps from marker 0 to far off the wall: the markers it passes stay live.
  down(Phase1_PaintView::Marker_Positions()[0]);
  move(kOffWall);
  up(kOffWall);
  EXPECT_EQ(view->countTouch(), 0);
  EXPECT_EQ(liveMarkers(), 157);
  // A move onto marker 0 takes it (and only what the stamp's box touches there).
  down(kOffWall);
  move(Phase1_PaintView::Marker_Positions()[0]);
  up(Phase1_PaintView::Marker_Positions()[0]);
  EXPECT_GE(view->countTouch(), 1);
  EXPECT_EQ(view->marker(0)->getOpacity(), 0);
  EXPECT_EQ(view->marker(0)->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(liveMarkers(), 157 - view->countTouch());
}

TEST_F(PaintTest, TheSharedPointTakesThreeMarkersAndRunsTheFinaleOnce) {
  startPainting();
  view->setCountTouch(123);
  clearLog();
  // Just above the shared point (14, 625): 99..101 are under the stamp, 102 at (16, 594) is not.
  const Vec2 p{14, 640};
  down(p);
  move(p + Vec2(0.5f, 0));
  EXPECT_EQ(logCount("count_touch==124"), 1);
  EXPECT_EQ(logCount("count_touch==126"), 1);
  EXPECT_EQ(logCount("count_touch=="), 3);
  EXPECT_EQ(view->countTouch(), 126);
  EXPECT_EQ(logCount("Complete View"), 1);
  EXPECT_EQ(view->finaleCount(), 1);
  for (int i : {99, 100, 101}) EXPECT_EQ(view->marker(i)->getOpacity(), 0);
  EXPECT_EQ(view->marker(102)->getOpacity(), 255);
  // Painting and counting go on, without another finale.
  move(Phase1_PaintView::Marker_Positions()[102]);
  up(Phase1_PaintView::Marker_Positions()[102]);
  EXPECT_GT(view->countTouch(), 126);
  EXPECT_EQ(view->finaleCount(), 1);
}

TEST_F(PaintTest, PaintingEveryMarkerBringsTheFinaleAtTheCount125) {
  startPainting();
  paintEveryMarker();
  EXPECT_EQ(view->finaleCount(), 1);
  EXPECT_EQ(liveMarkers(), 0);
  // 157 consumed, with the jump to 126 at the finale: 126 + what came after.
  EXPECT_GE(view->countTouch(), 126);
  EXPECT_EQ(plays(Phase1_PaintView::kFinaleVoice), 1);
  EXPECT_EQ(plays(Phase1_PaintView::kFinaleBurst), 1);
}

TEST_F(PaintTest, LeavingTheWallBoxStopsTheLoopAndPraiseAndComingBackRestartsThem) {
  startPainting();
  down(kOnWall);
  move(kOnWall + Vec2(2, 0));
  ASSERT_EQ(view->paintingSoundFlag(), 1);
  const unsigned first = view->paintingSoundId();
  EXPECT_TRUE(audio().isEffectPlaying(first));
  // Still inside: the same loop.
  move(kOnWall + Vec2(4, 0));
  EXPECT_EQ(view->paintingSoundId(), first);
  stepSeconds(5.05);
  EXPECT_EQ(playsOfAny(Phase1_PaintView::appreciationLines()), 1);

  move(kOffWall);
  EXPECT_EQ(view->paintingSoundFlag(), 0);
  EXPECT_FALSE(audio().isEffectPlaying(first));
  stepSeconds(6);
  EXPECT_EQ(playsOfAny(Phase1_PaintView::appreciationLines()), 1);

  move(kOnWall);
  EXPECT_EQ(view->paintingSoundFlag(), 1);
  EXPECT_NE(view->paintingSoundId(), first);
  EXPECT_TRUE(playing(Phase1_PaintView::kPaintLoop));
  // A fresh 5 s wait.
  stepSeconds(4.9);
  EXPECT_EQ(playsOfAny(Phase1_PaintView::appreciationLines()), 1);
  stepSeconds(0.2);
  EXPECT_EQ(playsOfAny(Phase1_PaintView::appreciationLines()), 2);

  up(kOnWall);
  EXPECT_EQ(view->paintingSoundFlag(), 0);
  EXPECT_FALSE(playing(Phase1_PaintView::kPaintLoop));
  stepSeconds(6);
  EXPECT_EQ(playsOfAny(Phase1_PaintView::appreciationLines()), 2);
}

TEST_F(PaintTest, TheFinaleOpensThePanelWhichShowsWhenTheFingerLifts) {
  startPainting();
  view->setCountTouch(124);
  down(kOnWall);
  move(kOnWall + Vec2(1, 0));
  const Vec2 m = Phase1_PaintView::Marker_Positions()[0];
  move(m);
  ASSERT_EQ(view->finaleCount(), 1);
  SettingPanel* panel = view->settingPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isOpen());
  EXPECT_FALSE(panel->getMenu()->isVisible());
  EXPECT_FALSE(view->replayMenu()->isVisible());
  EXPECT_EQ(view->paintingSoundFlag(), 0);
  EXPECT_FALSE(playing(Phase1_PaintView::kPaintLoop));
  EXPECT_TRUE(playing(Phase1_PaintView::kFinaleVoice));
  // Still moving: still hidden.
  move(m + Vec2(1, 0));
  EXPECT_FALSE(panel->getMenu()->isVisible());
  up(m + Vec2(1, 0));
  EXPECT_TRUE(panel->getMenu()->isVisible());
  EXPECT_TRUE(view->replayMenu()->isVisible());
  EXPECT_TRUE(panel->isOpen());
  // The map item pulses between 1 and 1.2.
  float lo = 10, hi = 0;
  for (int i = 0; i < 90; ++i) {
    step(1);
    lo = std::min(lo, panel->getMapItem()->getScaleX());
    hi = std::max(hi, panel->getMapItem()->getScaleX());
  }
  EXPECT_NEAR(hi, 1.2f, 0.02f);
  EXPECT_NEAR(lo, 1.0f, 0.05f);
  // Reminders continue after the finale while no finger is down.
  const int idle = idlePlays();
  stepSeconds(10.1);
  EXPECT_EQ(idlePlays(), idle + 1);
}

TEST_F(PaintTest, IdleReminderRestartsAfreshAtEveryTouchEnd) {
  startPainting();
  // Created at 0: the first reminder at 10 s.
  stepSeconds(5.3);
  EXPECT_EQ(idlePlays(), 0);
  stepSeconds(0.4);
  EXPECT_EQ(idlePlays(), 1);
  stepSeconds(8);
  tapAt(kOffWall);  // stopped at down, a new 10 s wait from up
  stepSeconds(9.8);
  EXPECT_EQ(idlePlays(), 1);
  stepSeconds(0.3);
  EXPECT_EQ(idlePlays(), 2);
  // While a finger is down, no reminders.
  down(kOffWall);
  stepSeconds(25);
  EXPECT_EQ(idlePlays(), 2);
  up(kOffWall);
  EXPECT_TRUE(logContains("TouchSprite[101]->setPosition(ccp(POSX*900,POSY*100));"));
}

// --- colours ------------------------------------------------------------------------------------------

TEST_F(PaintTest, BucketTapsTintTheStampAndTheComplimentIsLatchedFor3Seconds) {
  startPainting();
  const auto& lines = Phase1_PaintView::complimentLines();
  tapAt(bucket(4));
  EXPECT_EQ(view->brushStamp()->getColor(), (Color3B{1, 110, 255}));
  EXPECT_FLOAT_EQ(view->bucketItem(3)->getScaleX(), 1.1f);
  EXPECT_EQ(playsOfAny(lines), 1);
  EXPECT_TRUE(view->complimentLatch());
  stepSeconds(1);
  tapAt(bucket(7));
  EXPECT_EQ(view->brushStamp()->getColor(), (Color3B{205, 179, 4}));
  EXPECT_FLOAT_EQ(view->bucketItem(3)->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(view->bucketItem(6)->getScaleX(), 1.1f);
  EXPECT_EQ(playsOfAny(lines), 1);
  EXPECT_EQ(plays(Phase1_PaintView::kTap), 2);
  stepSeconds(2.1);
  EXPECT_FALSE(view->complimentLatch());
  tapAt(bucket(10));
  EXPECT_EQ(view->brushStamp()->getColor(), (Color3B{255, 255, 255}));
  EXPECT_EQ(playsOfAny(lines), 2);
}

TEST_F(PaintTest, AfterABucketTapNoReminderUntilATouchOutsideTheMenusEnds) {
  startPainting();
  tapAt(bucket(1));
  stepSeconds(30);
  EXPECT_EQ(idlePlays(), 0);
  tapAt(kOffWall);
  stepSeconds(10.1);
  EXPECT_EQ(idlePlays(), 1);
}

// --- rain wash and exits ---------------------------------------------------------------------------------

TEST_F(PaintTest, AWashDuringTheIntroStartsAtOnceAndTheIntroStillEnablesTouch) {
  start();
  stepSeconds(1);
  tapAt(kReplay);
  EXPECT_TRUE(playing(Phase1_PaintView::kRainSound));
  EXPECT_FALSE(playing(Phase1_PaintView::kIntroVoice));  // all effects stopped
  EXPECT_FALSE(view->replayItem()->isEnabled());
  EXPECT_EQ(view->washBackdrop()->getPosition(), Vec2(512, 384));
  EXPECT_EQ(view->rain()->getPosition(), Vec2(512, 750));
  // The intro's own end still comes at 4.4 s after creation, mid-wash.
  stepSeconds(3.25);  // 4.3 s after creation
  EXPECT_FALSE(view->isTouchEnabled());
  stepSeconds(0.2);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->replayItem()->isEnabled());
  EXPECT_EQ(view->rain()->getPosition(), Vec2(512, 750));
  stepSeconds(1.0);  // 4.4 s of rain
  EXPECT_EQ(view->rain()->getPosition(), Vec2(100000, 100000));
  EXPECT_GT(view->washOverlay()->getOpacity(), 0);
}

TEST_F(PaintTest, AWashAfterTheFinaleClearsEverythingForASecondFinale) {
  startPainting();
  tapAt(bucket(4));
  tapAt(kRoller);
  paintEveryMarker();
  ASSERT_EQ(view->finaleCount(), 1);
  tapAt(kReplay);
  EXPECT_FALSE(view->isTouchEnabled());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(view->bucketItem(i)->isEnabled());
  stepSeconds(6.9);
  EXPECT_GT(view->countTouch(), 0);
  stepSeconds(0.4);
  EXPECT_EQ(view->countTouch(), 0);
  EXPECT_EQ(liveMarkers(), 157);
  for (int i = 0; i < 157; ++i) EXPECT_EQ(view->marker(i)->getOpacity(), 255);
  EXPECT_EQ(view->brushStamp()->getColor(), Phase1_PaintView::kStartTint);
  EXPECT_EQ(view->selectedTool(), 2);
  EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(view->roller()->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(view->bucketItem(9)->getScaleX(), 1.1f);
  EXPECT_EQ(view->washBackdrop()->getPosition(), Vec2(100000, 100000));
  EXPECT_FALSE(view->isTouchEnabled());
  stepSeconds(0.8);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_EQ(view->washOverlay()->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(view->washOverlay()->getOpacity(), 0);
  EXPECT_TRUE(view->washOverlay()->isVisible());
  paintEveryMarker();
  EXPECT_EQ(view->finaleCount(), 2);
}

TEST_F(PaintTest, TheBackKeyDuringAWashLeavesForTheMapWithoutTheRain) {
  startPainting();
  tapAt(kReplay);
  stepSeconds(1);
  ASSERT_TRUE(playing(Phase1_PaintView::kRainSound));
  pressBack();
  step(1);
  EXPECT_NE(Director::getInstance()->getRunningScene(), scene);
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
  EXPECT_FALSE(playing(Phase1_PaintView::kRainSound));
}

// --- the drawn frame ----------------------------------------------------------------------------------

struct PaintFrameTest : PaintTest {
  Renderer renderer{1024, 768, 1};
  uint32_t frameAt(Vec2 gl) {
    renderer.render(Director::getInstance()->getRunningScene());
    return renderer.pixelAt(static_cast<int>(gl.x), 767 - static_cast<int>(gl.y));
  }
  uint32_t canvasAt(Vec2 gl) {
    return view->paintCanvas()->getTexture()->pixelAt(static_cast<int>(gl.x), 767 - static_cast<int>(gl.y));
  }
  static int ch(uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xff); }
};

TEST_F(PaintFrameTest, PaintShowsOnTheWallOnlyAndTheWashClearsTheCanvas) {
  startPainting();
  const uint32_t wallBefore = frameAt(kOnWall);
  const uint32_t offBefore = frameAt(kOffWall);
  tapAt(bucket(4));  // blue (1, 110, 255)
  tapAt(kRoller);
  stroke(kOnWall - Vec2(10, 0), kOnWall + Vec2(10, 0), 4);
  stroke(kOffWall - Vec2(10, 0), kOffWall + Vec2(10, 0), 4);

  // Both strokes are in the canvas.
  EXPECT_GT(ch(canvasAt(kOnWall), 24), 200);
  EXPECT_GT(ch(canvasAt(kOffWall), 24), 200);
  // On the wall the frame turns blue; off it the mask node hides the paint.
  const uint32_t wallAfter = frameAt(kOnWall);
  EXPECT_NE(wallAfter, wallBefore);
  EXPECT_GT(ch(wallAfter, 0), ch(wallAfter, 16) + 100) << std::hex << wallAfter;
  EXPECT_EQ(frameAt(kOffWall), offBefore) << std::hex << offBefore;

  tapAt(kReplay);
  stepSeconds(8.2);
  const Texture2D* canvas = view->paintCanvas()->getTexture();
  int opaque = 0;
  for (int y = 0; y < canvas->getPixelsHigh(); ++y)
    for (int x = 0; x < canvas->getPixelsWide(); ++x)
      if (canvas->pixelAt(x, y) != 0) ++opaque;
  EXPECT_EQ(opaque, 0);
  EXPECT_EQ(frameAt(kOnWall), wallBefore);
}

}  // namespace
