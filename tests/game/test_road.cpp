// The road sweeping activity: build and intro, steering and the box, the patrol, the bounds check after a
// release, praise, replay and the back key; cleaning, the dust, the hint and the completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "Phase6_roadClean.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/base/Random.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;
using Road = Phase6_roadClean;
using Reason = SimulatedAudioEngine::EndReason;

namespace {

constexpr Vec2 kReplay{70, 700};

// The activity's sounds by the names the game's assets carry.
constexpr const char* kSweeperLoop = "Road sweeper.mp3";
constexpr const char* kIntroVoice = "TIME TO CLEAN THE ROAD.mp3";
constexpr const char* kTapVoice = "tap on the screen to move the machine.mp3";
constexpr const char* kReplayClick = "Phase1_Other button.mp3";
constexpr const char* kFinaleBurst = "particle 3.mp3";
constexpr const char* kFinaleVoice = "WOW THE ROAD IS CLEAN NOW .mp3";
// Praise line n (1..4) is entry n - 1.
constexpr const char* kPraise[4] = {"GOOD JOB .mp3", "FANTASTIC .mp3", "LOVELY .mp3", "YOU DID YOUR JOB WELL .mp3"};

// The design points of dirt patches 1..29.
constexpr double kPatchPoints[29][2] = {
    {195.526276, 425.82901},  {82.685242, 544.668762},  {989.142517, 523.673218}, {348.250793, 258.107666},
    {553.018372, 284.129181}, {274.320465, 523.673218}, {494.976562, 500.732117}, {172.50412, 316.06839},
    {124.676376, 254.135529}, {755.516174, 536.643433}, {723.739075, 390.890442}, {423.1539, 389.917664},
    {940.34198, 311.042419},  {744.653564, 274.077271}, {891.379333, 418.857513}, {691.637756, 478.763763},
    {547.019653, 387.891083}, {315.338837, 330.011414}, {45.720078, 376.947449},  {272.374908, 237.193161},
    {455.093109, 242.138062}, {710.76886, 235.166565},  {860.412903, 257.134888}, {624.841064, 573.608643},
    {19.779608, 388.944916},  {978.279907, 610.492737}, {30.41925, 419.361633},   {978.279907, 276.103851},
    {833.499695, 499.678284},
};

struct RoadTest : GameFixture {
  Road* view = nullptr;
  Scene* scene = nullptr;

  void start() {
    seedRandom(3);
    scene = Road::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<Road*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }
  // Just past the 5 s intro: touch on, the patrol started with the truck still at its start.
  void startDriving() {
    start();
    stepSeconds(5.0);
    ASSERT_TRUE(view->isTouchEnabled());
  }

  void down(Vec2 p) { touchDown(0, p); }
  void move(Vec2 p) { touchMove(0, p); }
  void up(Vec2 p) { touchUp(0, p); }

  Road* running() const {
    Scene* s = Director::getInstance()->getRunningScene();
    return s && !s->getChildren().empty() ? dynamic_cast<Road*>(s->getChildren().front()) : nullptr;
  }
  bool onMap() const {
    Scene* s = Director::getInstance()->getRunningScene();
    return s && !s->getChildren().empty() && dynamic_cast<Zozera_Rurovad_Ede*>(s->getChildren().front());
  }

  int praisePlays() const {
    int n = 0;
    for (const char* l : kPraise) n += plays(l);
    return n;
  }
  std::vector<std::string> dirtLines() const {
    std::vector<std::string> out;
    for (const std::string& l : logLines())
      if (l.rfind("img_durt =", 0) == 0) out.push_back(l);
    return out;
  }

  // Keeps the given patches under contact point 1 while frames run: a stand-in for careful driving.
  void wearUnderBrush(const std::vector<int>& patches, int frames) {
    for (int f = 0; f < frames; ++f) {
      for (int n : patches) view->patch(n)->setPosition(view->currentContactPoint(1));
      step(1);
    }
  }
  std::vector<int> allPatches() const {
    std::vector<int> v;
    for (int n = 1; n <= Road::kPatchCount; ++n) v.push_back(n);
    return v;
  }
};

// Angles compared on the circle.
float turnBetween(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

void expectPlaced(const Node* node, Vec2 want, float tolerance, const std::string& what) {
  EXPECT_NEAR(node->getPositionX(), want.x, tolerance) << what;
  EXPECT_NEAR(node->getPositionY(), want.y, tolerance) << what;
}

}  // namespace

// --- build and intro ---------------------------------------------------------------------------------

TEST_F(RoadTest, BuildsTheSceneWithTheStartState) {
  const unsigned leftOver = audio().playEffect("GOOD JOB .mp3");
  start();
  EXPECT_EQ(Level_No, 6);
  EXPECT_EQ(audio().findPlay(leftOver)->reason, Reason::StoppedAll);  // a new road silences what played
  EXPECT_NE(std::find(javaCalls().begin(), javaCalls().end(),
                      JavaCall{"com/quorvel/engine/GoogleAnalytics", "sendScreen", "brindlewerks_Phase6_roadClean"}),
            javaCalls().end());
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_TRUE(view->isBackKeyEnabled());
  EXPECT_FALSE(view->roadDone());
  EXPECT_FALSE(view->praiseGate());
  EXPECT_TRUE(audio().isEffectPlaying(view->sweeperLoopId()));
  EXPECT_EQ(audio().findPlay(view->sweeperLoopId())->file, kSweeperLoop);
  EXPECT_TRUE(audio().findPlay(view->sweeperLoopId())->loop);

  EXPECT_EQ(pictureOf(view->background()), "Phase6_background_ipad.png");
  EXPECT_EQ(view->background()->getPosition(), Vec2(512, 384));
  for (int n = 1; n <= Road::kPatchCount; ++n) {
    Sprite* p = view->patch(n);
    const float k = n % 2 ? 0.5f : 0.3f;
    EXPECT_EQ(p->getTag(), n);
    EXPECT_EQ(p->getOpacity(), 255);
    EXPECT_EQ(view->dirtCounter(n), 255);
    EXPECT_FLOAT_EQ(p->getScaleX(), k) << n;
    EXPECT_FLOAT_EQ(p->getScaleY(), k) << n;
    EXPECT_EQ(p->getLocalZOrder(), 2);
    EXPECT_NEAR(p->getPositionX(), kPatchPoints[n - 1][0], 1e-4) << n;
    EXPECT_NEAR(p->getPositionY(), kPatchPoints[n - 1][1], 1e-4) << n;
  }

  Sprite* truck = view->truck();
  EXPECT_EQ(truck->getPosition(), Vec2(800, 470));
  EXPECT_FLOAT_EQ(truck->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(truck->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(truck->getRotation(), 0);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(view->pipe(k)->getParent(), truck);
    EXPECT_EQ(view->pipe(k)->getLocalZOrder(), -1);
    EXPECT_EQ(view->brush(k)->getParent(), truck);
    EXPECT_EQ(view->brush(k)->getLocalZOrder(), -2);
    ASSERT_NE(view->dust(k), nullptr);
    EXPECT_EQ(view->dust(k)->getParent(), view->pipe(k));
    EXPECT_EQ(view->dust(k)->getLocalZOrder(), -1);
    EXPECT_TRUE(view->dust(k)->isVisible());
    EXPECT_EQ(view->dust(k)->getPosition(), Vec2(100000, 100000));
  }
  EXPECT_EQ(view->pipe(2)->getPosition(), Vec2(49.683655f, 104.965790f));
  EXPECT_FLOAT_EQ(view->pipe(2)->getRotation(), 20);
  EXPECT_EQ(view->brush(1)->getPosition(), Vec2(3.801453f, 109.991760f));
  // The brushes spin a full turn a second.
  const float r0 = view->brush(1)->getRotation();
  step(30);
  EXPECT_NEAR(std::fmod(view->brush(1)->getRotation() - r0 + 720, 360), 180, 1);

  EXPECT_EQ(view->hand()->getPosition(), Vec2(100000, 100000));
  EXPECT_FLOAT_EQ(view->hand()->getScaleX(), 0.7f);
  ASSERT_NE(view->patchBurst(), nullptr);
  EXPECT_EQ(view->patchBurst()->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(view->replayItem()->getTag(), 202);
  EXPECT_EQ(view->replayMenu()->getPosition(), Vec2(70, 700));
  EXPECT_EQ(view->replayMenu()->getLocalZOrder(), 10);
  ASSERT_NE(view->settingPanel(), nullptr);
  EXPECT_EQ(view->settingPanel()->getReplayNode(), view->replayMenu());
  // The tree is added after the truck, so the truck drives under it.
  const auto& kids = view->getChildren();
  EXPECT_LT(std::find(kids.begin(), kids.end(), truck), std::find(kids.begin(), kids.end(), view->tree()));
}

TEST_F(RoadTest, TallPhoneStretchesTheBackgroundAndStretchesTheTruck) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  EXPECT_EQ(pictureOf(view->background()), "Phase6_background_iphone5.png");
  const Rect box = view->background()->getBoundingBox();
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY();
  EXPECT_FLOAT_EQ(view->truck()->getScaleX(), 0.8f * fx);
  EXPECT_FLOAT_EQ(view->truck()->getScaleY(), 1.05f * fy);
  // Patches are mapped in double precision by their axis factors.
  EXPECT_FLOAT_EQ(view->patch(1)->getPositionX(), static_cast<float>(195.526276 * static_cast<double>(fx)));
  EXPECT_FLOAT_EQ(view->patch(1)->getPositionY(), static_cast<float>(425.82901 * static_cast<double>(fy)));
  EXPECT_FLOAT_EQ(view->patch(2)->getScaleY(), 0.3f * fy);
}

TEST_F(RoadTest, IntroVoicesAreTimedAndTouchComesOnAt5Seconds) {
  start();  // frame 1 of the scene; 5 s is frame 300
  step(297);
  EXPECT_FALSE(view->isTouchEnabled());
  tap({400, 400});  // down in frame 299, a frame before touch comes on
  EXPECT_FALSE(logContains("button====POSX*"));
  EXPECT_EQ(view->truck()->getPosition(), Vec2(800, 470));
  step(1);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_EQ(view->hand()->getPosition(), Vec2(125.649147f, 553.585815f));

  const auto* intro = lastPlay(kIntroVoice);
  ASSERT_TRUE(intro && intro->endedAt);
  EXPECT_NEAR(*intro->endedAt - intro->startedAt, 1.5, 0.05);
  stepSeconds(1.0);
  const auto* tapVoice = lastPlay(kTapVoice);
  ASSERT_TRUE(tapVoice && tapVoice->endedAt);
  EXPECT_NEAR(tapVoice->startedAt - intro->startedAt, 2.0, 0.05);
  EXPECT_NEAR(*tapVoice->endedAt - tapVoice->startedAt, 4.0, 0.05);

  // The hand pulses between 0.5 and 0.7.
  float lo = 10, hi = 0;
  for (int i = 0; i < 120; ++i) {
    step(1);
    lo = std::min(lo, view->hand()->getScaleX());
    hi = std::max(hi, view->hand()->getScaleX());
  }
  EXPECT_NEAR(lo, 0.5f, 0.01f);
  EXPECT_NEAR(hi, 0.7f, 0.01f);
}

// --- the patrol ----------------------------------------------------------------------------------------

TEST_F(RoadTest, ThePatrolDrivesA24AndAHalfSecondLapForever) {
  start();
  step(298);  // a frame before 5 s
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 0u);
  step(2);  // SimpleTruckMoved has fired: t0 = 5 s
  ASSERT_GT(view->truck()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->aimPoint(), Vec2(250, 470));
  struct Mark {
    double at;  // seconds after t0
    Vec2 where;
    float rotation;
  };
  const Mark marks[] = {
      {0.4, {800, 470}, 0},     {6.5, {250, 470}, 0},    {10.5, {250, 350}, -100}, {18.5, {870, 350}, -180},
      {22.5, {870, 450}, -260}, {24.5, {870, 450}, 0},   {24.5 + 6.5, {250, 470}, 0}, {24.5 + 18.5, {870, 350}, -180},
  };
  double t = 0;
  for (const Mark& m : marks) {
    stepSeconds(m.at - t);
    t = m.at;
    expectPlaced(view->truck(), m.where, 3, "at t0 + " + std::to_string(m.at));
    EXPECT_NEAR(turnBetween(view->truck()->getRotation(), m.rotation), 0, 2) << "at t0 + " << m.at;
  }
}

// --- steering --------------------------------------------------------------------------------------

TEST_F(RoadTest, AHeldFingerDrawsTheTruckThereIn5AndAHalfSeconds) {
  startDriving();
  down({600, 300});
  EXPECT_TRUE(logContains("button====POSX*600.000000,POSY*300.000000"));
  EXPECT_EQ(view->aimPoint(), Vec2(600, 300));
  stepSeconds(0.45);
  expectPlaced(view->truck(), {800, 470}, 0.01f, "still during the half second");
  stepSeconds(1.0);
  // From (800, 470) towards (600, 300): 180 - atan2(-170, -200) = 319.64 degrees.
  EXPECT_NEAR(turnBetween(view->truck()->getRotation(), 319.64f), 0, 0.5);
  stepSeconds(4.1);
  expectPlaced(view->truck(), {600, 300}, 0.5f, "arrived");
}

TEST_F(RoadTest, ADragFacesThePreviousTouchPointAndIsHeldInTheBox) {
  startDriving();
  // Below the truck, then a move to its left: it faces down (the previous point), not left.
  down({800, 300});
  move({600, 470});
  EXPECT_NEAR(turnBetween(view->truck()->getRotation(), 270), 0, 0.5);
  EXPECT_EQ(view->aimPoint(), Vec2(800, 300));
  EXPECT_TRUE(logContains("button====POSX*600.000000,POSY*470.000000"));
  up({600, 470});

  struct Case {
    Vec2 finger, target;
  };
  const Case cases[] = {
      // (Clear of the replay button and the panel in the top corners.)
      {{20, 100}, {50, 250}},   {{10, 620}, {50, 550}},   {{20, 400}, {50, 400}},
      {{1000, 100}, {924, 250}}, {{1000, 620}, {924, 550}}, {{1000, 400}, {924, 400}},
      {{500, 100}, {500, 250}},  {{500, 700}, {500, 550}},
  };
  for (const Case& c : cases) {
    down(c.finger);
    move(c.finger);
    stepSeconds(3.0);
    expectPlaced(view->truck(), c.target, 0.5f, "finger " + std::to_string(c.finger.x) + "," + std::to_string(c.finger.y));
    up(c.finger);
  }
  // Inside the box (edges included), the 5 s move to the finger stands.
  for (Vec2 inside : {Vec2(500, 400), Vec2(50, 250), Vec2(924, 550)}) {
    down(inside);
    move(inside);
    stepSeconds(3.0);
    EXPECT_GT(view->truck()->getPosition().distance(inside), 1) << inside.x << "," << inside.y;
    stepSeconds(2.05);
    expectPlaced(view->truck(), inside, 0.5f, "inside");
    up(inside);
  }
}

struct BigRoadTest : RoadTest {
  Size windowSize() const override { return Size(2048, 1536); }
};

TEST_F(BigRoadTest, TheBoxScalesWithTheWindow) {
  startDriving();
  down({1000, 1400});
  move({1000, 1400});
  stepSeconds(3.05);
  expectPlaced(view->truck(), {1000, 1100}, 0.5f, "above the box, 2x window");
  move({60, 1000});
  stepSeconds(3.05);
  expectPlaced(view->truck(), {100, 1000}, 0.5f, "left of the box, 2x window");
}

TEST_F(RoadTest, ADragHidesThePanelAndTheReplayUntilTheFingerLifts) {
  startDriving();
  SettingPanel* panel = view->settingPanel();
  down({500, 400});
  EXPECT_TRUE(panel->getMenu()->isVisible());
  move({510, 400});
  EXPECT_FALSE(panel->getMenu()->isVisible());
  EXPECT_FALSE(view->replayMenu()->isVisible());
  up({510, 400});
  EXPECT_TRUE(panel->getMenu()->isVisible());
  EXPECT_TRUE(view->replayMenu()->isVisible());
}

TEST_F(RoadTest, AQuickTapTurnsTheTruckBrieflyAndThePatrolResumes0Point1SecondsLater) {
  startDriving();
  down({800, 300});
  EXPECT_GT(view->truck()->getNumberOfRunningActions(), 0u);
  const float turned = view->truck()->getRotation();
  EXPECT_NE(turned, 0);
  up({800, 300});
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(view->isScheduled(schedule_selector(Road::upadtedtruckposition)));
  const Vec2 stopped = view->truck()->getPosition();
  stepSeconds(0.05);
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->truck()->getPosition(), stopped);
  stepSeconds(0.1);
  EXPECT_GT(view->truck()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->aimPoint(), Vec2(250, 470));
  // The check stays on while the patrol keeps inside its bounds.
  stepSeconds(10);
  EXPECT_TRUE(view->isScheduled(schedule_selector(Road::upadtedtruckposition)));
}

TEST_F(RoadTest, AStillFingerAboveTheRoadIsNotClampedAndTheReleaseTurnsTheTruckRound) {
  startDriving();
  down({500, 700});
  stepSeconds(5.6);
  expectPlaced(view->truck(), {500, 700}, 0.5f, "above the box, unclamped");
  const float rotation = view->truck()->getRotation();
  up({500, 700});
  step(1);
  EXPECT_FALSE(view->isScheduled(schedule_selector(Road::upadtedtruckposition)));
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 1u);  // the half turn
  EXPECT_NE(view->truck()->getRotation(), rotation);
  stepSeconds(0.1);
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 3u);  // and the patrol's turn and lap
  EXPECT_EQ(view->aimPoint(), Vec2(250, 470));
}

TEST_F(RoadTest, TheBoundsCheckTurnsTheTruckRoundOnlyOutsideTheRoad) {
  startDriving();
  struct Case {
    Vec2 at;
    bool turns;
  };
  for (const Case c : {Case{{50.5f, 400}, false}, Case{{49.5f, 400}, true}, Case{{999.5f, 400}, false},
                       Case{{1000.5f, 400}, true}, Case{{500, 200.5f}, false}, Case{{500, 199.5f}, true},
                       Case{{500, 549.5f}, false}, Case{{500, 550.5f}, true}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    view->truck()->stopAllActions();
    view->truck()->setPosition(c.at);
    view->truck()->setRotation(30);
    view->upadtedtruckposition(0);
    EXPECT_EQ(view->truck()->getNumberOfRunningActions(), c.turns ? 1u : 0u);
    step(90);  // the half turn takes 3 s; half of it here
    EXPECT_NEAR(view->truck()->getRotation(), c.turns ? 30 + 90 : 30, 3);
  }
}

// --- praise --------------------------------------------------------------------------------------------

TEST_F(RoadTest, ADragOpensThePraiseGateForOneLineEvery5Seconds) {
  startDriving();
  down({700, 400});
  // Counted with the frame M that takes the move: the line is due 6 frames on (frame M + 5), the gate
  // opens again 300 frames on (M + 299).
  move({690, 400});
  EXPECT_TRUE(view->praiseGate());
  step(4);
  EXPECT_EQ(praisePlays(), 0);
  step(2);
  EXPECT_EQ(praisePlays(), 1);
  move({680, 400});
  stepSeconds(4.0);
  move({670, 400});
  EXPECT_EQ(praisePlays(), 1);
  up({670, 400});  // frame M + 249
  step(49);
  EXPECT_TRUE(view->praiseGate());
  step(2);
  EXPECT_FALSE(view->praiseGate());
  // A tap opens nothing; only a move does.
  tap({650, 400});
  stepSeconds(0.2);
  EXPECT_EQ(praisePlays(), 1);
  down({650, 400});
  move({640, 400});
  stepSeconds(0.2);
  EXPECT_EQ(praisePlays(), 2);
  up({640, 400});
  // Each line has a 2 s slot.
  for (const auto& r : audio().history())
    for (const char* l : kPraise)
      if (r.file == l && r.endedAt) {
        EXPECT_NEAR(*r.endedAt - r.startedAt, 2.0, 0.05) << l;
      }
}

TEST_F(RoadTest, ThePraiseLineIsTheLowTwoBitsOfTheRandomNumberPlusOne) {
  start();
  std::set<std::string> heard;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    seedRandom(seed);
    const std::string want = kPraise[engine::arc4random() & 3u];
    seedRandom(seed);
    view->random_appreciation_sound();
    step(1);
    ASSERT_TRUE(lastPlay(want) != nullptr);
    EXPECT_EQ(audio().history().back().file, want) << seed;
    heard.insert(want);
  }
  EXPECT_EQ(heard.size(), 4u);
}

// --- replay and back -------------------------------------------------------------------------------------

TEST_F(RoadTest, ReplayWorksDuringTheIntroOnceAndRebuildsTheRoadASecondLater) {
  start();
  stepSeconds(1.0);
  const unsigned loop = view->sweeperLoopId();
  clearLog();
  tap(kReplay);
  EXPECT_EQ(logCountExact("202"), 1);
  EXPECT_EQ(view->replayItem()->getTag(), 1000);
  EXPECT_EQ(plays(kReplayClick), 1);
  EXPECT_EQ(audio().findPlay(loop)->reason, Reason::StoppedById);
  // The intro voice already speaking plays on past its 1.5 s slot.
  stepSeconds(0.6);
  EXPECT_TRUE(playing(kIntroVoice));
  tap(kReplay);  // the first tap's release frame counts as the first of the 60 frames of its 1 s
  EXPECT_EQ(logCountExact("1000"), 1);
  EXPECT_EQ(plays(kReplayClick), 1);
  step(20);
  EXPECT_EQ(running(), view);
  step(2);
  Road* fresh = running();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, view);
  // The pending tap voice never started.
  EXPECT_EQ(plays(kTapVoice), 0);
  EXPECT_TRUE(audio().isEffectPlaying(fresh->sweeperLoopId()));
  EXPECT_EQ(fresh->replayItem()->getTag(), 202);
}

TEST_F(RoadTest, TheBackKeyStopsEveryEffectAndOpensTheMap) {
  startDriving();
  const unsigned loop = view->sweeperLoopId();
  pressBack();
  EXPECT_TRUE(onMap());
  EXPECT_EQ(audio().findPlay(loop)->reason, Reason::StoppedAll);
  EXPECT_TRUE(audio().playingEffects().empty() || audio().playingEffects().front().id != loop);
}

// --- cleaning ---------------------------------------------------------------------------------------

TEST_F(RoadTest, ContactPointsAreHalfTheBrushPositionsThroughTheTruck) {
  start();
  // Truck at (800, 470), 240 x 150 picture at 0.8: half of brush 1 (1.9, 55) sits at (705.5, 454).
  const Vec2 c1 = view->currentContactPoint(1);
  const Vec2 c2 = view->currentContactPoint(2);
  const Size s = view->truck()->getContentSize();
  EXPECT_NEAR(c1.x, 800 + (3.801453f / 2 - s.width / 2) * 0.8f, 1e-3);
  EXPECT_NEAR(c1.y, 470 + (109.991760f / 2 - s.height / 2) * 0.8f, 1e-3);
  EXPECT_NEAR(c2.y, 470 + (32.089294f / 2 - s.height / 2) * 0.8f, 1e-3);
  EXPECT_EQ(view->contactPoint(1), c1);
  // No patch lies under them at the start.
  for (int n = 1; n <= Road::kPatchCount; ++n) {
    EXPECT_FALSE(view->patch(n)->getBoundingBox().containsPoint(c1)) << n;
    EXPECT_FALSE(view->patch(n)->getBoundingBox().containsPoint(c2)) << n;
  }
}

TEST_F(RoadTest, APatchUnderABrushWearsBy3AFrameFromTheBuildAndVanishesWithABurst) {
  start();  // touch still off: cleaning runs from the build
  Sprite* p = view->patch(7);
  p->setPosition(view->currentContactPoint(1));
  clearLog();
  step(1);
  EXPECT_EQ(view->dirtCounter(7), 252);
  EXPECT_EQ(p->getOpacity(), 252);
  // One line per patch and frame, in patch order.
  const auto lines = dirtLines();
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[6], "img_durt =252");
  EXPECT_EQ(lines[0], "img_durt =255");
  // The dust sits at half the brush positions inside the pipes.
  EXPECT_EQ(view->dust(1)->getPosition(), view->brush(1)->getPosition() * 0.5f);
  EXPECT_EQ(view->dust(2)->getPosition(), view->brush(2)->getPosition() * 0.5f);

  step(83);
  EXPECT_EQ(view->dirtCounter(7), 3);
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(view->patchBurst()->getPosition(), Vec2(100000, 100000));
  step(1);  // frame 85
  EXPECT_EQ(view->dirtCounter(7), 0);
  EXPECT_EQ(p->getOpacity(), 0);
  EXPECT_FALSE(p->isVisible());
  EXPECT_EQ(view->patchBurst()->getPosition(), p->getPosition());
  EXPECT_TRUE(view->patchBurst()->isActive());

  // A clean patch under the brush: the dust keeps restarting (its 0.15 s emission never runs out and
  // starts again each frame), nothing else changes.
  view->patchBurst()->setPosition(Vec2(100000, 100000));
  for (int f = 0; f < 30; ++f) {
    for (int k = 1; k <= 2; ++k) view->dust(k)->setPosition(Vec2(100000, 100000));
    step(1);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(view->dust(k)->getPosition(), view->brush(k)->getPosition() * 0.5f) << f;
      EXPECT_TRUE(view->dust(k)->isActive()) << f;
      EXPECT_LE(view->dust(k)->getEmitter().getElapsed(), 1.5 * kFrame) << f;
    }
  }
  EXPECT_EQ(view->dirtCounter(7), 0);
  EXPECT_EQ(view->patchBurst()->getPosition(), Vec2(100000, 100000));
  EXPECT_FALSE(view->roadDone());
}

TEST_F(RoadTest, BothBrushesOnOnePatchTakeOnly3AndSeveralPatchesWearTogether) {
  start();
  // An odd patch is 60 x 45 here: its box holds both contact points when centred between them.
  const Vec2 mid = (view->currentContactPoint(1) + view->currentContactPoint(2)) * 0.5f;
  view->patch(1)->setPosition(mid);
  ASSERT_TRUE(view->patch(1)->getBoundingBox().containsPoint(view->currentContactPoint(1)));
  ASSERT_TRUE(view->patch(1)->getBoundingBox().containsPoint(view->currentContactPoint(2)));
  view->patch(2)->setPosition(view->currentContactPoint(1));
  view->patch(4)->setPosition(view->currentContactPoint(2));
  step(10);
  for (int n : {1, 2, 4}) EXPECT_EQ(view->dirtCounter(n), 225) << n;
  EXPECT_EQ(view->dirtCounter(3), 255);
}

TEST_F(RoadTest, RestartedDustKeepsItsCloudWhileTheBrushesWork) {
  start();
  view->patch(5)->setPosition(view->currentContactPoint(1));
  step(1);
  const int first = view->dust(1)->getParticleCount();
  step(40);
  // The cloud builds up over the frames of contact instead of starting from nothing each frame.
  EXPECT_GT(view->dust(1)->getParticleCount(), first + 20);
  EXPECT_TRUE(view->dust(1)->isActive());
  // Off the dirt, the dust stops emitting by itself and fades out.
  view->patch(5)->setPosition(Vec2(100, 100));
  stepSeconds(3);
  EXPECT_FALSE(view->dust(1)->isActive());
  EXPECT_EQ(view->dust(1)->getParticleCount(), 0);
}

// --- hint ---------------------------------------------------------------------------------------------

TEST_F(RoadTest, TheHintPointsAtTheHighestNumberedDirtyPatch5SecondsAfterARelease) {
  start();
  wearUnderBrush({29}, 85);
  ASSERT_EQ(view->patch(29)->getOpacity(), 0);
  stepSeconds(5);
  tap({500, 400});  // released in this frame, the first of the 300 frames of the 5 s to the hint
  EXPECT_EQ(view->hand()->getPosition(), Vec2(100000, 100000));
  step(298);
  EXPECT_EQ(view->hand()->getPosition(), Vec2(100000, 100000));
  step(2);
  EXPECT_EQ(view->hand()->getPosition(), view->patch(28)->getPosition());
  EXPECT_TRUE(view->hand()->isVisible());
  // A touch began cancels a pending hint.
  tap({500, 400});
  stepSeconds(3);
  down({500, 400});
  stepSeconds(3);
  EXPECT_EQ(view->hand()->getPosition(), Vec2(100000, 100000));
  up({500, 400});
}

TEST_F(RoadTest, TheHintPointsAtPatch29WhenItIsTheOnlyDirtyOneLeft) {
  start();
  std::vector<int> rest = allPatches();
  rest.pop_back();
  wearUnderBrush(rest, 85);
  for (int n = 1; n < 29; ++n) ASSERT_EQ(view->dirtCounter(n), 0) << n;
  stepSeconds(5);
  tap({500, 400});
  stepSeconds(5.05);
  EXPECT_EQ(view->hand()->getPosition(), view->patch(29)->getPosition());
  EXPECT_FALSE(view->roadDone());
}

// --- completion ----------------------------------------------------------------------------------------

TEST_F(RoadTest, TheLastPatchInTheMiddleOfADragFinishesTheRoadAndTheMapFollows2SecondsLater) {
  startDriving();
  const unsigned loop = view->sweeperLoopId();
  down({700, 400});
  move({690, 400});
  wearUnderBrush(allPatches(), 84);
  ASSERT_FALSE(view->roadDone());
  view->patch(3)->setPosition(view->currentContactPoint(1));
  step(1);
  ASSERT_TRUE(view->roadDone());
  EXPECT_EQ(audio().findPlay(loop)->reason, Reason::StoppedById);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(view->dust(k)->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(view->truck()->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(view->isTouchEnabled());
  for (SEL_SCHEDULE s : {schedule_selector(Road::updatedopacity), schedule_selector(Road::upadtedtruckposition),
                         schedule_selector(Road::SimpleTruckMoved)})
    EXPECT_FALSE(view->isScheduled(s));
  ASSERT_NE(view->completeBurst(), nullptr);
  EXPECT_EQ(view->completeBurst()->getParent(), view);
  EXPECT_EQ(view->completeBurst()->getLocalZOrder(), 3);
  EXPECT_EQ(view->completeBurst()->getPosition(), Vec2(512, 384));
  EXPECT_TRUE(playing(kFinaleBurst));
  EXPECT_TRUE(playing(kFinaleVoice));

  // The finger goes on moving: touch is off, the truck stays put.
  const Vec2 stopped = view->truck()->getPosition();
  move({600, 400});
  up({600, 400});
  EXPECT_EQ(view->truck()->getPosition(), stopped);
  clearLog();
  step(1);
  EXPECT_TRUE(dirtLines().empty());

  // The map is due 120 frames after the frame that cleaned the last patch; three have passed.
  step(116);
  EXPECT_FALSE(onMap());
  step(2);
  EXPECT_TRUE(onMap());
  // The automatic return stops nothing: the finale plays on past its 3 s slot to its own end.
  stepSeconds(1.2);
  EXPECT_TRUE(playing(kFinaleVoice));
  stepSeconds(0.5);
  EXPECT_EQ(lastPlay(kFinaleVoice)->reason, Reason::Natural);
}
