// The crane activity: build and intro, the crane swing and the five drops, latched voices, camera and
// taxi, the roof strokes, the completion and the exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "HintAnimation.h"
#include "ParticleSetup.h"
#include "Phase2_Crain.h"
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

namespace {

// On the default 1024 x 768 window design points are window points.
constexpr Vec2 kCameraTap{770, 184};
constexpr Vec2 kReplayTap{70, 700};
constexpr Vec2 kTaxiTap{561, 560};
constexpr Vec2 kSwingOutOnly{650, 710};   // in the cabin's box, clear of the swing-back area and the hook
constexpr Vec2 kSwingBackOnly{150, 650};  // in the swing-back area, clear of the cabin's box
constexpr Vec2 kOffStrip{300, 300};

struct CraneTest : GameFixture {
  Phase2_Crain* view = nullptr;

  void start(unsigned seed = 3) {
    seedRandom(seed);
    Scene* scene = Phase2_Crain::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<Phase2_Crain*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }
  // Past the intro: touch is on.
  void startPlaying(unsigned seed = 3) {
    start(seed);
    stepSeconds(1.85);
    ASSERT_TRUE(view->isTouchEnabled());
  }

  Phase2_Crain* runningCrane() const {
    Scene* s = Director::getInstance()->getRunningScene();
    return s && !s->getChildren().empty() ? dynamic_cast<Phase2_Crain*>(s->getChildren().front()) : nullptr;
  }
  bool mapIsRunning() const {
    Scene* s = Director::getInstance()->getRunningScene();
    return s && !s->getChildren().empty() && dynamic_cast<Zozera_Rurovad_Ede*>(s->getChildren().front());
  }

  Vec2 hookTap() const { return view->hook()->getPosition(); }
  // One block from the truck onto the wall: two hook taps, each waited out.
  void placeBlock() {
    tap(hookTap());
    stepSeconds(1.05);
    tap(hookTap());
    stepSeconds(1.15);  // landed
  }
  void placeAllBlocks() {
    for (int i = 0; i < Phase2_Crain::kBlocks; ++i) placeBlock();
    ASSERT_EQ(view->placedBlockCount(), 5);
  }

  Vec2 target(int i) const { return Phase2_Crain::roofTargetPoints()[static_cast<std::size_t>(i)]; }
  // The stroke of stage s, start target to the last one, finger lifted.
  void strokeStage(int s) {
    touchDown(0, target(2 * s + 2));
    touchMove(0, target(2 * s + 3));
    touchMove(0, target(2 * s + 4));
    touchUp(0, target(2 * s + 4));
  }

  int praisePlays() const {
    int n = 0;
    for (const char* line : Phase2_Crain::appreciationLines()) n += plays(line);
    return n;
  }
  const SimulatedAudioEngine::PlayRecord* lastPlay(const std::string& file) const {
    const auto& h = const_cast<CraneTest*>(this)->audio().history();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
      if (it->file == file) return &*it;
    return nullptr;
  }
  std::size_t childCount() const { return view->getChildrenCount(); }
  bool panelVisible() const { return view->settingPanel()->getMenu()->isVisible(); }
};

// --- build and intro ---------------------------------------------------------------------------------

TEST_F(CraneTest, BuildsTheSceneWithItsStartState) {
  start();
  EXPECT_EQ(Level_No, 5);
  EXPECT_TRUE(logContains("sendScreen(\"brindlewerks_Phase2_Crain\")"));
  EXPECT_TRUE(view->isBackKeyEnabled());
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_EQ(par, view->particleLayer());
  ASSERT_NE(view->settingPanel(), nullptr);
  EXPECT_EQ(view->settingPanel()->getLayoutWord(), 1);
  EXPECT_EQ(view->settingPanel()->getReplayNode(), view->replay());

  // Hidden or parked until they are needed.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(view->wallPiece(i)->isVisible(), i < 2) << i;
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(view->ropeFrame(n)->isVisible()) << n;
  EXPECT_EQ(view->hand()->getPosition(), Vec2(1000000, 1000000));
  EXPECT_FALSE(view->cameraArea()->isVisible());
  EXPECT_FALSE(view->swingOutArea()->isVisible());
  EXPECT_FALSE(view->swingBackArea()->isVisible());

  // Drawing order.
  EXPECT_EQ(view->roofStrip()->getLocalZOrder(), -10);
  EXPECT_EQ(view->hand()->getLocalZOrder(), 10000);
  EXPECT_EQ(view->replay()->getLocalZOrder(), 100);
  EXPECT_EQ(view->cabin()->getLocalZOrder(), 1);
  EXPECT_EQ(view->roof()->getLocalZOrder(), 0);
  EXPECT_EQ(view->hintLayer()->getLocalZOrder(), 99);
  EXPECT_EQ(view->particleLayer()->getLocalZOrder(), 99);

  // The stroke sprites can hardly be seen.
  EXPECT_EQ(view->roofBrush()->getOpacity(), 2);
  EXPECT_EQ(view->roofBrush()->getColor(), (Color3B{255, 255, 0}));
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(view->roofTarget(i)->getOpacity(), 2);
    EXPECT_EQ(view->roofTarget(i)->getColor(), (Color3B{255, 0, 0}));
    EXPECT_EQ(view->roofTarget(i)->getPosition(), Phase2_Crain::roofTargetPoints()[static_cast<std::size_t>(i)]);
  }
  EXPECT_FLOAT_EQ(view->roofStrip()->getRotation(), 120);
  // The corridor's upright box encloses the whole roof edge.
  for (int i = 0; i < 13; ++i)
    EXPECT_TRUE(view->roofStrip()->getBoundingBox().containsPoint(view->roofTarget(i)->getPosition())) << i;

  EXPECT_EQ(pictureOf(view->background()), "Phase2_background_ipad.png");
  EXPECT_EQ(pictureOf(view->roof()), "Phase2_up1.png");
  EXPECT_EQ(view->cameraArea()->getPosition(), Vec2(770.594055f, 184.258392f));
  ASSERT_NE(view->particle(), nullptr);
  EXPECT_FLOAT_EQ(view->particle()->getRotation(), 30);
  // Truck blocks hang from the middle of their top edge.
  EXPECT_EQ(view->truckBlock(0)->getAnchorPoint(), Vec2(0.5f, 1.0f));

  // The intro line starts at once; the ring shows at the hook after 0.2 s.
  EXPECT_TRUE(playing(Phase2_Crain::kIntroVoice));
  EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), view->hook()->getPosition());
  EXPECT_EQ(view->hintLayer()->getRing()->getOpacity(), 0);
  stepSeconds(0.25);
  EXPECT_EQ(view->hintLayer()->getRing()->getOpacity(), 255);
}

TEST_F(CraneTest, TallPhoneMovesOnlyTheBackgroundAndTheCameraArea) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  EXPECT_EQ(pictureOf(view->background()), "Phase2_background_iphone.png");
  const Rect box = view->background()->getBoundingBox();
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  EXPECT_EQ(view->cameraArea()->getPosition(), DesignSpace::point(690.80896f, 180.631134f));
  EXPECT_EQ(view->hook()->getPosition(), DesignSpace::point(698.609253f, 624.516785f));
  EXPECT_FLOAT_EQ(view->house()->getScaleX(), DesignSpace::POSX());
  EXPECT_FLOAT_EQ(view->house()->getScaleY(), DesignSpace::POSY());
}

TEST_F(CraneTest, TouchComesOnAt1Point8WithTheSecondLineWhileBackKeyWorksAtOnce) {
  start();
  tap(hookTap());
  EXPECT_FALSE(view->isCraneBusy());
  EXPECT_EQ(plays(Phase2_Crain::kWheel), 0);
  stepSeconds(1.7);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_EQ(plays(Phase2_Crain::kRoofVoice), 0);
  stepSeconds(0.1);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_EQ(plays(Phase2_Crain::kRoofVoice), 1);
  EXPECT_TRUE(view->isVoiceBusy());
  stepSeconds(1.8);
  EXPECT_TRUE(view->isVoiceBusy());
  stepSeconds(0.2);
  EXPECT_FALSE(view->isVoiceBusy());
}

TEST_F(CraneTest, BackKeyDuringTheIntroStopsTheVoiceAndOpensTheMap) {
  start();
  stepSeconds(0.5);
  ASSERT_TRUE(playing(Phase2_Crain::kIntroVoice));
  pressBack();
  step(1);
  EXPECT_TRUE(mapIsRunning());
  EXPECT_FALSE(playing(Phase2_Crain::kIntroVoice));
  EXPECT_EQ(lastPlay(Phase2_Crain::kIntroVoice)->reason, SimulatedAudioEngine::EndReason::StoppedAll);
}

// --- the swing ---------------------------------------------------------------------------------------

TEST_F(CraneTest, OneCycleFollowsItsTimeline) {
  startPlaying();
  const Vec2 home = view->hook()->getPosition();
  tap(hookTap());  // at 1/60 s after the down
  EXPECT_TRUE(view->isCraneBusy());
  EXPECT_EQ(plays(Phase2_Crain::kClick), 1);
  EXPECT_EQ(plays(Phase2_Crain::kWheel), 1);
  EXPECT_EQ(view->hintLayer()->getRing()->getOpacity(), 0);  // the ring went away
  EXPECT_TRUE(view->ropeFrame(1)->isVisible());
  EXPECT_EQ(view->hook()->getPosition(), Phase2_Crain::swingHookPoints()[0]);
  stepSeconds(0.3);
  EXPECT_EQ(view->isCarryingBlock(), 1);
  EXPECT_EQ(view->hook()->getPosition(), Phase2_Crain::swingHookPoints()[3]);
  EXPECT_EQ(pictureOf(view->cabin()), "Ph2_cren5.png");
  EXPECT_TRUE(view->ropeFrame(4)->isVisible());
  EXPECT_FALSE(view->ropeFrame(3)->isVisible());
  EXPECT_EQ(plays(Phase2_Crain::kPick), 1);
  // The ring waits over the truck.
  EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), view->hook()->getPosition());

  // A tap within the busy second is ignored; one at 1.0 s is taken.
  tap(hookTap());
  EXPECT_EQ(view->isCarryingBlock(), 1);
  EXPECT_EQ(plays(Phase2_Crain::kWheel), 1);
  stepSeconds(0.6);  // 0.97 s after the first tap
  EXPECT_TRUE(view->isCraneBusy());
  stepSeconds(0.05);
  EXPECT_FALSE(view->isCraneBusy());
  tap(hookTap());
  EXPECT_EQ(plays(Phase2_Crain::kWheel), 2);
  stepSeconds(0.3);
  EXPECT_EQ(view->placedBlockCount(), 1);
  EXPECT_EQ(view->isCarryingBlock(), 0);
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(view->ropeFrame(n)->isVisible());
  EXPECT_EQ(pictureOf(view->cabin()), "Ph2_cren1.png");
  EXPECT_EQ(view->hook()->getPosition(), Phase2_Crain::dropTable()[0].hook);
  EXPECT_TRUE(view->truckBlock(0)->isFlippedX());
  EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), Phase2_Crain::dropTable()[0].ring);
  EXPECT_NE(view->hook()->getPosition(), home);

  // The first block flies after 0.1 s for 0.7 s and lands (wall piece 2, burst) at 0.8 s.
  stepSeconds(0.75);
  EXPECT_FALSE(view->wallPiece(2)->isVisible());
  EXPECT_TRUE(view->truckBlock(0)->isVisible());
  stepSeconds(0.1);
  EXPECT_TRUE(view->wallPiece(2)->isVisible());
  EXPECT_FALSE(view->truckBlock(0)->isVisible());
  EXPECT_EQ(plays(Phase2_Crain::kPut), 1);
  EXPECT_EQ(view->particleLayer()->getBurstKind(), ParticleSetup::kToolComplete);
  EXPECT_EQ(view->particleLayer()->getBurstPoint(), Phase2_Crain::dropTable()[0].burst);
  stepSeconds(0.15);
  EXPECT_EQ(plays("particle.mp3"), 1);
}

TEST_F(CraneTest, EachHiddenAreaAnswersForOneDirectionOnly) {
  startPlaying();
  ASSERT_TRUE(view->swingBackArea()->getBoundingBox().containsPoint(kSwingBackOnly));
  ASSERT_FALSE(view->swingOutArea()->getBoundingBox().containsPoint(kSwingBackOnly));
  ASSERT_TRUE(view->swingOutArea()->getBoundingBox().containsPoint(kSwingOutOnly));
  ASSERT_FALSE(view->swingBackArea()->getBoundingBox().containsPoint(kSwingOutOnly));

  tap(kSwingBackOnly);  // the hook is at the house
  EXPECT_FALSE(view->isCraneBusy());
  tap(kSwingOutOnly);
  EXPECT_TRUE(view->isCraneBusy());
  stepSeconds(1.05);
  ASSERT_EQ(view->isCarryingBlock(), 1);
  tap(kSwingOutOnly);  // a block hangs over the truck
  EXPECT_FALSE(view->isCraneBusy());
  tap(kSwingBackOnly);
  EXPECT_TRUE(view->isCraneBusy());
  stepSeconds(0.35);
  EXPECT_EQ(view->placedBlockCount(), 1);
}

TEST_F(CraneTest, TheRingIsATapTargetForBothDirections) {
  startPlaying();
  // Just inside the ring's box and outside the hook and both areas.
  auto ringOnly = [&] {
    const Rect r = view->hintLayer()->getRing()->getBoundingBox();
    for (float x = r.getMinX(); x <= r.getMaxX(); x += 2)
      for (float y = r.getMinY(); y <= r.getMaxY(); y += 2) {
        const Vec2 p(x, y);
        if (view->hook()->getBoundingBox().containsPoint(p)) continue;
        if (view->swingOutArea()->getBoundingBox().containsPoint(p)) continue;
        if (view->swingBackArea()->getBoundingBox().containsPoint(p)) continue;
        if (view->taxi()->getBoundingBox().containsPoint(p)) continue;
        return p;
      }
    return Vec2(-1, -1);
  };
  stepSeconds(0.3);
  Vec2 p = ringOnly();
  ASSERT_GE(p.x, 0);
  tap(p);
  EXPECT_TRUE(view->isCraneBusy());
  stepSeconds(1.05);
  p = ringOnly();
  ASSERT_GE(p.x, 0);
  tap(p);
  stepSeconds(0.35);
  EXPECT_EQ(view->placedBlockCount(), 1);
}

TEST_F(CraneTest, FiveDropsShowTheWallPiecesInTurnAndThenTheCraneStops) {
  startPlaying();
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    placeBlock();
    EXPECT_EQ(view->placedBlockCount(), k);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(view->wallPiece(i)->isVisible(), i <= k + 1) << i;
    for (int b = 0; b < 5; ++b) EXPECT_EQ(view->truckBlock(b)->isVisible(), b >= k) << b;
    EXPECT_EQ(view->truckBlock(k - 1)->getPosition(), Phase2_Crain::dropTable()[static_cast<std::size_t>(k - 1)].landing);
    EXPECT_EQ(view->particleLayer()->getBurstPoint(), Phase2_Crain::dropTable()[static_cast<std::size_t>(k - 1)].burst);
  }
  EXPECT_EQ(plays(Phase2_Crain::kPut), 5);
  // No ring after the fifth drop; the hand slides along the roof instead.
  EXPECT_EQ(view->hintLayer()->getRing()->getOpacity(), 0);
  EXPECT_TRUE(view->hand()->isVisible());
  EXPECT_FLOAT_EQ(view->hand()->getRotation(), -50);
  EXPECT_LT(view->hand()->getPositionX(), 1000);

  const int wheels = plays(Phase2_Crain::kWheel);
  tap(hookTap());
  tap(kSwingOutOnly);
  EXPECT_EQ(plays(Phase2_Crain::kWheel), wheels);
  EXPECT_FALSE(view->isCraneBusy());
  // The camera still answers.
  tap(kCameraTap);
  EXPECT_EQ(plays(Phase2_Crain::kCameraClick), 1);
}

TEST_F(CraneTest, TheHandSlidesFromStartToEndAndBack) {
  startPlaying();
  view->OneWayHintAnimation(0.1f, 100, 200, 300, 200, 2, 1);
  EXPECT_EQ(view->hand()->getPosition(), Vec2(150, 200));
  stepSeconds(0.6);  // halfway along the first slide
  EXPECT_NEAR(view->hand()->getPositionX(), 250, 4);
  EXPECT_EQ(view->hand()->getOpacity(), 255);
  stepSeconds(0.55);  // hidden, back at the start, waiting 0.2 s
  EXPECT_FALSE(view->hand()->isVisible());
  EXPECT_EQ(view->hand()->getPosition(), Vec2(150, 200));
  stepSeconds(0.2);
  EXPECT_TRUE(view->hand()->isVisible());
}

// --- voices ------------------------------------------------------------------------------------------

// The second drop, with the latch free or held by a line started just before.
struct SecondDropCase {
  const char* name;
  bool holdLatch;
  int oneMore;
};

struct SecondDropTest : CraneTest, ::testing::WithParamInterface<SecondDropCase> {};

TEST_P(SecondDropTest, SaysOneMoreTimeOnlyWhenTheLatchIsFree) {
  const SecondDropCase& c = GetParam();
  startPlaying();
  stepSeconds(2.1);  // the roof line's latch is over
  placeBlock();
  stepSeconds(2.1);
  tap(hookTap());
  stepSeconds(1.05);
  const int praise = praisePlays();
  if (c.holdLatch) view->appreciation_voice();
  const int praiseBefore = praisePlays();
  EXPECT_EQ(praiseBefore - praise, c.holdLatch ? 1 : 0);
  tap(hookTap());
  stepSeconds(0.35);
  EXPECT_EQ(view->placedBlockCount(), 2);
  EXPECT_EQ(plays(Phase2_Crain::kOneMoreVoice), c.oneMore);
  // Never a praise line in its place.
  EXPECT_EQ(praisePlays(), praiseBefore);
}

INSTANTIATE_TEST_SUITE_P(Latch, SecondDropTest,
                         ::testing::Values(SecondDropCase{"free", false, 1}, SecondDropCase{"held", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CraneTest, VoiceLinesKeepTwoSecondsApart) {
  startPlaying();
  // The roof line holds the latch: the first drop's praise is refused.
  placeBlock();
  EXPECT_EQ(praisePlays(), 0);
  stepSeconds(1.0);
  EXPECT_FALSE(view->isVoiceBusy());
  view->appreciation_voice();
  view->appreciation_voice();
  EXPECT_EQ(praisePlays(), 1);
  stepSeconds(2.05);
  view->appreciation_voice();
  EXPECT_EQ(praisePlays(), 2);
}

TEST_F(CraneTest, PraiseLinePickedByRandomModuloSix) {
  // The same seed picks the same line as a direct draw.
  startPlaying(11);
  stepSeconds(2.1);
  seedRandom(42);
  const char* expected = Phase2_Crain::appreciationLines()[engine::arc4random() % 6];
  seedRandom(42);
  view->appreciation_voice();
  EXPECT_EQ(audio().history().back().file, expected);
}

TEST_F(CraneTest, FifthDropSpeaksTheRoofInstructionTwoSecondsLater) {
  startPlaying();
  for (int i = 0; i < 4; ++i) placeBlock();
  tap(hookTap());
  stepSeconds(3.0);  // every latch is free
  ASSERT_FALSE(view->isVoiceBusy());
  tap(hookTap());
  stepSeconds(0.35);
  EXPECT_EQ(view->placedBlockCount(), 5);
  const int praise = praisePlays();
  EXPECT_GE(praise, 1);
  // The landing's praise is refused (the drop's line holds the latch).
  stepSeconds(0.9);
  EXPECT_EQ(praisePlays(), praise);
  EXPECT_EQ(plays(Phase2_Crain::kSlideVoice), 0);
  stepSeconds(1.1);
  EXPECT_EQ(plays(Phase2_Crain::kSlideVoice), 1);
}

TEST_F(CraneTest, WhenTheLandingSpeaksTheRoofInstructionIsSkipped) {
  startPlaying();
  for (int i = 0; i < 4; ++i) placeBlock();
  tap(hookTap());
  stepSeconds(3.0);
  view->appreciation_voice();  // an older line holds the latch for 2 s
  const int praise = praisePlays();
  stepSeconds(1.5);
  tap(hookTap());  // drop at 1.5 + 0.3: refused; landing at 2.6: spoken
  stepSeconds(0.35);
  EXPECT_EQ(praisePlays(), praise);
  stepSeconds(0.9);
  EXPECT_EQ(praisePlays(), praise + 1);
  stepSeconds(1.5);
  EXPECT_EQ(plays(Phase2_Crain::kSlideVoice), 0);
}

// --- camera and taxi -------------------------------------------------------------------------------

TEST_F(CraneTest, CameraFlashesAtMostEveryHalfSecondAndKeepsItsFlashes) {
  startPlaying();
  const std::size_t before = childCount();
  tap(kCameraTap);
  EXPECT_EQ(plays(Phase2_Crain::kCameraClick), 1);
  EXPECT_TRUE(view->isCameraBusy());
  ParticleSystem* first = view->particle();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getLocalZOrder(), 10000);
  EXPECT_EQ(first->getPositionType(), ParticleSystem::PositionType::GROUPED);
  EXPECT_FLOAT_EQ(first->getScaleX(), 3);
  EXPECT_EQ(first->getPosition(), Vec2(758.596558f, 230.221664f));
  stepSeconds(0.3);
  tap(kCameraTap);
  EXPECT_EQ(plays(Phase2_Crain::kCameraClick), 1);
  stepSeconds(0.2);
  tap(kCameraTap);
  EXPECT_EQ(plays(Phase2_Crain::kCameraClick), 2);
  EXPECT_NE(view->particle(), first);
  EXPECT_EQ(childCount(), before + 2);
  EXPECT_EQ(first->getParent(), view);
}

TEST_F(CraneTest, TallPhoneFlashMovesToItsOwnPoint) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  startPlaying();
  tap(worldCentre(view->cameraArea()));
  ASSERT_NE(view->particle(), nullptr);
  EXPECT_EQ(view->particle()->getPosition(), DesignSpace::point(700.80896f, 240.631134f));
}

TEST_F(CraneTest, TheTaxiSwallowsTapsOverTheCameraAndReplay) {
  startPlaying();
  ASSERT_TRUE(view->taxi()->getBoundingBox().containsPoint(kTaxiTap));
  tap(kTaxiTap);
  EXPECT_TRUE(logContains("POSX*561.000000,POSY*560.000000"));
  // Put the taxi over the camera area and the replay sprite: neither answers.
  view->taxi()->setPosition(kCameraTap - Vec2(0, 20));
  tap(kCameraTap);
  EXPECT_EQ(plays(Phase2_Crain::kCameraClick), 0);
  view->taxi()->setPosition(kReplayTap - Vec2(0, 20));
  tap(kReplayTap);
  step(1);
  EXPECT_EQ(runningCrane(), view);
  EXPECT_EQ(plays(Phase2_Crain::kClick), 0);
}

// --- roof strokes ------------------------------------------------------------------------------------

struct RoofTest : CraneTest {
  void SetUp() override {
    CraneTest::SetUp();
    startPlaying();
    placeAllBlocks();
  }
};

TEST_F(RoofTest, FiveStrokesChangeTheRoofAndMoveTheHand) {
  const char* pictures[] = {"Phase2_up2.png", "Phase2_up3.png", "Phase2_up4.png", "Phase2_up5.png"};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const int drags = plays(Phase2_Crain::kDrag);
    strokeStage(s);
    EXPECT_EQ(view->roofStage(), s + 1);
    EXPECT_EQ(pictureOf(view->roof()), pictures[s]);
    EXPECT_EQ(plays(Phase2_Crain::kDrag), drags + 1);
    const Phase2_Crain::RoofRow& row = Phase2_Crain::roofTable()[static_cast<std::size_t>(s)];
    EXPECT_EQ(view->hand()->getPosition(), row.hintFrom + Vec2(50, 0));
    EXPECT_EQ(view->roof()->getLocalZOrder(), 5);
    EXPECT_EQ(view->cabin()->getLocalZOrder(), 6);
    EXPECT_EQ(view->isRoofDragging(), 0);
  }
  strokeStage(4);
  EXPECT_EQ(view->roofStage(), 5);
  EXPECT_EQ(pictureOf(view->roof()), "Phase2_up6.png");
}

TEST_F(RoofTest, AStrokeStartsOnlyOnTheCurrentStartTarget) {
  // Targets of other stages, the middle target and the start target of the next stage.
  for (int i : {0, 3, 4, 6, 12}) {
    SCOPED_TRACE(i);
    touchDown(0, target(i));
    EXPECT_EQ(view->isRoofDragging(), 0);
    touchUp(0, target(i));
  }
  // Sliding onto the start target later does not start a stroke either.
  touchDown(0, target(0));
  touchMove(0, target(2));
  touchMove(0, target(3));
  touchMove(0, target(4));
  EXPECT_EQ(view->isRoofDragging(), 0);
  EXPECT_EQ(view->roofStage(), 0);
  touchUp(0, target(4));
  touchDown(0, target(2));
  EXPECT_EQ(view->isRoofDragging(), 1);
  EXPECT_EQ(view->roofBrush()->getPosition(), target(2));
  touchUp(0, target(2));
}

TEST_F(RoofTest, LiftingAfterTwoTargetsLosesTheStrokeAndBackAndForthFinishes) {
  const Vec2 nearTwo{440, 665};   // touches targets 1 and 2, not 3
  const Vec2 nearFour{510, 620};  // touches targets 4 and 5, not 3
  touchDown(0, target(2));
  touchMove(0, nearTwo);
  touchMove(0, nearFour);
  EXPECT_EQ(view->roofTargetHit(2), 1);
  EXPECT_EQ(view->roofTargetHit(4), 1);
  EXPECT_EQ(view->roofTargetHit(3), 0);
  touchUp(0, nearFour);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(view->roofTargetHit(i), 0) << i;
  EXPECT_EQ(view->roofStage(), 0);

  touchDown(0, target(2));
  touchMove(0, nearFour);
  touchMove(0, nearTwo);
  EXPECT_EQ(view->roofStage(), 0);
  touchMove(0, target(3));  // the last of the three, finger still down
  EXPECT_EQ(view->roofStage(), 1);
  // The same stroke goes on but finishes nothing more.
  touchMove(0, target(5));
  touchMove(0, target(6));
  EXPECT_EQ(view->roofStage(), 1);
  touchUp(0, target(6));
}

TEST_F(RoofTest, LeavingTheCorridorCancelsTheStroke) {
  touchDown(0, target(2));
  touchMove(0, {440, 665});  // targets 1 and 2
  ASSERT_EQ(view->roofTargetHit(2), 1);
  ASSERT_FALSE(view->roofStrip()->getBoundingBox().intersectsRect(
      Rect(kOffStrip.x - 15, kOffStrip.y - 15, 30, 30)));
  touchMove(0, kOffStrip);
  EXPECT_EQ(view->isRoofDragging(), 0);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(view->roofTargetHit(i), 0) << i;
  // Coming back does not resume it, and the panel stays hidden until the finger is lifted.
  touchMove(0, target(4));
  EXPECT_EQ(view->roofStage(), 0);
  EXPECT_FALSE(panelVisible());
  touchUp(0, target(4));
  EXPECT_TRUE(panelVisible());
}

TEST_F(RoofTest, AnyMovementHidesThePanelAndReplayUntilTheStageOrTheLift) {
  touchDown(0, {900, 100});
  touchMove(0, {910, 100});
  EXPECT_FALSE(panelVisible());
  EXPECT_FALSE(view->replay()->isVisible());
  EXPECT_TRUE(logContains("button====POSX*910.000000,POSY*100.000000"));
  touchUp(0, {910, 100});
  EXPECT_TRUE(panelVisible());
  EXPECT_TRUE(view->replay()->isVisible());

  touchDown(0, target(2));
  touchMove(0, target(3));  // finishes stage 0: shown again
  EXPECT_TRUE(panelVisible());
  EXPECT_TRUE(view->replay()->isVisible());
  touchMove(0, target(4));
  EXPECT_FALSE(panelVisible());
  touchUp(0, target(4));
  EXPECT_TRUE(panelVisible());
}

TEST_F(RoofTest, CompletionCelebratesAndReturnsToTheMapTwoSecondsLater) {
  stepSeconds(2.1);
  for (int s = 0; s < 4; ++s) {
    strokeStage(s);
    stepSeconds(2.1);  // the praise latch of each stroke is over
  }
  ASSERT_FALSE(view->isVoiceBusy());
  strokeStage(4);
  EXPECT_EQ(view->roofStage(), 5);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_EQ(view->hand()->getOpacity(), 0);
  EXPECT_EQ(plays(Phase2_Crain::kDoneVoice), 1);
  EXPECT_TRUE(view->isVoiceBusy());
  EXPECT_TRUE(panelVisible());
  stepSeconds(0.15);
  EXPECT_EQ(view->particleLayer()->getBurstKind(), ParticleSetup::kPhaseComplete);
  EXPECT_EQ(view->particleLayer()->getBurstPoint(), Vec2(512, 384));
  // Touch is off: the replay does not answer.
  tap(kReplayTap);
  step(1);
  EXPECT_EQ(runningCrane(), view);
  stepSeconds(1.7);
  EXPECT_EQ(runningCrane(), view);
  stepSeconds(0.2);
  EXPECT_TRUE(mapIsRunning());
  // The completion line and the burst sound run on into the map.
  EXPECT_TRUE(playing(Phase2_Crain::kDoneVoice));
  EXPECT_EQ(Level_No, 5);
  EXPECT_EQ(par, nullptr);  // the crane layer is gone, and so is the pointer to its burst layer
}

TEST_F(RoofTest, CompletionLineIsSkippedRightAfterAPraiseLine) {
  for (int s = 0; s < 4; ++s) strokeStage(s);
  ASSERT_TRUE(view->isVoiceBusy());
  strokeStage(4);
  EXPECT_EQ(view->roofStage(), 5);
  EXPECT_EQ(plays(Phase2_Crain::kDoneVoice), 0);
}

TEST_F(RoofTest, BackKeyDuringTheLastTwoSecondsCancelsTheAutomaticReturn) {
  for (int s = 0; s < 5; ++s) strokeStage(s);
  ASSERT_EQ(view->roofStage(), 5);
  stepSeconds(0.5);
  pressBack();
  step(1);
  ASSERT_TRUE(mapIsRunning());
  Scene* map = Director::getInstance()->getRunningScene();
  stepSeconds(2.0);
  EXPECT_EQ(Director::getInstance()->getRunningScene(), map);
}

TEST_F(CraneTest, AStrokeCanStartBeforeTheFifthBlockLands) {
  startPlaying();
  for (int i = 0; i < 4; ++i) placeBlock();
  tap(hookTap());
  stepSeconds(1.05);
  tap(hookTap());
  stepSeconds(0.35);
  ASSERT_EQ(view->placedBlockCount(), 5);
  ASSERT_FALSE(view->wallPiece(6)->isVisible());
  strokeStage(0);
  EXPECT_EQ(view->roofStage(), 1);
}

// --- exits -------------------------------------------------------------------------------------------

TEST_F(CraneTest, ReplayRestartsFromZeroAtOnceEvenWhileTheCraneIsBusy) {
  startPlaying();
  placeBlock();
  tap(hookTap());
  ASSERT_TRUE(view->isCraneBusy());
  const unsigned loop = audio().playEffect("particle.mp3", true);
  Phase2_Crain* old = view;
  ParticleSetup* oldPar = par;
  tap(kReplayTap);
  step(1);
  Phase2_Crain* fresh = runningCrane();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_NE(par, oldPar);
  EXPECT_EQ(par, fresh->particleLayer());
  EXPECT_EQ(fresh->placedBlockCount(), 0);
  EXPECT_FALSE(fresh->isTouchEnabled());
  EXPECT_FALSE(audio().isEffectPlaying(loop));
  EXPECT_TRUE(playing(Phase2_Crain::kClick));
  EXPECT_TRUE(playing(Phase2_Crain::kIntroVoice));
  EXPECT_EQ(logCount("sendScreen(\"brindlewerks_Phase2_Crain\")"), 2);
}

TEST_F(CraneTest, PanelMapItemLeavesAndStopsTheEffects) {
  startPlaying();
  SettingPanel* panel = view->settingPanel();
  tap(panel->getMenu()->convertToWorldSpace(panel->getSettingsItem()->getPosition()));
  stepSeconds(1.1);
  ASSERT_TRUE(panel->getMapItem()->isEnabled());
  const Vec2 mapItem = panel->getMenu()->convertToWorldSpace(panel->getMapItem()->getPosition());
  const unsigned loop = audio().playEffect("particle.mp3", true);
  tap(mapItem);
  step(1);
  EXPECT_TRUE(mapIsRunning());
  EXPECT_FALSE(audio().isEffectPlaying(loop));
}

}  // namespace
