// The excavator activity: the build, the dig cycle and the truck shuttle, the pipe and its repair
// popup, completion in both orders, and the four ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "Phase3_JCB.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/base/Random.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

// 1024 x 768: design points are window points.
constexpr Vec2 kExcavator{272, 493};
constexpr Vec2 kTruck{669, 583};
constexpr Vec2 kRedPipe{724, 266};
constexpr Vec2 kToolBox{855, 217};
constexpr Vec2 kPipe{340, 125};
constexpr Vec2 kNowhere{980, 400};

using Sim = SimulatedAudioEngine;

struct JcbTest : GameFixture {
  Phase3_JCB* view = nullptr;

  void start() {
    seedRandom(3);
    Scene* scene = Phase3_JCB::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<Phase3_JCB*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }

  int visibleStones(int truck) const {
    int n = 0;
    for (int i = 0; i < Phase3_JCB::kStonesPerTruck; ++i)
      if (view->stone(truck, i)->isVisible()) ++n;
    return n;
  }
  bool parked(const Node* n) const { return n->getPositionX() >= 5000; }
  Layer* runningLayer() const {
    return static_cast<Layer*>(Director::getInstance()->getRunningScene()->getChildren().front());
  }

  // Steps until the parked truck is armed (at most `limit` seconds).
  void waitArmed(double limit = 20) {
    for (int f = 0; f < static_cast<int>(limit * 60) && view->isTruckSetToFill() != 1; ++f) step();
    ASSERT_EQ(view->isTruckSetToFill(), 1);
  }
  // One dig from the armed truck until its load is counted (the soil lands 6.5 s after the tap, the
  // count follows 1 s later).
  void dig() {
    waitArmed();
    const int before = view->jcbTypeCounter();
    tap(kExcavator);
    ASSERT_EQ(view->jcbTypeCounter(), before + 1);
    stepSeconds(7.6);
  }
  // Burst pipe tapped, popup open and grown.
  void openPopup() {
    tap(kPipe);
    stepSeconds(0.6);
    ASSERT_EQ(view->isZoomViewOpen(), 1);
  }
  // Drags part k from its slot onto its own hole (the part rides 100 points above the finger).
  void fitPart(int k) {
    const Vec2 slot = Phase3_JCB::partSlots()[static_cast<std::size_t>(k - 1)];
    const Vec2 hole = Phase3_JCB::holeDummyPoints()[static_cast<std::size_t>(k - 1)];
    touchDown(0, slot);
    touchMove(0, (slot + hole) * 0.5f - Vec2(0, 100));
    touchMove(0, hole - Vec2(0, 100));
    touchUp(0, hole - Vec2(0, 100));
  }
  void repair() {
    openPopup();
    for (int k = 1; k <= 5; ++k) fitPart(k);
    stepSeconds(2.6);
    ASSERT_EQ(view->isZoomViewOpen(), 0);
  }
  // The pipe's three stages without the digs.
  void burstPipe() {
    view->ChangeBreakablePipe();
    view->ChangeBreakablePipe();
    view->ChangeBreakablePipe();
  }

  Sim& sim() const { return const_cast<JcbTest*>(this)->audio(); }
};

// --- build ----------------------------------------------------------------------------------------

TEST_F(JcbTest, BuildsTheSceneWithTheStartState) {
  start();
  EXPECT_EQ(Level_No, 4);
  EXPECT_TRUE(logContains("sendScreen(\"brindlewerks_Phase3_JCB\")"));
  EXPECT_TRUE(logContains("JCB Init"));
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->isBackKeyEnabled());
  EXPECT_EQ(view->currentTruck(), 1);
  EXPECT_EQ(view->jcbTypeCounter(), 0);
  EXPECT_EQ(view->doneGoalCount(), 0);

  ASSERT_NE(view->excavator(1), nullptr);
  ASSERT_NE(view->excavator(2), nullptr);
  ASSERT_NE(view->excavator(3), nullptr);
  EXPECT_FALSE(view->excavator(1)->isVisible());
  EXPECT_TRUE(view->excavator(2)->isVisible());
  EXPECT_FALSE(view->excavator(3)->isVisible());
  EXPECT_EQ(view->excavator(2)->getPosition(), Vec2(311, 126));
  EXPECT_FLOAT_EQ(view->excavator(1)->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(view->excavator(1)->getTimeScale(), 0.2f);
  EXPECT_EQ(view->excavatorHitArea()->getPosition(), Vec2(272, 493));
  EXPECT_FALSE(view->excavatorHitArea()->isVisible());
  EXPECT_FALSE(view->breakablePipe()->isVisible());
  EXPECT_EQ(pictureOf(view->breakablePipe()), "pipe1.png");
  EXPECT_TRUE(parked(view->ring()));
  EXPECT_EQ(view->woodenBox(), nullptr);

  // Drawing order.
  EXPECT_EQ(view->upperBackground()->getLocalZOrder(), 7);
  EXPECT_EQ(view->sandPatch(1)->getLocalZOrder(), 6);
  EXPECT_EQ(view->toolBox()->getLocalZOrder(), 8);
  EXPECT_EQ(view->redPipe()->getLocalZOrder(), 5);
  EXPECT_EQ(view->excavator(1)->getLocalZOrder(), 30);
  EXPECT_EQ(view->truckBody(1)->getLocalZOrder(), 0);
  EXPECT_EQ(view->fallingStones(1)->getLocalZOrder(), -1);
  EXPECT_FALSE(view->fallingStones(1)->isActive());

  for (int k = 1; k <= 6; ++k) EXPECT_FALSE(view->sandPatch(k)->isVisible());
  EXPECT_EQ(view->sandPatch(4)->getPosition(), Vec2(278, 161));
  EXPECT_EQ(view->sandPatch(5)->getPosition(), Vec2(418, 161));
  for (int t = 1; t <= 2; ++t) {
    EXPECT_EQ(visibleStones(t), 0);
    EXPECT_EQ(view->stone(t, 0)->getParent(), view->truckBody(t));
  }
  // The creation offsets differ from the arrival ones for stones 9 and 10 only.
  const Vec2 c(view->truckBody(1)->getContentSize().width / 2, view->truckBody(1)->getContentSize().height / 2);
  EXPECT_EQ(view->stone(1, 9)->getPosition(), c + Vec2(-50, -20));
  EXPECT_EQ(view->stone(1, 10)->getPosition(), c + Vec2(-50, -10));

  EXPECT_EQ(view->replayItem()->getTag(), 2);
  EXPECT_EQ(view->replayMenu()->getPosition(), Vec2(70, 710));
  ASSERT_NE(view->settingPanel(), nullptr);
  EXPECT_EQ(view->settingPanel()->getLayoutWord(), 1);
  EXPECT_TRUE(playing(Phase3_JCB::kIdleLoop));
  // The hand comes a frame later, parked and blinking.
  ASSERT_NE(view->hand(), nullptr);
  EXPECT_TRUE(parked(view->hand()));
}

TEST_F(JcbTest, WithTheMusicOffTheIdleLoopStaysSilent) {
  music = 0;
  start();
  EXPECT_FALSE(playing(Phase3_JCB::kIdleLoop));
  EXPECT_TRUE(playing(Phase3_JCB::kReverseLoop));  // every other effect plays as usual
}

TEST_F(JcbTest, TallPhoneWindowTakesItsPicturesAndShiftsThePipeAndToolBox) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  EXPECT_EQ(pictureOf(view->background()), "Phase3_background_iphone5.png");
  EXPECT_EQ(pictureOf(view->sandGround()), "Phase3_sandIphone5.png");
  EXPECT_EQ(pictureOf(view->upperBackground()), "Phase3_backgroundup_iphone5.png");
  ASSERT_NE(view->woodenBox(), nullptr);
  EXPECT_EQ(view->woodenBox()->getPosition(), DesignSpace::point(950, 494));
  // Drawn in the 568 x 320 frame scaled to the window.
  const Rect box = view->background()->getBoundingBox();
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  EXPECT_EQ(view->upperBackground()->getPosition(), DesignSpace::point(512, 364));
  EXPECT_EQ(view->sandPatch(1)->getPosition(), DesignSpace::point(420, 161));
  EXPECT_EQ(view->sandPatch(4)->getPosition(), DesignSpace::point(280, 161));
  // 44 raw points in the tall-phone frame: 88 window points here.
  const float fx = DesignSpace::POSX();
  EXPECT_FLOAT_EQ(view->redPipe()->getPositionX(), 724 * fx - 88);
  EXPECT_FLOAT_EQ(view->toolBox()->getPositionX(), 855 * fx - 88);
  EXPECT_FLOAT_EQ(view->redPipe()->getPositionY(), 266 * DesignSpace::POSY());
}

TEST_F(JcbTest, IntroVoicesComeAt2_4And6Seconds) {
  start();
  const struct {
    double at;
    const char* file;
  } lines[] = {{2, "time to collect he sand.mp3"}, {4, "let's dig out some sand .mp3"}, {6, "tap on the JCB.mp3"}};
  double now = 0;
  for (const auto& l : lines) {
    stepSeconds(l.at - 0.1 - now);
    EXPECT_EQ(plays(l.file), 0) << l.file;
    stepSeconds(0.2);
    EXPECT_EQ(plays(l.file), 1) << l.file;
    now = l.at + 0.1;
  }
}

// --- trucks and the dig cycle ---------------------------------------------------------------------

TEST_F(JcbTest, TruckOneReversesInParksAndIsArmedAfterNineSeconds) {
  start();
  EXPECT_TRUE(playing(Phase3_JCB::kReverseLoop));
  EXPECT_EQ(plays(Phase3_JCB::kReverseLoop), 1);  // truck 1 has no extra announcement
  // Reversing turns the tyres backwards: frame 4 first.
  EXPECT_EQ(pictureOf(view->rearTyre(1)), "TruckJcbTyreAnim_back4.png");
  EXPECT_EQ(pictureOf(view->frontTyre(1)), "TruckJcbTyreAnim_Front4.png");
  // Taps before the truck is armed dig nothing.
  stepSeconds(3);
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 0);
  EXPECT_TRUE(logContains("IsTruckSetToFill = 0 "));
  stepSeconds(3.6);
  EXPECT_EQ(view->truckBody(1)->getPosition(), Vec2(600, 555));
  EXPECT_EQ(view->truckShadow(1)->getPosition(), Vec2(600, 555));
  EXPECT_FALSE(playing(Phase3_JCB::kReverseLoop));
  EXPECT_TRUE(playing(Phase3_JCB::kTruckIdleLoop));
  // The hand points at excavator 2 once the truck parks.
  EXPECT_EQ(view->hand()->getPosition(), view->excavator(2)->getPosition() + Vec2(-100, 370));
  stepSeconds(2.3);
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  stepSeconds(0.2);
  EXPECT_EQ(view->isTruckSetToFill(), 1);
}

TEST_F(JcbTest, OneDigRunsItsTimelineAndShowsRowOneOfTheStones) {
  start();
  waitArmed();
  sim().clearHistory();
  tap(kExcavator);
  EXPECT_TRUE(view->isJCBBusy());
  EXPECT_EQ(view->jcbTypeCounter(), 1);
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  EXPECT_TRUE(parked(view->hand()));
  EXPECT_EQ(plays(Phase3_JCB::kClick), 1);
  EXPECT_TRUE(logContains("JCBTypeCounter = 1"));
  ASSERT_NE(view->excavator(2)->getCurrent(0), nullptr);  // animation started on the next frame

  // A second tap while it digs does nothing.
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 1);

  stepSeconds(1.0);
  EXPECT_EQ(plays("jcb pick soil.mp3"), 1);
  EXPECT_FALSE(view->sandPatch(1)->isVisible());
  stepSeconds(0.5);
  EXPECT_TRUE(view->sandPatch(1)->isVisible());
  stepSeconds(4.9);
  EXPECT_TRUE(view->isJCBBusy());
  EXPECT_EQ(plays("jcb put soil in truck.mp3"), 0);
  stepSeconds(0.2);
  EXPECT_FALSE(view->isJCBBusy());
  EXPECT_EQ(plays("jcb put soil in truck.mp3"), 1);
  EXPECT_TRUE(view->fallingStones(2)->isActive());
  EXPECT_EQ(view->jcbRound(), 0);
  stepSeconds(0.6);
  ASSERT_NE(view->dust(), nullptr);
  EXPECT_EQ(view->dust()->getPosition(), Vec2(640, 570));
  EXPECT_EQ(view->jcbRound(), 0);
  stepSeconds(0.5);
  // Counted and shown in one frame, the count first: row 1, not row 0.
  EXPECT_EQ(view->jcbRound(), 1);
  EXPECT_EQ(visibleStones(1), 3);
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(view->stone(1, i)->isVisible());
  EXPECT_EQ(plays("particle.mp3"), 1);
  EXPECT_EQ(view->excavator(2)->getCurrent(0), nullptr);  // cleared at 7 s
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  stepSeconds(1.0);
  EXPECT_EQ(view->isTruckSetToFill(), 1);  // armed again 8.5 s after the tap
}

TEST_F(JcbTest, ANormalGameFillsTwoTrucksAndCracksThePipe) {
  start();
  struct Expect {
    int excavator, round, stones, pipeFlag;
    int handAt;  // where the hand went when the load was counted: 0 parked, n excavator n, -1 stays
  };
  // After each dig's load: the digging excavator, the count of the truck at the site, its visible
  // stones. The pipe changes 3 s after digs 3, 5 and 6.
  const Expect table[7] = {{2, 1, 3, 0, 2}, {2, 2, 6, 0, 2}, {1, 3, 9, 1, 1}, {1, 0, 9, 1, 0},
                           {3, 1, 3, 2, 3}, {3, 2, 6, 2, 3}, {3, 0, 9, 2, -1}};
  const Vec2 handOffset[4] = {{}, {-40, 400}, {-100, 370}, {-120, 400}};
  for (int d = 1; d <= 7; ++d) {
    SCOPED_TRACE(d);
    waitArmed();
    if (d == 5) {
      // Truck 1 left after its fourth load; truck 2 announces itself once more than truck 1.
      EXPECT_EQ(view->currentTruck(), 2);
      EXPECT_EQ(plays(Phase3_JCB::kReverseLoop), 3);
    }
    const Vec2 e1 = view->excavator(1)->getPosition();
    tap(kExcavator);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(view->excavator(n)->isVisible(), n == table[d - 1].excavator);
    stepSeconds(7.6);
    const int truck = d <= 4 ? 1 : 2;
    EXPECT_EQ(view->jcbRound(), table[d - 1].round);
    EXPECT_EQ(visibleStones(truck), table[d - 1].stones);
    EXPECT_EQ(view->changePipeFlag(), table[d - 1].pipeFlag);
    const int h = table[d - 1].handAt;
    if (h > 0) {
      EXPECT_EQ(view->hand()->getPosition(), view->excavator(h)->getPosition() + handOffset[h]);
    } else {
      EXPECT_TRUE(parked(view->hand()));  // 0: parked; -1: parked at the tap and left there
    }
    if (d == 4) {
      // Drove right and then back left of where it stood; the hit area stays.
      EXPECT_FLOAT_EQ(view->excavator(1)->getPositionX(), e1.x - 60);
      EXPECT_EQ(view->excavatorHitArea()->getPosition(), Vec2(272, 493));
      EXPECT_TRUE(view->isTruckLeaving());
      EXPECT_EQ(plays(Phase3_JCB::kTruckGo), 1);
    }
  }
  EXPECT_EQ(view->isLastTruck(), 1);
  EXPECT_EQ(view->doneGoalCount(), 1);  // the seventh load
  EXPECT_EQ(pictureOf(view->breakablePipe()), "BrokenWhitePipe.png");
  EXPECT_TRUE(playing(Phase3_JCB::kShowerLoop));
  // Truck 2 leaves after its third load and nobody comes back.
  EXPECT_EQ(view->isTruckLeaving(), 1);
  EXPECT_EQ(plays(Phase3_JCB::kTruckGo), 2);
  stepSeconds(12);
  EXPECT_EQ(view->truckBody(2)->getPosition(), Vec2(1200, 940));
  EXPECT_EQ(view->truckBody(1)->getPosition(), Vec2(1200, 940));
  // Only the burst's dig (the seventh) had a praise line, and only while the shower looped.
  int praise = 0;
  for (const char* l : Phase3_JCB::randomLines()) praise += plays(l);
  EXPECT_LE(praise, 1);
  // No eighth dig: the truck was armed again after the seventh load, but the count stays.
  ASSERT_EQ(view->isTruckSetToFill(), 1);
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 7);
  EXPECT_FALSE(view->isJCBBusy());
}

TEST_F(JcbTest, TruckTapSendsALoadedTruckOffAndCallsTheOtherWithAFreshCount) {
  start();
  waitArmed();
  // An empty truck ignores the tap and stays armed.
  tap(kTruck);
  EXPECT_EQ(view->isTruckSetToFill(), 1);
  EXPECT_EQ(view->isTruckTapped(), 0);
  dig();
  ASSERT_EQ(view->jcbRound(), 1);
  sim().clearHistory();
  tap(kTruck);
  EXPECT_EQ(view->isTruckTapped(), 1);
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  EXPECT_TRUE(parked(view->hand()));
  EXPECT_EQ(plays(Phase3_JCB::kClick), 1);
  step();
  EXPECT_EQ(view->isTruckLeaving(), 1);
  EXPECT_EQ(plays(Phase3_JCB::kTruckGo), 1);
  EXPECT_FALSE(playing(Phase3_JCB::kTruckIdleLoop));
  // A second tap before the next truck parks sends nothing more.
  tap(kTruck);
  EXPECT_EQ(plays(Phase3_JCB::kClick), 1);
  stepSeconds(4.8);
  EXPECT_EQ(view->currentTruck(), 1);
  stepSeconds(0.2);
  EXPECT_EQ(view->currentTruck(), 2);
  EXPECT_EQ(view->jcbRound(), 0);
  EXPECT_EQ(view->jcbTypeCounter(), 1);  // the load given stays counted
  stepSeconds(6.6);
  EXPECT_EQ(view->truckBody(2)->getPosition(), Vec2(600, 555));
  // Every stone of both trucks was hidden on arrival.
  EXPECT_EQ(visibleStones(1), 0);
  EXPECT_EQ(visibleStones(2), 0);
  stepSeconds(1.1);
  EXPECT_EQ(view->isTruckTapped(), 0);
  EXPECT_EQ(view->isTruckLeaving(), 0);
}

// --- pipe, toys and the repair popup --------------------------------------------------------------

TEST_F(JcbTest, PipeStagesEndInABurstWithRingWaterShowerAndTwoVoices) {
  start();
  const char* pictures[] = {"pipe2.png", "pipe3.png", "BrokenWhitePipe.png"};
  for (int i = 0; i < 3; ++i) {
    view->ChangeBreakablePipe();
    EXPECT_EQ(pictureOf(view->breakablePipe()), pictures[i]);
    EXPECT_TRUE(view->breakablePipe()->isVisible());
  }
  EXPECT_EQ(view->changePipeFlag(), 2);
  EXPECT_EQ(view->isPipeSoundOn(), 1);
  EXPECT_TRUE(sim().isEffectPlaying(view->pipeSoundId()));
  EXPECT_TRUE(view->ring()->isVisible());
  EXPECT_EQ(view->ring()->getPosition(), view->breakablePipe()->getPosition());
  ASSERT_NE(view->burstWater(), nullptr);
  EXPECT_EQ(view->burstWater()->getParent(), view->breakablePipe());
  // Called again, it changes nothing: one shower, one spray.
  view->ChangeBreakablePipe();
  EXPECT_EQ(plays(Phase3_JCB::kShowerLoop), 1);
  stepSeconds(0.6);
  EXPECT_EQ(plays("aw what happen here the ater is gushig out let's stop it .mp3"), 1);
  stepSeconds(4.0);
  EXPECT_EQ(plays("let's fix the problem with the tools .mp3"), 1);
}

TEST_F(JcbTest, TapOnTheWholePipeOnlyParksTheRing) {
  start();
  view->ChangeBreakablePipe();  // cracked, shown
  tap(kPipe);
  EXPECT_EQ(view->changePipeFlag(), 1);
  EXPECT_TRUE(parked(view->ring()));
  stepSeconds(0.5);
  EXPECT_EQ(view->popupLayer(), nullptr);
}

TEST_F(JcbTest, BurstPipeTapOpensThePopupOnceAfterADelay) {
  start();
  burstPipe();
  tap(kPipe);
  EXPECT_EQ(view->changePipeFlag(), 100);
  EXPECT_EQ(view->isPipeSoundOn(), 0);
  EXPECT_FALSE(playing(Phase3_JCB::kShowerLoop));
  EXPECT_FALSE(view->ring()->isVisible());
  EXPECT_EQ(view->isZoomViewOpen(), 0);
  // During the 0.2 s the taps still reach the scene.
  tap(kToolBox);
  EXPECT_EQ(plays(Phase3_JCB::kTap), 1);
  tap(kPipe);  // the second tap finds the flag at 100
  stepSeconds(0.2);
  ASSERT_NE(view->popupLayer(), nullptr);
  EXPECT_EQ(view->isZoomViewOpen(), 1);
  EXPECT_EQ(view->popupLayer()->getLocalZOrder(), 1000);
  EXPECT_FALSE(view->settingPanel()->getMenu()->isEnabled());
  EXPECT_LT(view->popupLayer()->getScaleX(), 1.0f);
  stepSeconds(0.3);
  EXPECT_FLOAT_EQ(view->popupLayer()->getScaleX(), 1.0f);
  EXPECT_EQ(view->popupBackground()->getTag(), 1);
  EXPECT_EQ(view->popupPanel()->getTag(), 2);
  EXPECT_EQ(view->hole()->getTag(), 3);
  std::size_t popups = 0;
  for (Node* n : view->getChildren())
    if (n->getLocalZOrder() == 1000) ++popups;
  EXPECT_EQ(popups, 1u);
  // Behind the open popup the scene takes no taps.
  tap(kRedPipe);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 0);
  EXPECT_EQ(view->isRedPipeBusy(), 0);
}

TEST_F(JcbTest, PartsFitOnlyTheirOwnHoleWhileTheFingerMoves) {
  start();
  burstPipe();
  openPopup();
  const Vec2 slot1 = Phase3_JCB::partSlots()[0];
  const Vec2 hole2 = Phase3_JCB::holeDummyPoints()[1];

  // Over another part's hole: no fit; dropped, it goes back to its slot and pulses again.
  touchDown(0, slot1);
  EXPECT_EQ(view->selectedPart(), 1);
  EXPECT_EQ(view->partIcon(1)->getLocalZOrder(), 1005);
  EXPECT_EQ(view->partIcon(1)->getNumberOfRunningActions(), 0u);
  touchMove(0, hole2 - Vec2(0, 100));
  EXPECT_EQ(view->partIcon(1)->getPosition(), hole2);
  EXPECT_EQ(view->placedPartCount(), 0);
  touchUp(0, hole2 - Vec2(0, 100));
  EXPECT_EQ(view->selectedPart(), 0);
  EXPECT_EQ(view->partIcon(1)->getPosition(), slot1);
  EXPECT_EQ(view->dragDummy(1)->getPosition(), slot1);
  EXPECT_EQ(view->partIcon(1)->getLocalZOrder(), 1000);
  EXPECT_EQ(view->partIcon(1)->getNumberOfRunningActions(), 1u);

  // Its own hole: it fits during the move; the lift then only logs.
  clearLog();
  sim().clearHistory();
  fitPart(1);
  EXPECT_EQ(view->placedPartCount(), 1);
  EXPECT_EQ(view->isPartPlaced(1), 1);
  EXPECT_TRUE(view->inHole(1)->isVisible());
  EXPECT_TRUE(parked(view->partIcon(1)));
  EXPECT_TRUE(parked(view->dragDummy(1)));
  EXPECT_EQ(plays("particle.mp3"), 1);
  EXPECT_EQ(plays("object put.mp3"), 1);
  EXPECT_EQ(logCount("POSX*"), 1);
  bool burst = false;
  for (Node* n : view->getChildren())
    if (n->getLocalZOrder() == 5000 && dynamic_cast<ParticleSystem*>(n)) burst = true;
  EXPECT_TRUE(burst);

  // The fitted part's slot is empty now.
  touchDown(0, slot1);
  EXPECT_EQ(view->selectedPart(), 0);
  touchUp(0, slot1);
  EXPECT_EQ(view->placedPartCount(), 1);
}

TEST_F(JcbTest, TheFifthPartClearsThePopupAndCountsTheRepair) {
  start();
  burstPipe();
  openPopup();
  for (int k = 1; k <= 5; ++k) fitPart(k);
  EXPECT_EQ(view->placedPartCount(), 5);
  EXPECT_EQ(sim().musicState().file, Phase3_JCB::kPraise);
  EXPECT_FALSE(sim().musicState().loop);
  stepSeconds(1.45);
  EXPECT_FALSE(parked(view->hole()));
  stepSeconds(0.1);
  EXPECT_TRUE(parked(view->hole()));
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(parked(view->inHole(k)));
  EXPECT_FALSE(parked(view->popupPanel()));
  EXPECT_FALSE(view->burstWater()->isActive());
  EXPECT_EQ(view->isZoomViewOpen(), 1);
  stepSeconds(1.0);
  EXPECT_EQ(view->isZoomViewOpen(), 0);
  EXPECT_EQ(view->doneGoalCount(), 1);
  EXPECT_EQ(view->changePipeFlag(), 100);
  EXPECT_EQ(pictureOf(view->breakablePipe()), "pipe3.png");
  EXPECT_TRUE(view->settingPanel()->getMenu()->isEnabled());
  stepSeconds(0.25);
  EXPECT_FLOAT_EQ(view->popupLayer()->getScaleX(), 0.0f);
  // The scene takes taps again.
  tap(kToolBox);
  EXPECT_GT(view->toolBox()->getNumberOfRunningActions(), 0u);
}

TEST_F(JcbTest, ALostFingerDropsThePartBackToItsSlot) {
  start();
  burstPipe();
  openPopup();
  const Vec2 slot3 = Phase3_JCB::partSlots()[2];
  touchDown(0, slot3);
  touchMove(0, Vec2(100, 100));
  touchCancel(0, Vec2(100, 100));
  EXPECT_EQ(view->selectedPart(), 0);
  EXPECT_EQ(view->partIcon(3)->getPosition(), slot3);
}

TEST_F(JcbTest, RedPipeSpoutsAtMostOncePerOneAndAHalfSeconds) {
  start();
  tap(kRedPipe);
  EXPECT_EQ(view->isRedPipeBusy(), 1);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 1);
  EXPECT_EQ(plays(Phase3_JCB::kClick), 1);
  stepSeconds(0.1);
  EXPECT_EQ(view->redPipeSpoutCount(), 1u);
  tap(kRedPipe);  // swallowed
  EXPECT_EQ(plays("water out on big pipe.mp3"), 1);
  stepSeconds(1.35);
  EXPECT_EQ(view->isRedPipeBusy(), 0);
  tap(kRedPipe);
  stepSeconds(0.1);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 2);
  EXPECT_GE(view->redPipeSpoutCount(), 1u);
  // Spent spouts do not pile up over a long play.
  for (int i = 0; i < 10; ++i) {
    stepSeconds(1.6);
    tap(kRedPipe);
    stepSeconds(0.1);
  }
  EXPECT_LE(view->redPipeSpoutCount(), 3u);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 12);
}

TEST_F(JcbTest, ToolBoxWobblesOnEveryTap) {
  start();
  tap(kToolBox);
  EXPECT_EQ(plays(Phase3_JCB::kTap), 1);
  stepSeconds(0.03);
  EXPECT_LT(view->toolBox()->getRotation(), 0);
  stepSeconds(0.1);
  EXPECT_GT(view->toolBox()->getRotation(), 0);
  tap(kToolBox);  // no latch: a new wobble on top
  EXPECT_EQ(plays(Phase3_JCB::kTap), 2);
  stepSeconds(0.5);
  EXPECT_FLOAT_EQ(view->toolBox()->getRotation(), 0);
  // A tap on no box only logs.
  clearLog();
  tap(kNowhere);
  EXPECT_EQ(logCount("ChangePipeFlag = 0"), 2);
}

// --- completion -------------------------------------------------------------------------------------

TEST_F(JcbTest, RepairFirstThenSeventhLoadRunsTheFinaleAndReturnsToTheMap) {
  start();
  for (int d = 1; d <= 6; ++d) dig();
  stepSeconds(1);  // the burst is 3 s after dig 6
  ASSERT_EQ(view->isPipeSoundOn(), 1);
  repair();
  EXPECT_EQ(view->doneGoalCount(), 1);
  waitArmed();
  tap(kExcavator);
  stepSeconds(6.6);  // the seventh soil lands
  EXPECT_EQ(view->doneGoalCount(), 1);
  stepSeconds(1.0);
  EXPECT_EQ(view->doneGoalCount(), 100);  // counted, and the check marked the finale
  EXPECT_EQ(view->jcbTypeCounter(), 7);
  sim().clearHistory();
  stepSeconds(0.55);
  EXPECT_EQ(view->jcbTypeCounter(), 100);
  EXPECT_EQ(plays("phase_8_particle.mp3"), 1);
  EXPECT_EQ(sim().musicState().file, Phase3_JCB::kPraise);
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(view->fallingStones(n)->isActive());
  EXPECT_FALSE(view->dust()->isActive());
  // Touch stays on until the return; a tap on the excavator then digs nothing.
  EXPECT_TRUE(view->isTouchEnabled());
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 100);
  stepSeconds(1.9);
  ASSERT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(runningLayer()), nullptr);
  EXPECT_TRUE(sim().playingEffects().empty());
  EXPECT_EQ(Level_No, 4);
}

TEST_F(JcbTest, SeventhLoadFirstThenRepairStartsTheFinaleHalfASecondAfterThePopupCloses) {
  start();
  for (int d = 1; d <= 7; ++d) dig();
  EXPECT_EQ(view->doneGoalCount(), 1);
  stepSeconds(7);  // the last truck is gone
  openPopup();
  for (int k = 1; k <= 5; ++k) fitPart(k);
  stepSeconds(2.55);
  EXPECT_EQ(view->doneGoalCount(), 100);
  EXPECT_EQ(view->jcbTypeCounter(), 7);
  // The truck at the site is already gone: it is not sent again.
  EXPECT_EQ(plays(Phase3_JCB::kTruckGo), 2);
  stepSeconds(0.5);
  EXPECT_EQ(view->jcbTypeCounter(), 100);
  // No truck comes back once the finale began.
  view->MoveBack_Truck1();
  EXPECT_EQ(view->currentTruck(), 2);
  stepSeconds(2.05);
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(runningLayer()), nullptr);
}

// --- exits ------------------------------------------------------------------------------------------

TEST_F(JcbTest, BackKeyLeavesForTheMapAtAnyTimeEvenWithThePopupOpen) {
  for (bool popup : {false, true}) {
    SCOPED_TRACE(popup);
    start();
    if (popup) {
      burstPipe();
      openPopup();
    }
    pressBack();
    step();
    ASSERT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(runningLayer()), nullptr);
    EXPECT_TRUE(sim().playingEffects().empty());
  }
}

TEST_F(JcbTest, ReplayStartsAFreshActivityButNotWhileThePopupIsOpen) {
  start();
  burstPipe();
  openPopup();
  tap(Vec2(70, 710));
  EXPECT_EQ(runningLayer(), view);
  EXPECT_EQ(view->isReplayPressed(), 0);

  // A fresh scene where the popup is closed.
  pressBack();
  step();
  start();
  Phase3_JCB* old = view;
  stepSeconds(3);
  tap(Vec2(70, 710));
  auto* fresh = dynamic_cast<Phase3_JCB*>(runningLayer());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->jcbTypeCounter(), 0);
  // The click was played after the effects were stopped, so it is heard in the new scene.
  EXPECT_TRUE(playing(Phase3_JCB::kClick));
  EXPECT_FALSE(playing(Phase3_JCB::kTruckIdleLoop));
}

TEST_F(JcbTest, PanelMapItemStopsOnlyTheKeptLoops) {
  start();
  burstPipe();
  ASSERT_TRUE(playing(Phase3_JCB::kShowerLoop));
  ASSERT_TRUE(playing(Phase3_JCB::kReverseLoop));
  tap(Vec2(959, 700));  // the settings button
  stepSeconds(1.1);
  stepSeconds(0.9);  // the first voice starts at 2 s
  ASSERT_TRUE(playing("time to collect he sand.mp3"));
  tap(worldCentre(view->settingPanel()->getMapItem()));
  step();
  ASSERT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(runningLayer()), nullptr);
  EXPECT_FALSE(playing(Phase3_JCB::kShowerLoop));
  EXPECT_FALSE(playing(Phase3_JCB::kReverseLoop));
  EXPECT_TRUE(playing(Phase3_JCB::kIdleLoop));  // its id was never kept
  EXPECT_TRUE(playing("time to collect he sand.mp3"));
}

}  // namespace
