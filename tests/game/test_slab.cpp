// The concrete slab activity: the build, driving the truck, the pour and its timetable, rubbing the
// slab through the canvas, the finale, the voices, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "RCC_View.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/base/Random.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

// The default window is 1024 x 768, so design points are GL points here.
constexpr Vec2 kOnTruck{450, 600};
constexpr Vec2 kReplay{67, 708};

struct SlabTest : GameFixture {
  RCC_View* view = nullptr;

  void start() {
    seedRandom(3);
    Scene* scene = RCC_View::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<RCC_View*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }
  // One touch on the truck, then the whole pour: rubbing is allowed afterwards.
  void pourDone() {
    start();
    touchDown(0, kOnTruck);
    touchUp(0, kOnTruck);
    stepSeconds(12.5);
    ASSERT_TRUE(view->rubAllowed());
  }
  // Down at `from`, `steps` equal moves to `to`, up.
  void stroke(Vec2 from, Vec2 to, int steps) {
    touchDown(0, from);
    for (int i = 1; i <= steps; ++i) touchMove(0, from + (to - from) * (static_cast<float>(i) / steps));
    touchUp(0, to);
  }
  // Several moves delivered in one frame.
  void movesInOneFrame(std::initializer_list<float> xs, float y) {
    Director* d = Director::getInstance();
    for (float x : xs) {
      const Vec2 ui = d->convertToUI(Vec2(x, y));
      const int ids[] = {0};
      const float ux[] = {ui.x}, uy[] = {ui.y};
      d->handleTouchesMove(1, ids, ux, uy);
    }
    step();
  }

  int cellsWithTag(int tag) const {
    int n = 0;
    for (int c = 1; c <= RCC_View::kCellCount; ++c)
      if (view->rubCell(c)->getTag() == tag) ++n;
    return n;
  }
  uint8_t canvasAlphaAt(Vec2 gl) const {
    const Texture2D* t = view->slabCanvas()->getTexture();
    return static_cast<uint8_t>(t->pixelAt(static_cast<int>(gl.x), 767 - static_cast<int>(gl.y)) >> 24);
  }
  float truckX() const { return view->truck()->getPositionX(); }
};

// --- build --------------------------------------------------------------------------------------------

TEST_F(SlabTest, BuildsTheWaitingScene) {
  Level_No = 5;
  start();
  EXPECT_EQ(Level_No, 2);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->isBackKeyEnabled());
  EXPECT_NE(std::find(javaCalls().begin(), javaCalls().end(),
                      JavaCall{"com/quorvel/engine/GoogleAnalytics", "sendScreen", "brindlewerks_RCC_View"}),
            javaCalls().end());
  EXPECT_TRUE(view->fingerVoicePending());
  EXPECT_TRUE(view->finalePending());
  EXPECT_TRUE(view->firstTouchBurst());
  EXPECT_TRUE(view->firstTouchPour());
  EXPECT_FALSE(view->rubSoundArmed());
  EXPECT_FALSE(view->rubAllowed());
  EXPECT_FALSE(view->slabDone());
  EXPECT_EQ(view->touchMode(), 0);

  EXPECT_EQ(pictureOf(view->background()), "RCC_View_background_ipad.png");
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 2u);
  EXPECT_NEAR(truckX(), 450, 1.01);
  EXPECT_EQ(view->pipe()->getPositionY(), 568);
  EXPECT_EQ(view->pourStream()->getPosition(), Vec2(647, 464));
  EXPECT_FALSE(view->pourStream()->isVisible());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view->tyre(i)->getParent(), view->truck());
  EXPECT_EQ(view->shadow()->getParent(), view->truck());
  EXPECT_TRUE(view->truckHand()->isVisible());
  EXPECT_FALSE(view->slabHand()->isVisible());
  EXPECT_FALSE(view->slabLayer()->isVisible());
  EXPECT_FALSE(view->roughConcrete()->isVisible());
  EXPECT_EQ(view->replayItem()->getTag(), 202);
  EXPECT_EQ(view->settingPanel()->getReplayNode(), view->replayItem());
  for (int n = 1; n <= RCC_View::kBlobCount; ++n) {
    EXPECT_FALSE(view->cementBlob(n)->isVisible()) << n;
    EXPECT_EQ(view->cementBlob(n)->getScaleX(), 0) << n;
  }
  EXPECT_EQ(audio().musicState().file, "builder_music.mp3");
  EXPECT_TRUE(audio().musicState().loop);

  // The canvas is the window's size and holds the rough concrete, nothing elsewhere.
  const Texture2D* canvas = view->slabCanvas()->getTexture();
  EXPECT_EQ(canvas->getPixelsWide(), 1024);
  EXPECT_EQ(canvas->getPixelsHigh(), 768);
  EXPECT_EQ(canvasAlphaAt({478, 296}), 255);
  EXPECT_EQ(canvasAlphaAt({900, 700}), 0);
  EXPECT_EQ(RCC_View::liveCanvasHolders(), 1);
}

TEST_F(SlabTest, RubGridLiesOnScreenInFourRows) {
  start();
  const Rect window(0, 0, 1024, 768);
  const float rowY[4] = {193, 290, 380, 450};
  for (int c = 1; c <= RCC_View::kCellCount; ++c) {
    Sprite* cell = view->rubCell(c);
    const Rect box = cell->getBoundingBox();
    EXPECT_TRUE(window.containsPoint(box.origin) && window.containsPoint({box.getMaxX(), box.getMaxY()})) << c;
    EXPECT_EQ(cell->getPositionY(), rowY[(c - 1) / 10]) << c;
    EXPECT_EQ(cell->getTag(), 1) << c;
    EXPECT_EQ(cell->getOpacity(), 2) << c;
    EXPECT_EQ(cell->getLocalZOrder(), -50) << c;
  }
}

TEST_F(SlabTest, TallPhoneMovesOnlyBackgroundPipeAndStream) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  EXPECT_EQ(pictureOf(view->background()), "RCC_View_background_iphone.png");
  const Rect box = view->background()->getBoundingBox();
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  EXPECT_NEAR(view->pipe()->getPositionX(), DesignSpace::point(640, 575).x, DesignSpace::POSX() + 0.01f);
  EXPECT_EQ(view->pipe()->getPositionY(), DesignSpace::point(640, 575).y);
  EXPECT_EQ(view->pourStream()->getPosition(), DesignSpace::point(625, 455));
  EXPECT_NEAR(truckX(), DesignSpace::point(450, 591).x, DesignSpace::POSX() + 0.01f);
  EXPECT_EQ(view->lowerForm()->getPosition(), DesignSpace::point(478, 296));
  EXPECT_EQ(view->slabCanvas()->getTexture()->getPixelsWide(), 1136);
  EXPECT_EQ(view->slabCanvas()->getTexture()->getPixelsHigh(), 640);
}

TEST_F(SlabTest, IntroVoiceAtOneAndAHalfSeconds) {
  start();
  stepSeconds(1.4);
  EXPECT_EQ(plays(RCC_View::kIntroVoice), 0);
  stepSeconds(0.2);
  EXPECT_EQ(plays(RCC_View::kIntroVoice), 1);
  stepSeconds(5);
  EXPECT_EQ(plays(RCC_View::kIntroVoice), 1);
}

// --- the truck ----------------------------------------------------------------------------------------

TEST_F(SlabTest, FirstTouchOnTruckStartsThePour) {
  start();
  touchDown(0, kOnTruck);
  EXPECT_EQ(view->touchMode(), 1);
  EXPECT_EQ(plays(RCC_View::kTap), 1);
  EXPECT_TRUE(playing(RCC_View::kTruckLoop));
  EXPECT_TRUE(playing(RCC_View::kPourLoop));
  EXPECT_EQ(plays(RCC_View::kBurstSound), 1);
  EXPECT_FALSE(view->truckHand()->isVisible());
  EXPECT_TRUE(view->pourStream()->isVisible());
  EXPECT_FALSE(view->firstTouchBurst());
  EXPECT_FALSE(view->firstTouchPour());
  EXPECT_TRUE(logContains(" POSX --> 450 , POSY-->600  "));
  touchUp(0, kOnTruck);
  EXPECT_EQ(view->touchMode(), 0);
  // Exactly one truck loop, stopped by the lift; the pour loop plays on.
  EXPECT_EQ(plays(RCC_View::kTruckLoop), 1);
  EXPECT_FALSE(playing(RCC_View::kTruckLoop));
  EXPECT_TRUE(playing(RCC_View::kPourLoop));

  // The voices come 2 s and 4 s after the touch.
  stepSeconds(1.9);
  EXPECT_EQ(plays(RCC_View::kMixtureVoice), 0);
  stepSeconds(0.2);
  EXPECT_EQ(plays(RCC_View::kMixtureVoice), 1);
  EXPECT_EQ(plays(RCC_View::kMoveTruckVoice), 0);
  stepSeconds(2);
  EXPECT_EQ(plays(RCC_View::kMoveTruckVoice), 1);
}

TEST_F(SlabTest, TouchOffTruckAndSlabDoesNothing) {
  start();
  touchDown(0, {950, 100});
  EXPECT_EQ(view->touchMode(), 0);
  touchMove(0, {900, 100});
  touchUp(0, {900, 100});
  EXPECT_EQ(plays(RCC_View::kTap), 0);
  EXPECT_TRUE(view->firstTouchPour());
  EXPECT_EQ(truckX(), view->truck()->getPositionX());
}

TEST_F(SlabTest, DragDrivesInTwentyUnitStepsBetween150And450) {
  start();
  touchDown(0, kOnTruck);
  // Right from the start: no step.
  for (int i = 1; i <= 20; ++i) touchMove(0, kOnTruck + Vec2(static_cast<float>(i), 0));
  EXPECT_NEAR(truckX(), 450, 1.01);
  // Left, a unit a frame for 4 s: down to 150 and no further.
  Vec2 p = kOnTruck + Vec2(20, 0);
  for (int i = 0; i < 240; ++i) touchMove(0, p -= Vec2(1, 0));
  stepSeconds(0.2);
  EXPECT_NEAR(truckX(), 150, 1.01);
  // The pieces moved together.
  EXPECT_NEAR(view->pipe()->getPositionX(), 664 - 300, 1.01);
  EXPECT_NEAR(view->backPart()->getPositionX(), 451 - 300, 1.01);
  EXPECT_NEAR(view->pourStream()->getPositionX(), 647 - 300, 0.01);
  EXPECT_NEAR(view->truckMarker()->getPositionX(), 486 - 300, 0.01);
  // Right again: back up to 450.
  for (int i = 0; i < 240; ++i) touchMove(0, p += Vec2(1, 0));
  stepSeconds(0.2);
  EXPECT_NEAR(truckX(), 450, 1.01);
  EXPECT_NEAR(view->pourStream()->getPositionX(), 647, 0.01);
  touchUp(0, p);
  // The lift stops the tyres where they are.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view->tyre(i)->getNumberOfRunningActions(), 0u);
}

TEST_F(SlabTest, FastMotionDoesNotSpeedTheTruckUp) {
  start();
  touchDown(0, kOnTruck);
  movesInOneFrame({440, 420, 400, 380, 360, 340}, 600);
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 3u);
  stepSeconds(0.15);
  EXPECT_NEAR(truckX(), 430, 1.01);
  // A step in progress blocks the next one.
  touchMove(0, {330, 600});
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 3u);
  touchMove(0, {320, 600});
  stepSeconds(0.15);
  EXPECT_NEAR(truckX(), 410, 1.01);
  EXPECT_FLOAT_EQ(view->tyre(0)->getRotation(), -60);
}

TEST_F(SlabTest, StreamOverZoneOneGrowsItsBlobsEarly) {
  start();
  touchDown(0, kOnTruck);
  // Two steps left put the stream (x 607) over zone 1 (x 575).
  Vec2 p = kOnTruck;
  while (view->pourStream()->getPositionX() > 607.5f) {
    touchMove(0, p -= Vec2(1, 0));
    ASSERT_GT(p.x, 0);
  }
  stepSeconds(0.2);
  touchMove(0, p -= Vec2(1, 0));
  touchUp(0, p);
  stepSeconds(1.3);
  // Blob 1 grows at 1 s from the zone, long before its place in the timetable (7 s).
  EXPECT_FLOAT_EQ(view->cementBlob(1)->getScaleX(), 1);
  EXPECT_FLOAT_EQ(view->cementBlob(6)->getScaleX(), 1);
  EXPECT_FLOAT_EQ(view->cementBlob(3)->getScaleX(), 0);  // zone 2's, timetable at 10 s
}

TEST_F(SlabTest, WithoutDrivingTheTimetableGrowsEveryBlobAndEndsThePour) {
  start();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepSeconds(0.3);
  for (int n = 1; n <= RCC_View::kBlobCount; ++n) EXPECT_TRUE(view->cementBlob(n)->isVisible()) << n;
  EXPECT_EQ(view->blobCount(), 13);
  EXPECT_FLOAT_EQ(view->cementBlob(12)->getScaleX(), 1);
  EXPECT_FLOAT_EQ(view->cementBlob(9)->getScaleX(), 0);
  // The pour ends 10.4 s after the touch.
  stepSeconds(10.0);  // t = 10.3 + a frame
  EXPECT_FALSE(view->slabLayer()->isVisible());
  EXPECT_TRUE(playing(RCC_View::kPourLoop));
  stepSeconds(0.15);
  EXPECT_TRUE(view->slabLayer()->isVisible());
  EXPECT_TRUE(view->slabHand()->isVisible());
  EXPECT_FALSE(view->pourStream()->isVisible());
  EXPECT_FALSE(playing(RCC_View::kPourLoop));
  EXPECT_FALSE(view->rubAllowed());
  // Rubbing and the finger voice from 12.2 s; blob 9 grows last, at 12.2 s.
  stepSeconds(1.7);
  EXPECT_FALSE(view->rubAllowed());
  stepSeconds(0.2);
  EXPECT_TRUE(view->rubAllowed());
  EXPECT_TRUE(view->rubSoundArmed());
  EXPECT_EQ(plays(RCC_View::kFingerVoice), 1);
  stepSeconds(0.3);
  for (int n = 1; n <= RCC_View::kBlobCount; ++n) EXPECT_FLOAT_EQ(view->cementBlob(n)->getScaleX(), 1) << n;
}

TEST_F(SlabTest, LaterTruckTouchesRestartOnlyTheTruckLoopAndTheStreamAnimation) {
  pourDone();
  const auto streamActions = view->pourStream()->getNumberOfRunningActions();
  touchDown(0, kOnTruck);
  stepSeconds(0.4);
  EXPECT_TRUE(playing(RCC_View::kTruckLoop));
  EXPECT_EQ(plays(RCC_View::kPourLoop), 1);
  EXPECT_EQ(plays(RCC_View::kBurstSound), 1);
  EXPECT_EQ(view->pourStream()->getNumberOfRunningActions(), streamActions + 1);
  EXPECT_FALSE(view->pourStream()->isVisible());
  EXPECT_EQ(view->blobCount(), 26);
  touchUp(0, kOnTruck);
  EXPECT_FALSE(playing(RCC_View::kTruckLoop));
  stepSeconds(11);
  EXPECT_EQ(plays(RCC_View::kFingerVoice), 1);  // the pour ends only once
}

TEST_F(SlabTest, NoTruckLoopOutlivesItsTouch) {
  start();
  // A cancelled drag.
  touchDown(0, kOnTruck);
  touchCancel(0, kOnTruck);
  EXPECT_FALSE(playing(RCC_View::kTruckLoop));
  EXPECT_EQ(view->touchMode(), 0);
  // A second finger landing on the truck while the first holds it.
  touchDown(0, kOnTruck);
  touchDown(1, kOnTruck + Vec2(10, 0));
  touchUp(1, kOnTruck + Vec2(10, 0));
  touchUp(0, kOnTruck);
  EXPECT_FALSE(playing(RCC_View::kTruckLoop));
}

TEST_F(SlabTest, PraiseEveryFourteenSecondsFromTheFirstDrag) {
  start();
  touchDown(0, kOnTruck);
  touchMove(0, kOnTruck - Vec2(5, 0));
  touchMove(0, kOnTruck - Vec2(10, 0));  // scheduling again keeps the rhythm
  touchUp(0, kOnTruck - Vec2(10, 0));
  auto praises = [&] {
    int n = 0;
    for (const char* l : RCC_View::praiseLines()) n += plays(l);
    return n;
  };
  stepSeconds(13.9);
  EXPECT_EQ(praises(), 0);
  stepSeconds(0.2);
  ASSERT_EQ(praises(), 1);
  ASSERT_GE(view->praiseChoice(), 1);
  ASSERT_LE(view->praiseChoice(), 5);
  EXPECT_EQ(audio().history().back().file, RCC_View::praiseLines()[static_cast<std::size_t>(view->praiseChoice() - 1)]);
  stepSeconds(14);
  EXPECT_EQ(praises(), 2);
}

// --- rubbing --------------------------------------------------------------------------------------------

TEST_F(SlabTest, RubbingBeforeItIsAllowedDoesNothing) {
  start();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepSeconds(11);  // slab shown, rubbing not yet allowed
  ASSERT_TRUE(view->slabLayer()->isVisible());
  stroke({300, 290}, {600, 290}, 30);
  EXPECT_EQ(view->eraserDraws(), 0);
  EXPECT_EQ(view->rubCount(), 0);
  EXPECT_EQ(cellsWithTag(1), 40);
  EXPECT_EQ(canvasAlphaAt({450, 290}), 255);
}

TEST_F(SlabTest, ZeroLengthStrokeErasesAndCountsTheCellUnderIt) {
  pourDone();
  clearLog();
  const Vec2 p{412, 290};  // over cell 14 (400, 290), reaching into 15, clear of 13
  touchDown(0, p);
  EXPECT_EQ(view->touchMode(), 2);
  touchMove(0, p);
  EXPECT_EQ(view->eraserDraws(), 1);
  EXPECT_EQ(canvasAlphaAt(p), 0);
  EXPECT_EQ(canvasAlphaAt({600, 290}), 255);
  EXPECT_EQ(view->rubCell(14)->getTag(), 3);
  EXPECT_EQ(view->rubCell(13)->getTag(), 1);
  EXPECT_EQ(view->rubCount(), cellsWithTag(3));
  EXPECT_EQ(logCountExact("1"), 1);
  EXPECT_EQ(view->slabHand()->getScaleX(), 0);
  // Again on the same cells: nothing more is counted.
  const int counted = view->rubCount();
  touchMove(0, p + Vec2(2, 0));
  touchUp(0, p + Vec2(2, 0));
  EXPECT_EQ(view->rubCount(), counted);
  EXPECT_EQ(view->touchMode(), 0);
}

TEST_F(SlabTest, StrokeErasesAtOneUnitSpacingAlongItsLength) {
  pourDone();
  touchDown(0, {300, 200});
  touchMove(0, {340, 200});
  // 40 units: 41 draws, from the previous point to the current one.
  EXPECT_EQ(view->eraserDraws(), 41);
  for (float x : {300.f, 320.f, 340.f}) EXPECT_EQ(canvasAlphaAt({x, 200}), 0) << x;
  EXPECT_EQ(view->eraserDraws(), 41);
  touchUp(0, {340, 200});
}

TEST_F(SlabTest, RubSoundAtMostOncePerEightTenthsInsideTheSlab) {
  pourDone();
  // Outside the sound area (x <= 250) the rub stays silent.
  touchDown(0, {200, 300});
  touchMove(0, {210, 300});
  EXPECT_EQ(plays(RCC_View::kRubSound), 0);
  touchMove(0, {400, 300});
  EXPECT_EQ(plays(RCC_View::kRubSound), 1);
  EXPECT_FALSE(view->rubSoundArmed());
  touchMove(0, {420, 300});
  stepSeconds(0.5);
  touchMove(0, {440, 300});
  EXPECT_EQ(plays(RCC_View::kRubSound), 1);
  stepSeconds(0.4);
  touchMove(0, {460, 300});
  EXPECT_EQ(plays(RCC_View::kRubSound), 2);
  touchUp(0, {460, 300});
}

TEST_F(SlabTest, ThirtyCellsBringTheFinaleOnce) {
  pourDone();
  // A praise timer runs from a drag on the truck; the finale ends it.
  touchDown(0, kOnTruck);
  touchMove(0, kOnTruck + Vec2(5, 0));
  touchUp(0, kOnTruck + Vec2(5, 0));
  ASSERT_TRUE(view->isScheduled(schedule_selector(RCC_View::approsiate_sound)));
  clearLog();
  for (float y : {193.f, 290.f, 380.f}) stroke({210, y}, {710, y}, 50);
  EXPECT_GE(view->rubCount(), 30);
  EXPECT_TRUE(view->slabDone());
  EXPECT_FALSE(view->finalePending());
  EXPECT_EQ(logCountExact("30"), 1);
  EXPECT_GE(logCountExact("comp"), 1);
  EXPECT_EQ(plays(RCC_View::kFinaleBurstSound), 1);
  EXPECT_EQ(plays(RCC_View::kFinaleVoice), 1);
  EXPECT_FALSE(view->isScheduled(schedule_selector(RCC_View::approsiate_sound)));
  EXPECT_TRUE(view->settingPanel()->isOpen());
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());  // shown again by the lift

  // The map item pulses between the uniform scale and 1.2 times it, a cycle a second.
  const float u = DesignSpace::uniformScale();
  for (int cycle = 0; cycle < 2; ++cycle) {
    float lo = 10, hi = 0;
    for (int f = 0; f < 60; ++f) {
      step();
      lo = std::min(lo, view->settingPanel()->getMapItem()->getScale());
      hi = std::max(hi, view->settingPanel()->getMapItem()->getScale());
    }
    EXPECT_NEAR(hi, 1.2f * u, 0.01f);
    EXPECT_NEAR(lo, u, 0.01f);
  }

  // Further moves only log "comp"; nothing leaves by itself.
  const int comps = logCountExact("comp");
  Scene* running = Director::getInstance()->getRunningScene();
  stroke({300, 450}, {310, 450}, 2);
  EXPECT_EQ(logCountExact("comp"), comps + 2);
  EXPECT_EQ(plays(RCC_View::kFinaleVoice), 1);
  stepSeconds(20);
  EXPECT_EQ(Director::getInstance()->getRunningScene(), running);
}

// --- ways out -------------------------------------------------------------------------------------------

TEST_F(SlabTest, BackKeyStopsEveryEffectAndGoesToTheMap) {
  start();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepSeconds(2.1);
  ASSERT_TRUE(playing(RCC_View::kMixtureVoice));
  pressBack();
  step();
  EXPECT_TRUE(audio().playingEffects().empty());
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
  EXPECT_EQ(Level_No, 2);
}

TEST_F(SlabTest, ReplayStopsOnlyTheLoopsAndBuildsAFreshSlab) {
  start();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepSeconds(2.1);
  ASSERT_TRUE(playing(RCC_View::kMixtureVoice));
  RCC_View* old = view;
  clearLog();
  tap(kReplay);
  step();
  EXPECT_EQ(logCountExact("202"), 1);
  EXPECT_FALSE(playing(RCC_View::kTruckLoop));
  EXPECT_FALSE(playing(RCC_View::kPourLoop));
  EXPECT_TRUE(playing(RCC_View::kMixtureVoice));
  EXPECT_EQ(plays(RCC_View::kReplayClick), 1);
  auto* fresh = dynamic_cast<RCC_View*>(Director::getInstance()->getRunningScene()->getChildren().front());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_TRUE(fresh->firstTouchPour());
  EXPECT_EQ(fresh->blobCount(), 0);
}

TEST_F(SlabTest, ReplayCallbackIgnoresOtherTags) {
  start();
  Scene* running = Director::getInstance()->getRunningScene();
  Node* other = Node::create();
  other->setTag(7);
  view->menu_Action(other);
  step();
  EXPECT_TRUE(logContains("7"));
  EXPECT_EQ(Director::getInstance()->getRunningScene(), running);
  EXPECT_EQ(plays(RCC_View::kReplayClick), 0);
}

TEST_F(SlabTest, ReplayingManyTimesKeepsOneCanvasAlive) {
  start();
  for (int i = 0; i < 6; ++i) {
    tap(kReplay);
    step(2);
    EXPECT_EQ(RCC_View::liveCanvasHolders(), 1) << i;
  }
}

TEST_F(SlabTest, DrawnFrameShowsTheSmoothSlabWhereRubbed) {
  pourDone();
  touchDown(0, {450, 290});
  touchMove(0, {450, 290});
  touchUp(0, {450, 290});
  // The canvas over the smooth slab: cut where rubbed, rough elsewhere.
  EXPECT_EQ(canvasAlphaAt({450, 290}), 0);
  EXPECT_EQ(canvasAlphaAt({450, 200}), 255);
  EXPECT_EQ(view->slabCanvas()->getLocalZOrder(), 5);
  EXPECT_EQ(view->smoothSlab()->getParent(), view->slabLayer());
  EXPECT_EQ(view->slabCanvas()->getParent(), view->slabLayer());
}

}  // namespace
