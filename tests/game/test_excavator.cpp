// The excavator activity: the build, the dig cycle and the truck shuttle, the pipe and its repair
// popup, completion in both orders, and the four ways out. The points, files and times are the
// activity's own, written out here; nothing is read back from the class's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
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
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

constexpr const char* kClick = "Other button.mp3";
constexpr const char* kTap = "tap button.mp3";
constexpr const char* kDrone = "jcb Excavator idle.mp3";
constexpr const char* kReverse = "truck come revers.mp3";
constexpr const char* kTruckIdle = "truck idle.mp3";
constexpr const char* kTruckGo = "truck go.mp3";
constexpr const char* kShower = "pipe break shower.mp3";
constexpr const char* kPraise = "you did a good job .mp3";
constexpr const char* kGushing = "aw what happen here the ater is gushig out let's stop it .mp3";
constexpr const char* kFixIt = "let's fix the problem with the tools .mp3";
constexpr const char* kFinaleBurst = "phase_8_particle.mp3";
// The dig's praise line by arc4random() modulo 6.
constexpr const char* kRandomLines[6] = {"you are so smart .mp3", "yes you going good .mp3",
                                         "very good.mp3",         "oh good .mp3",
                                         "be craeful while doing that .mp3", "be craeful while doing that .mp3"};

// 1024 x 768: design points are window points.
constexpr Vec2 kExcavator{272, 493};
constexpr Vec2 kTruck{669, 583};
constexpr Vec2 kRedPipe{724, 266};
constexpr Vec2 kToolBox{855, 217};
constexpr Vec2 kPipe{340, 125};
constexpr Vec2 kNowhere{980, 400};
constexpr Vec2 kReplay{70, 710};
constexpr Vec2 kParked{600, 555};
constexpr Vec2 kAway{1200, 940};
// The repair parts' slots and the boxes of their holes.
constexpr Vec2 kSlots[5] = {{212, 220}, {362, 220}, {512, 220}, {662, 220}, {812, 220}};
constexpr Vec2 kHoles[5] = {{666, 469}, {617, 481}, {561, 493}, {489, 498}, {411, 461}};

using Sim = SimulatedAudioEngine;

struct JcbTest : GameFixture {
  Phase3_JCB* view = nullptr;

  void start() {
    seedRandom(3);
    Scene* scene = Phase3_JCB::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<Phase3_JCB*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    markNow();  // the creation
    step(1);
  }

  // A sound started in the frame that ends t seconds after the mark, give or take a frame.
  void expectStartAt(const std::string& file, double t, int n = 1) {
    EXPECT_NEAR(startOf(file, n) - mark(), t, 1.5 * kFrame) << file;
  }
  // A tap whose down frame is marked.
  void markedTap(Vec2 p) {
    markNow();
    touchDown(0, p);
    touchUp(0, p);
  }

  // Every frame while set: the truck is armed only when the truck at the site has stood parked for
  // 2.5 s (1 s of idling and 1.5 s more).
  bool watchArming = false;
  void afterFrame() override {
    GameFixture::afterFrame();
    if (!watchArming || armingFault_) return;
    const bool atSite = view->truckBody(view->currentTruck())->getPosition() == kParked;
    if (!atSite) parkedSince_ = -1;
    else if (parkedSince_ < 0) parkedSince_ = sim().now();
    if (view->isTruckSetToFill() != 1) return;
    if (!atSite || sim().now() - parkedSince_ < 2.5 - 1.5 * kFrame) {
      armingFault_ = true;
      ADD_FAILURE() << "armed at " << sim().now() << " s, truck " << view->currentTruck()
                    << (atSite ? " parked since " + std::to_string(parkedSince_) : std::string(" away"));
    }
  }

  int visibleStones(int truck) const {
    int n = 0;
    for (int i = 0; i < 12; ++i)
      if (view->stone(truck, i)->isVisible()) ++n;
    return n;
  }
  bool parked(const Node* n) const { return n->getPositionX() >= 5000; }
  Layer* runningLayer() const {
    return static_cast<Layer*>(Director::getInstance()->getRunningScene()->getChildren().front());
  }
  bool mapIsRunning() const { return dynamic_cast<Zozera_Rurovad_Ede*>(runningLayer()) != nullptr; }
  int praisePlays() const {
    int n = 0;
    for (const std::string& l : std::set<std::string>(std::begin(kRandomLines), std::end(kRandomLines)))
      n += plays(l);
    return n;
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
    markedTap(kExcavator);
    ASSERT_EQ(view->jcbTypeCounter(), before + 1);
    stepTo(7.6);
  }
  // Burst pipe tapped, popup open and grown.
  void openPopup() {
    tap(kPipe);
    stepSeconds(0.6);
    ASSERT_EQ(view->isZoomViewOpen(), 1);
  }
  // Drags part k from its slot onto its own hole (the part rides 100 points above the finger).
  void fitPart(int k) {
    const Vec2 slot = kSlots[k - 1], hole = kHoles[k - 1];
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
  // Particle systems of the layer at z (the red pipe's spouts are at 50).
  int particlesAt(int z) const {
    int n = 0;
    for (Node* c : view->getChildren())
      if (c->getLocalZOrder() == z && dynamic_cast<ParticleSystem*>(c)) ++n;
    return n;
  }

  Sim& sim() const { return const_cast<JcbTest*>(this)->audio(); }

 private:
  double parkedSince_ = -1;
  bool armingFault_ = false;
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
  EXPECT_EQ(view->excavator(1)->getPosition(), Vec2(272, 93));
  EXPECT_EQ(view->excavator(2)->getPosition(), Vec2(311, 126));
  EXPECT_EQ(view->excavator(3)->getPosition(), Vec2(310, 115));
  EXPECT_FLOAT_EQ(view->excavator(1)->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(view->excavator(1)->getTimeScale(), 0.2f);
  EXPECT_EQ(view->excavatorHitArea()->getPosition(), Vec2(272, 493));
  EXPECT_FALSE(view->excavatorHitArea()->isVisible());
  EXPECT_EQ(view->truckHitArea()->getPosition(), Vec2(669, 583));
  EXPECT_FALSE(view->breakablePipe()->isVisible());
  EXPECT_EQ(pictureOf(view->breakablePipe()), "pipe1.png");
  EXPECT_EQ(view->breakablePipe()->getPosition(), Vec2(340, 125));
  EXPECT_EQ(view->redPipe()->getPosition(), Vec2(724, 266));
  EXPECT_EQ(view->toolBox()->getPosition(), Vec2(855, 217));
  EXPECT_TRUE(parked(view->ring()));
  EXPECT_EQ(view->woodenBox(), nullptr);

  // Drawing order.
  EXPECT_EQ(view->upperBackground()->getLocalZOrder(), 7);
  EXPECT_EQ(view->sandPatch(1)->getLocalZOrder(), 6);
  EXPECT_EQ(view->toolBox()->getLocalZOrder(), 8);
  EXPECT_EQ(view->redPipe()->getLocalZOrder(), 5);
  EXPECT_EQ(view->breakablePipe()->getLocalZOrder(), 20);
  EXPECT_EQ(view->ring()->getLocalZOrder(), 100);
  EXPECT_EQ(view->excavator(1)->getLocalZOrder(), 30);
  EXPECT_EQ(view->excavatorHitArea()->getLocalZOrder(), 40);
  EXPECT_EQ(view->truckBody(1)->getLocalZOrder(), 0);
  EXPECT_EQ(view->fallingStones(1)->getLocalZOrder(), -1);
  EXPECT_FALSE(view->fallingStones(1)->isActive());

  const Vec2 patches[6] = {{418, 161}, {418, 161}, {418, 161}, {278, 161}, {418, 161}, {418, 161}};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FALSE(view->sandPatch(k)->isVisible()) << k;
    EXPECT_EQ(view->sandPatch(k)->getPosition(), patches[k - 1]) << k;
  }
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
  EXPECT_TRUE(playing(kDrone));
  // The hand comes a frame later, parked and blinking.
  ASSERT_NE(view->hand(), nullptr);
  EXPECT_TRUE(parked(view->hand()));
}

TEST_F(JcbTest, WithTheMusicOffTheIdleLoopStaysSilent) {
  music = 0;
  start();
  EXPECT_EQ(plays(kDrone), 0);
  EXPECT_TRUE(playing(kReverse));  // every other effect plays as usual
}

TEST_F(JcbTest, TallPhoneWindowTakesItsPicturesAndShiftsThePipeAndToolBox) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  const float fx = 1136.0f / 1024, fy = 640.0f / 768;
  EXPECT_EQ(pictureOf(view->background()), "Phase3_background_iphone5.png");
  EXPECT_EQ(pictureOf(view->sandGround()), "Phase3_sandIphone5.png");
  EXPECT_EQ(pictureOf(view->upperBackground()), "Phase3_backgroundup_iphone5.png");
  ASSERT_NE(view->woodenBox(), nullptr);
  EXPECT_EQ(pictureOf(view->woodenBox()), "WoodenBox.png");
  EXPECT_NEAR(view->woodenBox()->getPositionX(), 950 * fx, 0.01f);
  EXPECT_NEAR(view->woodenBox()->getPositionY(), 494 * fy, 0.01f);
  // Drawn in the 568 x 320 frame scaled to the window.
  const Rect box = view->background()->getBoundingBox();
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  EXPECT_NEAR(view->upperBackground()->getPositionY(), 364 * fy, 0.01f);
  EXPECT_NEAR(view->sandPatch(1)->getPositionX(), 420 * fx, 0.01f);
  EXPECT_NEAR(view->sandPatch(4)->getPositionX(), 280 * fx, 0.01f);
  // 44 raw points in the tall-phone frame: 88 window points here.
  EXPECT_FLOAT_EQ(view->redPipe()->getPositionX(), 724 * fx - 88);
  EXPECT_FLOAT_EQ(view->toolBox()->getPositionX(), 855 * fx - 88);
  EXPECT_FLOAT_EQ(view->redPipe()->getPositionY(), 266 * fy);
}

TEST_F(JcbTest, IntroVoicesComeAt2_4And6Seconds) {
  start();
  stepSeconds(6.2);
  expectStartAt("time to collect he sand.mp3", 2);
  expectStartAt("let's dig out some sand .mp3", 4);
  expectStartAt("tap on the JCB.mp3", 6);
}

// --- trucks and the dig cycle ---------------------------------------------------------------------

TEST_F(JcbTest, TruckOneReversesInParksAndIsArmedAfterNineSeconds) {
  start();
  EXPECT_TRUE(playing(kReverse));
  EXPECT_EQ(plays(kReverse), 1);  // truck 1 has no extra announcement
  // Reversing turns the tyres backwards: frame 4 first.
  EXPECT_EQ(pictureOf(view->rearTyre(1)), "TruckJcbTyreAnim_back4.png");
  EXPECT_EQ(pictureOf(view->frontTyre(1)), "TruckJcbTyreAnim_Front4.png");
  // Taps before the truck is armed dig nothing.
  stepSeconds(3);
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 0);
  EXPECT_TRUE(logContains("IsTruckSetToFill = 0 "));
  expectAt(6.5, [&] { return view->truckBody(1)->getPosition() == kParked; }, "truck 1 parked");
  EXPECT_EQ(view->truckShadow(1)->getPosition(), kParked);
  // The stones of both trucks were placed anew, hidden, at the arrival offsets from the body's centre.
  const Vec2 arrival[12] = {{0, 15},  {60, 10},   {40, -15},  {60, -15},  {-40, 5},   {-30, -15},
                            {50, -5}, {-50, -15}, {-50, -5},  {-70, -20}, {-100, -10}, {0, 0}};
  for (int t = 1; t <= 2; ++t) {
    const Size body = view->truckBody(t)->getContentSize();
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(view->stone(t, i)->getPosition(), Vec2(body.width / 2, body.height / 2) + arrival[i]) << t << " " << i;
      EXPECT_FALSE(view->stone(t, i)->isVisible());
    }
  }
  EXPECT_FALSE(playing(kReverse));
  EXPECT_TRUE(playing(kTruckIdle));
  // The hand points at excavator 2 once the truck parks.
  EXPECT_EQ(view->hand()->getPosition(), Vec2(311, 126) + Vec2(-100, 370));
  expectAt(9.0, [&] { return view->isTruckSetToFill() == 1; }, "truck 1 armed");
}

TEST_F(JcbTest, OneDigRunsItsTimelineAndShowsRowOneOfTheStones) {
  start();
  waitArmed();
  markedTap(kExcavator);
  EXPECT_TRUE(view->isJCBBusy());
  EXPECT_EQ(view->jcbTypeCounter(), 1);
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  EXPECT_TRUE(parked(view->hand()));
  EXPECT_EQ(plays(kClick), 1);
  EXPECT_TRUE(logContains("JCBTypeCounter = 1"));
  ASSERT_NE(view->excavator(2)->getCurrent(0), nullptr);  // animation started on the next frame

  // A second tap while it digs does nothing.
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 1);

  expectAt(1.0, [&] { return plays("jcb pick soil.mp3") == 1; }, "the pick sound");
  expectAt(1.5, [&] { return view->sandPatch(1)->isVisible(); }, "sand patch 1");
  // The start routine runs a frame after the tap; the soil lands 6.5 s after it.
  expectAt(6.5 + kFrame, [&] { return !view->isJCBBusy(); }, "the landing");
  EXPECT_EQ(plays("jcb put soil in truck.mp3"), 1);
  EXPECT_TRUE(view->fallingStones(2)->isActive());
  EXPECT_EQ(view->jcbRound(), 0);
  stepTo(7.1);
  ASSERT_NE(view->dust(), nullptr);
  EXPECT_EQ(view->dust()->getPosition(), Vec2(640, 570));
  // Counted and shown in one frame, the count first: row 1, not row 0.
  expectAt(7.5 + kFrame, [&] { return view->jcbRound() == 1; }, "the count");
  EXPECT_EQ(visibleStones(1), 3);
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(view->stone(1, i)->isVisible());
  EXPECT_EQ(plays("particle.mp3"), 1);
  EXPECT_EQ(view->excavator(2)->getCurrent(0), nullptr);  // cleared at 7 s
  expectAt(8.5 + kFrame, [&] { return view->isTruckSetToFill() == 1; }, "armed again");
}

TEST_F(JcbTest, ANormalGameFillsTwoTrucksAndCracksThePipe) {
  start();
  watchArming = true;
  struct Expect {
    int excavator, round, stones;
    const char* pipe;  // the breakable pipe's picture 3 s after the tap, or null where it stays
    int handAt;        // where the hand went when the load was counted: 0 parked, n excavator n, -1 stays
    double stop;       // when the dig animation's track is cleared, from the tap
  };
  // After each dig's load: the digging excavator, the count of the truck at the site, its visible
  // stones. The pipe changes 3 s after digs 3, 5 and 6.
  const Expect table[7] = {{2, 1, 3, nullptr, 2, 7.0},  {2, 2, 6, nullptr, 2, 7.0},
                           {1, 3, 9, "pipe2.png", 1, 6.5}, {1, 0, 9, nullptr, 0, 6.5},
                           {3, 1, 3, "pipe3.png", 3, 7.0}, {3, 2, 6, "BrokenWhitePipe.png", 3, 7.0},
                           {3, 0, 9, nullptr, -1, 7.0}};
  const Vec2 handOffset[4] = {{}, {-40, 400}, {-100, 370}, {-120, 400}};
  for (int d = 1; d <= 7; ++d) {
    SCOPED_TRACE(d);
    const Expect& e = table[d - 1];
    waitArmed();
    if (d == 5) {
      // Truck 1 left after its fourth load; truck 2 announces itself once more than truck 1.
      EXPECT_EQ(view->currentTruck(), 2);
      EXPECT_EQ(plays(kReverse), 3);
    }
    const Vec2 e1 = view->excavator(1)->getPosition();
    const std::string pipeBefore = pictureOf(view->breakablePipe());
    markedTap(kExcavator);
    // The seventh load's burst arms the leaving truck again; the next tap then digs nothing (below).
    if (d == 7) watchArming = false;
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(view->excavator(n)->isVisible(), n == e.excavator);
    if (d == 4) {
      // Out 120 points in the first 3 s, then back to 60 left of the start.
      stepTo(3.0 - kFrame);
      EXPECT_NEAR(view->excavator(1)->getPositionX(), e1.x + 120, 2);
    }
    if (e.pipe) {
      expectAt(3.0, [&] { return pictureOf(view->breakablePipe()) == e.pipe; }, e.pipe);
    } else {
      stepTo(3.1);
      EXPECT_EQ(pictureOf(view->breakablePipe()), pipeBefore);
    }
    expectAt(e.stop, [&] { return view->excavator(e.excavator)->getCurrent(0) == nullptr; }, "the track cleared");
    stepTo(7.6);
    const int truck = d <= 4 ? 1 : 2;
    EXPECT_EQ(view->jcbRound(), e.round);
    EXPECT_EQ(visibleStones(truck), e.stones);
    if (e.handAt > 0) {
      EXPECT_EQ(view->hand()->getPosition(), view->excavator(e.handAt)->getPosition() + handOffset[e.handAt]);
    } else {
      EXPECT_TRUE(parked(view->hand()));  // 0: parked; -1: parked at the tap and left there
    }
    if (d == 4) {
      // Drove right and then back left of where it stood; the hit area stays.
      EXPECT_FLOAT_EQ(view->excavator(1)->getPositionX(), e1.x - 60);
      EXPECT_EQ(view->excavatorHitArea()->getPosition(), Vec2(272, 493));
      EXPECT_TRUE(view->isTruckLeaving());
      EXPECT_EQ(plays(kTruckGo), 1);
    }
  }
  // Truck 2 (its announcement, the second reverse sound) was called 5.1 s after truck 1 was sent off.
  EXPECT_NEAR(startOf(kReverse, 2) - startOf(kTruckGo, 1), 5.1, 1.5 * kFrame);
  EXPECT_EQ(view->isLastTruck(), 1);
  EXPECT_EQ(view->doneGoalCount(), 1);  // the seventh load
  EXPECT_TRUE(playing(kShower));
  // Truck 2 leaves after its third load and nobody comes back.
  EXPECT_EQ(view->isTruckLeaving(), 1);
  EXPECT_EQ(plays(kTruckGo), 2);
  stepSeconds(12);
  EXPECT_EQ(view->truckBody(2)->getPosition(), kAway);
  EXPECT_EQ(view->truckBody(1)->getPosition(), kAway);
  // Only the seventh dig came while the shower looped: its praise line, 4 s after the tap.
  EXPECT_EQ(praisePlays(), 1);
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
  markedTap(kTruck);
  EXPECT_EQ(view->isTruckTapped(), 1);
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  EXPECT_TRUE(parked(view->hand()));
  EXPECT_EQ(plays(kClick), 1);
  step();
  EXPECT_EQ(view->isTruckLeaving(), 1);
  EXPECT_EQ(plays(kTruckGo), 1);
  EXPECT_FALSE(playing(kTruckIdle));
  // A second tap before the next truck parks sends nothing more.
  tap(kTruck);
  EXPECT_EQ(plays(kClick), 1);
  // The load's burst still arms the leaving truck 1 s after it (8.5 s after the dig's tap, so 0.9 s
  // after this one); truck 2 clears that when it starts to reverse in, 5 s after the tap.
  stepTo(1.0);
  EXPECT_EQ(view->isTruckSetToFill(), 1);
  // Truck 1 waits 1.5 s, then drives off in 5 s.
  stepTo(1.5);
  EXPECT_EQ(view->truckBody(1)->getPosition(), kParked);
  expectAt(5.0, [&] { return view->currentTruck() == 2; }, "truck 2 called");
  expectAt(6.5 + kFrame, [&] { return view->truckBody(1)->getPosition() == kAway; }, "truck 1 gone");
  EXPECT_EQ(view->isTruckSetToFill(), 0);
  EXPECT_EQ(view->jcbRound(), 0);
  EXPECT_EQ(view->jcbTypeCounter(), 1);  // the load given stays counted
  expectAt(11.5, [&] { return view->truckBody(2)->getPosition() == kParked; }, "truck 2 parked");
  // Every stone of both trucks was hidden on arrival.
  EXPECT_EQ(visibleStones(1), 0);
  EXPECT_EQ(visibleStones(2), 0);
  stepTo(12.6);
  EXPECT_EQ(view->isTruckTapped(), 0);
  EXPECT_EQ(view->isTruckLeaving(), 0);
  expectAt(14.0, [&] { return view->isTruckSetToFill() == 1; }, "truck 2 armed");
}

TEST_F(JcbTest, InTheLastTruckModeATruckTapStillCallsTheOtherTruck) {
  start();
  for (int d = 1; d <= 6; ++d) dig();
  waitArmed();
  markedTap(kExcavator);
  ASSERT_EQ(view->jcbTypeCounter(), 7);
  step();
  ASSERT_EQ(view->isLastTruck(), 1);
  // The soil has landed (6.5 s), the load is not counted yet (7.5 s): truck 2 holds two loads.
  stepTo(7.0);
  ASSERT_FALSE(view->isJCBBusy());
  ASSERT_EQ(view->jcbRound(), 2);
  markedTap(kTruck);
  EXPECT_EQ(view->isTruckTapped(), 1);
  expectAt(5.0, [&] { return view->currentTruck() == 1; }, "truck 1 called back");
  expectAt(11.5, [&] { return view->truckBody(1)->getPosition() == kParked; }, "truck 1 parked");
}

// The dig's praise line comes 4 s after the tap, only while the shower loops, and never on dig 2.
TEST_F(JcbTest, PraiseLineComesOnlyWhileTheShowerLoopsAndNeverOnDigTwo) {
  start();
  burstPipe();
  ASSERT_TRUE(playing(kShower));
  const int expected[3] = {1, 0, 1};
  for (int d = 1; d <= 3; ++d) {
    SCOPED_TRACE(d);
    waitArmed();
    const int before = praisePlays();
    markedTap(kExcavator);
    if (expected[d - 1]) {
      expectAt(4.0, [&] { return praisePlays() == before + 1; }, "the praise line");
    } else {
      stepTo(4.1);
      EXPECT_EQ(praisePlays(), before);
    }
    stepTo(7.6);
  }
  EXPECT_EQ(praisePlays(), 2);
}

// A seed whose first draw leaves v modulo m.
uint64_t seedDrawing(unsigned v, unsigned m) {
  for (uint64_t seed = 0;; ++seed) {
    seedRandom(seed);
    if (engine::arc4random() % m == v) return seed;
  }
}

TEST_F(JcbTest, VoiceLinesFollowTheDraw) {
  start();
  for (unsigned v = 0; v < 6; ++v) {
    SCOPED_TRACE(v);
    seedRandom(seedDrawing(v, 6));
    view->RandomSound();
    EXPECT_EQ(sim().history().back().file, kRandomLines[v]);
  }
  // "Need to put them in the truck" only when the draw leaves 1 modulo 3.
  for (unsigned v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    const int before = plays("need to put them in the truck .mp3");
    seedRandom(seedDrawing(v, 3));
    view->NeedToPutThemInTruck();
    EXPECT_EQ(plays("need to put them in the truck .mp3") - before, v == 1 ? 1 : 0);
  }
}

// --- pipe, toys and the repair popup --------------------------------------------------------------

TEST_F(JcbTest, PipeStagesEndInABurstWithRingWaterShowerAndTwoVoices) {
  start();
  const char* pictures[] = {"pipe2.png", "pipe3.png", "BrokenWhitePipe.png"};
  for (int i = 0; i < 3; ++i) {
    markNow();
    view->ChangeBreakablePipe();
    EXPECT_EQ(pictureOf(view->breakablePipe()), pictures[i]);
    EXPECT_TRUE(view->breakablePipe()->isVisible());
  }
  EXPECT_EQ(view->changePipeFlag(), 2);
  EXPECT_EQ(view->isPipeSoundOn(), 1);
  EXPECT_TRUE(sim().isEffectPlaying(view->pipeSoundId()));
  EXPECT_TRUE(view->ring()->isVisible());
  EXPECT_EQ(view->ring()->getPosition(), Vec2(340, 125));
  ASSERT_NE(view->burstWater(), nullptr);
  EXPECT_EQ(view->burstWater()->getParent(), view->breakablePipe());
  EXPECT_EQ(view->burstWater()->getLocalZOrder(), 50);
  // Called again, it changes nothing: one shower, one spray.
  view->ChangeBreakablePipe();
  EXPECT_EQ(plays(kShower), 1);
  stepTo(4.6);
  EXPECT_EQ(plays(kGushing), 1);
  EXPECT_EQ(plays(kFixIt), 1);
  expectStartAt(kGushing, 0.5);
  expectStartAt(kFixIt, 4.5);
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
  markedTap(kPipe);
  EXPECT_EQ(view->changePipeFlag(), 100);
  EXPECT_EQ(view->isPipeSoundOn(), 0);
  EXPECT_FALSE(playing(kShower));
  EXPECT_FALSE(view->ring()->isVisible());
  // During the 0.2 s the taps still reach the scene.
  tap(kToolBox);
  EXPECT_EQ(plays(kTap), 1);
  tap(kPipe);  // the second tap finds the flag at 100
  expectAt(0.2, [&] { return view->isZoomViewOpen() == 1; }, "the popup");
  ASSERT_NE(view->popupLayer(), nullptr);
  EXPECT_EQ(view->popupLayer()->getLocalZOrder(), 1000);
  EXPECT_FALSE(view->settingPanel()->getMenu()->isEnabled());
  EXPECT_LT(view->popupLayer()->getScaleX(), 1.0f);
  stepTo(0.55);
  EXPECT_FLOAT_EQ(view->popupLayer()->getScaleX(), 1.0f);
  EXPECT_EQ(view->popupBackground()->getTag(), 1);
  EXPECT_EQ(view->popupPanel()->getTag(), 2);
  EXPECT_EQ(view->hole()->getTag(), 3);
  EXPECT_EQ(pictureOf(view->popupBackground()), "Complete_PopupBg.png");
  EXPECT_EQ(pictureOf(view->popupPanel()), "Panel.png");
  EXPECT_EQ(pictureOf(view->hole()), "Hole.png");
  EXPECT_EQ(view->hole()->getPosition(), Vec2(512, 484));
  const Vec2 inHole[5] = {{666, 469}, {617, 481}, {564, 493}, {493, 497}, {411, 461}};
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pictureOf(view->partIcon(k)), "Parts_Icon" + std::to_string(k) + ".png");
    EXPECT_EQ(view->partIcon(k)->getPosition(), kSlots[k - 1]);
    EXPECT_EQ(pictureOf(view->inHole(k)), "Parts_In Hole" + std::to_string(k) + ".png");
    EXPECT_EQ(view->inHole(k)->getPosition(), inHole[k - 1]);
    EXPECT_FALSE(view->inHole(k)->isVisible());
    EXPECT_EQ(view->holeDummy(k)->getPosition(), kHoles[k - 1]);
    EXPECT_EQ(view->dragDummy(k)->getPosition(), kSlots[k - 1]);
  }
  std::size_t popups = 0;
  for (Node* n : view->getChildren())
    if (n->getLocalZOrder() == 1000) ++popups;
  EXPECT_EQ(popups, 1u);
  // Behind the open popup the scene takes no taps.
  tap(kRedPipe);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 0);
  EXPECT_EQ(view->isRedPipeBusy(), 0);
}

// On tall phones the popup's backdrop is drawn at its own size in the 568 x 320 frame (2 x here), the
// panel with the per-axis scale.
struct JcbTallPhoneTest : JcbTest {
  Size windowSize() const override { return Size(1136, 640); }
};

TEST_F(JcbTallPhoneTest, ThePopupBackdropIsDrawnUnscaled) {
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  burstPipe();
  tap(worldCentre(view->breakablePipe()));
  stepSeconds(0.6);
  ASSERT_EQ(view->isZoomViewOpen(), 1);
  const Rect bg = view->popupBackground()->getBoundingBox();
  EXPECT_NEAR(bg.size.width, 2048, 0.5);
  EXPECT_NEAR(bg.size.height, 1536, 0.5);
  EXPECT_NEAR(bg.getMidX(), 568, 0.5);
  EXPECT_NEAR(bg.getMidY(), 320, 0.5);
  const Rect panel = view->popupPanel()->getBoundingBox();
  EXPECT_NEAR(panel.size.width, 820 * 1136.0f / 1024, 0.5);
  EXPECT_NEAR(panel.size.height, 580 * 640.0f / 768, 0.5);
}

TEST_F(JcbTest, PartsFitOnlyTheirOwnHoleWhileTheFingerMoves) {
  start();
  burstPipe();
  openPopup();
  const Vec2 slot1 = kSlots[0];
  const Vec2 hole2 = kHoles[1];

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
  for (int k = 1; k <= 4; ++k) fitPart(k);
  touchDown(0, kSlots[4]);
  markNow();
  touchMove(0, kHoles[4] - Vec2(0, 100));  // the fifth fit
  touchUp(0, kHoles[4] - Vec2(0, 100));
  EXPECT_EQ(view->placedPartCount(), 5);
  // The praise goes on the music channel, once, not looped; no effect of it plays.
  ASSERT_FALSE(sim().musicHistory().empty());
  EXPECT_EQ(sim().musicHistory().back().file, kPraise);
  EXPECT_FALSE(sim().musicState().loop);
  EXPECT_EQ(plays(kPraise), 0);
  expectAt(1.5, [&] { return parked(view->hole()); }, "the done view");
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(parked(view->inHole(k)));
  EXPECT_FALSE(parked(view->popupPanel()));
  EXPECT_FALSE(view->burstWater()->isActive());
  expectAt(2.5, [&] { return view->isZoomViewOpen() == 0; }, "the popup's close");
  EXPECT_EQ(view->doneGoalCount(), 1);
  EXPECT_EQ(view->changePipeFlag(), 100);
  EXPECT_EQ(pictureOf(view->breakablePipe()), "pipe3.png");
  EXPECT_TRUE(view->settingPanel()->getMenu()->isEnabled());
  stepTo(2.75);
  EXPECT_FLOAT_EQ(view->popupLayer()->getScaleX(), 0.0f);
  // The scene takes taps again.
  tap(kToolBox);
  EXPECT_GT(view->toolBox()->getNumberOfRunningActions(), 0u);
}

TEST_F(JcbTest, ALostFingerDropsThePartBackToItsSlot) {
  start();
  burstPipe();
  openPopup();
  touchDown(0, kSlots[2]);
  touchMove(0, Vec2(100, 100));
  touchCancel(0, Vec2(100, 100));
  EXPECT_EQ(view->selectedPart(), 0);
  EXPECT_EQ(view->partIcon(3)->getPosition(), kSlots[2]);
}

TEST_F(JcbTest, RedPipeSpoutsAtMostOncePerOneAndAHalfSeconds) {
  start();
  markedTap(kRedPipe);
  EXPECT_EQ(view->isRedPipeBusy(), 1);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 1);
  EXPECT_EQ(plays(kClick), 1);
  expectAt(0.1, [&] { return particlesAt(50) == 1; }, "the spout");
  tap(kRedPipe);  // swallowed
  EXPECT_EQ(plays("water out on big pipe.mp3"), 1);
  expectAt(1.5, [&] { return view->isRedPipeBusy() == 0; }, "the pipe's free");
  tap(kRedPipe);
  stepSeconds(0.1);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 2);
  // Spent spouts do not pile up over a long play.
  for (int i = 0; i < 10; ++i) {
    stepSeconds(1.6);
    tap(kRedPipe);
    stepSeconds(0.1);
  }
  EXPECT_GE(particlesAt(50), 1);
  EXPECT_LE(particlesAt(50), 3);
  EXPECT_EQ(plays("water out on big pipe.mp3"), 12);
}

TEST_F(JcbTest, ToolBoxWobblesOnEveryTap) {
  start();
  tap(kToolBox);
  EXPECT_EQ(plays(kTap), 1);
  stepSeconds(0.03);
  EXPECT_LT(view->toolBox()->getRotation(), 0);
  stepSeconds(0.1);
  EXPECT_GT(view->toolBox()->getRotation(), 0);
  tap(kToolBox);  // no latch: a new wobble on top
  EXPECT_EQ(plays(kTap), 2);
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
  markedTap(kExcavator);
  // The seventh load is counted 7.5 s after the tap's next frame; the finale comes 0.5 s later.
  expectAt(7.5 + kFrame, [&] { return view->doneGoalCount() == 100; }, "both goals");
  EXPECT_EQ(view->jcbTypeCounter(), 7);
  const std::size_t tracks = sim().musicHistory().size();
  expectAt(8.0 + kFrame, [&] { return plays(kFinaleBurst) == 1; }, "the finale");
  EXPECT_EQ(view->jcbTypeCounter(), 100);
  // The celebration burst over the scene: z 100, at the centre.
  std::vector<int> finaleBursts;
  for (Node* c : view->getChildren())
    if (auto* p = dynamic_cast<ParticleSystem*>(c); p && p->getPosition() == Vec2(512, 384))
      finaleBursts.push_back(c->getLocalZOrder());
  EXPECT_EQ(finaleBursts, std::vector<int>{100});
  // The praise on the music channel, in the finale's frame; no effect of it.
  ASSERT_EQ(sim().musicHistory().size(), tracks + 1);
  EXPECT_EQ(sim().musicHistory().back().file, kPraise);
  EXPECT_EQ(sim().musicHistory().back().startedAt, startOf(kFinaleBurst));
  EXPECT_FALSE(sim().musicHistory().back().loop);
  EXPECT_EQ(plays(kPraise), 0);
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(view->fallingStones(n)->isActive());
  EXPECT_FALSE(view->dust()->isActive());
  // Touch stays on until the return; a tap on the excavator then digs nothing.
  EXPECT_TRUE(view->isTouchEnabled());
  tap(kExcavator);
  EXPECT_EQ(view->jcbTypeCounter(), 100);
  // The map 2 s after the finale, every effect stopped.
  markAt(startOf(kFinaleBurst));
  expectAt(2.0, [&] { return mapIsRunning(); }, "the automatic return");
  EXPECT_TRUE(sim().playingEffects().empty());
  EXPECT_EQ(Level_No, 4);
}

TEST_F(JcbTest, SeventhLoadFirstThenRepairStartsTheFinaleHalfASecondAfterThePopupCloses) {
  start();
  for (int d = 1; d <= 7; ++d) dig();
  EXPECT_EQ(view->doneGoalCount(), 1);
  stepSeconds(7);  // the last truck is gone
  openPopup();
  for (int k = 1; k <= 4; ++k) fitPart(k);
  touchDown(0, kSlots[4]);
  markNow();
  touchMove(0, kHoles[4] - Vec2(0, 100));  // the fifth fit
  touchUp(0, kHoles[4] - Vec2(0, 100));
  expectAt(2.5, [&] { return view->doneGoalCount() == 100; }, "both goals");
  EXPECT_EQ(view->jcbTypeCounter(), 7);
  // The truck at the site is already gone: it is not sent again.
  EXPECT_EQ(plays(kTruckGo), 2);
  expectAt(3.0, [&] { return view->jcbTypeCounter() == 100; }, "the finale");
  // No truck comes back once the finale began.
  view->MoveBack_Truck1();
  EXPECT_EQ(view->currentTruck(), 2);
  expectAt(5.0, [&] { return mapIsRunning(); }, "the automatic return");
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
    ASSERT_TRUE(mapIsRunning());
    EXPECT_TRUE(sim().playingEffects().empty());
  }
}

TEST_F(JcbTest, ReplayStartsAFreshActivityButNotWhileThePopupIsOpen) {
  start();
  burstPipe();
  openPopup();
  tap(kReplay);
  EXPECT_EQ(runningLayer(), view);
  EXPECT_EQ(view->isReplayPressed(), 0);

  // A fresh scene where the popup is closed.
  pressBack();
  step();
  start();
  Phase3_JCB* old = view;
  stepSeconds(3);
  tap(kReplay);
  auto* fresh = dynamic_cast<Phase3_JCB*>(runningLayer());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->jcbTypeCounter(), 0);
  // The click was played after the effects were stopped, so it is heard in the new scene.
  EXPECT_TRUE(playing(kClick));
  EXPECT_FALSE(playing(kTruckIdle));
}

TEST_F(JcbTest, PanelMapItemStopsTheFourLoopsButNotTheVoices) {
  start();
  burstPipe();
  ASSERT_TRUE(playing(kShower));
  ASSERT_TRUE(playing(kReverse));
  ASSERT_TRUE(playing(kDrone));
  tap(Vec2(959, 700));  // the settings button
  stepSeconds(1.1);
  stepSeconds(0.9);  // the first voice starts at 2 s
  ASSERT_TRUE(playing("time to collect he sand.mp3"));
  tap(worldCentre(view->settingPanel()->getMapItem()));
  step();
  ASSERT_TRUE(mapIsRunning());
  EXPECT_FALSE(playing(kShower));
  EXPECT_FALSE(playing(kReverse));
  // The engine drone stops with them, by its own id.
  EXPECT_FALSE(playing(kDrone));
  for (const auto& r : sim().history()) {
    if (r.file == kDrone) {
      EXPECT_EQ(r.reason, Sim::EndReason::StoppedById);
    }
  }
  EXPECT_TRUE(playing("time to collect he sand.mp3"));
}

}  // namespace
