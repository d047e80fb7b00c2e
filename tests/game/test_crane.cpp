// The crane activity: build and intro, the crane swing and the five drops, latched voices, camera and
// taxi, the roof strokes, the completion and the exits. The points, files and times are the activity's
// own, written out here; nothing is read back from the class's tables.
#include <gtest/gtest.h>

#include <cmath>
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

constexpr const char* kIntroVoice = "Phase2_time to construct the house.mp3";
constexpr const char* kRoofVoice = "Phase2_arrange the roof angles properly.mp3";
constexpr const char* kOneMoreVoice = "Phase2_do it 1 more time.mp3";
constexpr const char* kSlideVoice = "Phase2_now slide your finger to put on the roof shade.mp3";
constexpr const char* kDoneVoice = "Phase2_wow it's done now.mp3";
constexpr const char* kClick = "Phase1_Other button.mp3";
constexpr const char* kWheel = "Phase2_Crane wheel.mp3";
constexpr const char* kPick = "Phase2_upper block pick.mp3";
constexpr const char* kPut = "Phase2_upper block put on wall.mp3";
constexpr const char* kDrag = "Phase2_Upper white part drag.mp3";
constexpr const char* kCameraClick = "Phase2_camera click.mp3";
constexpr const char* kBurstSound = "particle.mp3";
// The praise lines, by arc4random() modulo 6.
constexpr const char* kPraise[6] = {"Phase2_aw you going good.mp3", "Phase2_good job.mp3",
                                    "Phase2_that's correct.mp3",    "Phase2_that's done.mp3",
                                    "Phase2_that's nice.mp3",       "Phase2_weldone.mp3"};

// Design points; on the default 1024 x 768 window they are window points.
constexpr Vec2 kHookHome{698.609253f, 624.516785f};
constexpr Vec2 kSwingHook[4] = {{432.070923f, 561.611145f},
                                {360.24826f, 475.764404f},
                                {316.311584f, 362.92337f},
                                {260.377441f, 305.043701f}};
struct Drop {
  Vec2 ring, hook, landing, burst;
};
constexpr Drop kDrops[5] = {
    {{500.002533f, 640.486389f}, {501.948059f, 650.457275f}, {475.948059f, 593.637756f}, {501.948059f, 563.637756f}},
    {{558.85498f, 638.459778f}, {558.85498f, 645.431274f}, {501.948059f, 563.637756f}, {536.967712f, 538.670044f}},
    {{614.789124f, 627.516174f}, {613.816345f, 635.460388f}, {536.967712f, 538.670044f}, {576.851196f, 504.704254f}},
    {{657.752991f, 627.516174f}, {657.752991f, 632.46106f}, {576.851196f, 504.704254f}, {620.813782f, 470.738434f}},
    {{}, {689.6922f, 628.488892f}, {620.813782f, 470.738434f}, {662.778992f, 438.799225f}},
};
constexpr Vec2 kTargets[13] = {
    {411.156433f, 680.369873f}, {431.098175f, 667.399597f}, {457.038635f, 652.483826f}, {474.062073f, 642.431946f},
    {499.029755f, 628.488892f}, {520.917053f, 615.518677f}, {542.966431f, 603.52124f},  {563.88092f, 591.523743f},
    {585.768188f, 577.58075f},  {607.817627f, 566.637085f}, {628.732117f, 554.639648f}, {646.728333f, 544.668762f},
    {666.670044f, 530.644714f},
};
// The roof picture after stage s, and the next hand hint (the hand stands 50 points right of them).
struct Stage {
  const char* picture;
  Vec2 handFrom, handTo;
};
constexpr Stage kStages[5] = {{"Phase2_up2.png", {501.948059f, 633.514893f}, {544.911987f, 607.493347f}},
                              {"Phase2_up3.png", {544.911987f, 607.493347f}, {586.903076f, 580.580139f}},
                              {"Phase2_up4.png", {588.848633f, 578.553528f}, {631.812561f, 555.612427f}},
                              {"Phase2_up5.png", {631.812561f, 555.612427f}, {664.724487f, 525.699829f}},
                              {"Phase2_up6.png", {}, {}}};
constexpr Vec2 kFirstRoofHint{459.95694f, 660.428101f};
constexpr Vec2 kFirstRoofHintTo{501.948059f, 633.514893f};
constexpr Vec2 kHandParked{1000000, 1000000};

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
    markNow();  // the creation
    step(1);
  }
  // Past the intro: touch is on.
  void startPlaying(unsigned seed = 3) {
    start(seed);
    stepSeconds(1.85);
    ASSERT_TRUE(view->isTouchEnabled());
  }

  // When the last play of `file` started, from the mark (-1 when it never played).
  double startedAt(const std::string& file) const {
    const auto* p = lastPlay(file);
    return p ? p->startedAt - mark() : -1;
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
    for (int i = 0; i < 5; ++i) placeBlock();
    ASSERT_EQ(view->placedBlockCount(), 5);
  }
  // The stroke of stage s, start target to the last one, finger lifted.
  void strokeStage(int s) {
    touchDown(0, kTargets[2 * s + 2]);
    touchMove(0, kTargets[2 * s + 3]);
    touchMove(0, kTargets[2 * s + 4]);
    touchUp(0, kTargets[2 * s + 4]);
  }

  int praisePlays() const {
    int n = 0;
    for (const char* line : kPraise) n += plays(line);
    return n;
  }
  bool panelVisible() const { return view->settingPanel()->getMenu()->isVisible(); }
  // Halfway through its 1 s slide (after the 0.1 s wait) the hand is on the line between the two
  // points, 50 points right of them, well inside it.
  void expectHandSliding(Vec2 from, Vec2 to) const {
    const Vec2 a = from + Vec2(50, 0), d = to - from, p = view->hand()->getPosition() - a;
    const float len2 = d.x * d.x + d.y * d.y;
    const float along = (p.x * d.x + p.y * d.y) / len2;
    const float aside = std::abs(p.x * d.y - p.y * d.x) / std::sqrt(len2);
    EXPECT_GT(along, 0.2f);
    EXPECT_LT(along, 0.8f);
    EXPECT_LT(aside, 0.5f);
  }

};

// --- build and intro ---------------------------------------------------------------------------------

// On 1280 x 800 the factors differ (1.25 and 800/768), so a point or a scale taken from the wrong axis
// shows.
struct CraneLayoutTest : CraneTest {
  Size windowSize() const override { return Size(1280, 800); }
};

TEST_F(CraneLayoutTest, BuildsTheSceneAsLaidOut) {
  start();
  const float fx = 1.25f, fy = 800.0f / 768.0f, u = (fx + fy) / 2;
  auto at = [&](float x, float y) { return Vec2(x * fx, y * fy); };
  auto perAxis = [&](float kx, float ky) { return Vec2(kx * fx, ky * fy); };
  const Vec2 uni(u, u), uni15(1.5f * u, 1.5f * u);
  const float kAny = NAN;  // rocking or pulsing: not checked
  const Vec2 mid(0.5f, 0.5f), bottom(0.5f, 0), top(0.5f, 1);

  struct Row {
    std::string name;
    Node* node;
    const char* picture;
    Vec2 point, scale;
    float rotation;
    int z;
    bool visible;
    Vec2 anchor;
  };
  std::vector<Row> rows = {
      {"background", view->background(), "Phase2_background_ipad.png", at(512, 384), perAxis(1, 1), 0, 0, true, mid},
      {"stand", view->craneStand(), "Phase2_cren_stend.png", at(249.352753f, 506.730835f), perAxis(1, 1), 0, 0, true, mid},
      {"taxi", view->taxi(), "taxi.png", at(560.962646f, 538.670044f), perAxis(1, 1), 0, 0, true, bottom},
      {"house", view->house(), "Phase2_hause.png", at(571.825195f, 386.918304f), perAxis(1, 1), 0, 0, true, mid},
      {"shadow 0", view->treeShadow(0), "sedow.png", at(1006.165955f, 289.074097f), perAxis(1, 1), kAny, 0, true, mid},
      {"shadow 1", view->treeShadow(1), "sedow.png", at(784.537048f, 650.457275f), perAxis(1, 1), kAny, 0, true, mid},
      {"tree 0", view->tree(0), "tree.png", at(988.331848f, 240.19252f), perAxis(1, 1), kAny, 0, true, bottom},
      {"tree 1", view->tree(1), "tree.png", at(777.565552f, 605.547791f), perAxis(1, 1), kAny, 0, true, bottom},
      {"roof", view->roof(), "Phase2_up1.png", at(559.827759f, 520.673828f), perAxis(1, 1), 0, 0, true, mid},
      {"hook", view->hook(), "Phase2_hook.png", at(kHookHome.x, kHookHome.y), perAxis(1, 1), 0, 0, true, mid},
      {"cabin", view->cabin(), "Ph2_cren1.png", at(453.958191f, 665.454102f), perAxis(1, 1), 0, 1, true, mid},
      {"swing-out area", view->swingOutArea(), "Ph2_cren1.png", at(453.958191f, 665.454102f), perAxis(1, 1), 0, 1, false, mid},
      {"swing-back area", view->swingBackArea(), "Ph2_cren6.png", at(271.240021f, 670.398987f), perAxis(1, 1), 0, 1, false, mid},
      {"truck", view->truck(), "Phase2_truck.png", at(237.51741f, 48.201401f), perAxis(1, 1), 0, 0, true, bottom},
      {"camera area", view->cameraArea(), "tree.png", at(770.594055f, 184.258392f), perAxis(0.5f, 0.7f), 0, 0, false, mid},
      {"roof strip", view->roofStrip(), "Phase2_hook_rope.png", at(539.885986f, 605.547791f), perAxis(4, 10.2f), 120, -10, true, mid},
      {"roof brush", view->roofBrush(), "Phase2_hidden copy.png", at(100, 100), uni15, 0, 0, true, mid},
      {"hand", view->hand(), "Indication_Hand.png", kHandParked, uni, 0, 10000, true, mid},
      {"replay", view->replay(), "repla.png", at(70, 700), uni, 0, 100, true, mid},
  };
  const Vec2 lower[7] = {{427.044952f, 579.607361f}, {458.984161f, 553.585815f}, {498.057007f, 528.699158f},
                         {536.967712f, 503.731476f}, {580.904358f, 469.765686f}, {628.732117f, 433.85434f},
                         {669.750488f, 399.88855f}};
  const float lowerScaleX[7] = {0.85f, 0.9f, 0.93f, 0.95f, 1, 1.05f, 1};
  const Vec2 piece[7] = {{436.124115f, 611.54657f}, {461.091827f, 587.551636f}, {501.948059f, 563.637756f},
                         {536.967712f, 538.670044f}, {576.851196f, 504.704254f}, {620.813782f, 470.738434f},
                         {662.778992f, 438.799225f}};
  const float rotation[7] = {6.5f, 6.5f, 6.5f, 3, 3, 3, 2.5f};
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    // The Part's "x scale" of the lower row multiplies the x factor; both rows keep y scale 1 (times y).
    rows.push_back({"lower " + n, view->lowerRow(i), "Phase2_block1.png", at(lower[i].x, lower[i].y),
                    perAxis(lowerScaleX[i], 1), rotation[i], 0, true, mid});
    rows.push_back({"piece " + n, view->wallPiece(i), "Phase2_block3.png", at(piece[i].x, piece[i].y),
                    perAxis(1, 1), rotation[i], 0, i < 2, mid});
  }
  const Vec2 rope[4] = {{431.098175f, 627.516174f}, {359.275482f, 574.58136f}, {316.311584f, 516.701721f},
                        {259.404694f, 508.676392f}};
  const float ropeScaleY[4] = {3, 5, 9, 12};
  for (int n = 0; n < 4; ++n)
    rows.push_back({"rope " + std::to_string(n + 1), view->ropeFrame(n + 1), "Phase2_hook_rope.png",
                    at(rope[n].x, rope[n].y), perAxis(1, ropeScaleY[n]), 0, 0, false, mid});
  const Vec2 block[5] = {{284.372375f, 284.129181f}, {272.374908f, 279.227997f}, {261.51236f, 273.229263f},
                         {249.514877f, 268.284363f}, {236.544647f, 262.285629f}};
  for (int b = 0; b < 5; ++b)
    rows.push_back({"truck block " + std::to_string(b), view->truckBlock(b), "Phase2_block.png",
                    at(block[b].x, block[b].y), perAxis(1, 1), 0, 0, true, top});
  for (int i = 0; i < 13; ++i)
    rows.push_back({"roof target " + std::to_string(i), view->roofTarget(i), "Phase2_hidden copy.png",
                    at(kTargets[i].x, kTargets[i].y), uni15, 0, 0, true, mid});

  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.node, nullptr);
    EXPECT_EQ(r.node->getParent(), view);
    EXPECT_EQ(pictureOf(r.node), r.picture);
    EXPECT_NEAR(r.node->getPositionX(), r.point.x, 0.01f);
    EXPECT_NEAR(r.node->getPositionY(), r.point.y, 0.01f);
    // Pulsing nodes grow by at most half a percent.
    EXPECT_NEAR(r.node->getScaleX(), r.scale.x, 0.006f * r.scale.x);
    EXPECT_NEAR(r.node->getScaleY(), r.scale.y, 0.006f * r.scale.y);
    if (!std::isnan(r.rotation)) {
      EXPECT_FLOAT_EQ(r.node->getRotation(), r.rotation);
    }
    EXPECT_EQ(r.node->getLocalZOrder(), r.z);
    EXPECT_EQ(r.node->isVisible(), r.visible);
    EXPECT_EQ(r.node->getAnchorPoint(), r.anchor);
  }
  // The corridor's upright box encloses the whole roof edge.
  for (int i = 0; i < 13; ++i)
    EXPECT_TRUE(view->roofStrip()->getBoundingBox().containsPoint(view->roofTarget(i)->getPosition())) << i;
  // The stroke sprites can hardly be seen.
  EXPECT_EQ(view->roofBrush()->getOpacity(), 2);
  EXPECT_EQ(view->roofBrush()->getColor(), (Color3B{255, 255, 0}));
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(view->roofTarget(i)->getOpacity(), 2) << i;
    EXPECT_EQ(view->roofTarget(i)->getColor(), (Color3B{255, 0, 0})) << i;
  }
  // The wheel smoke is the particle member until the first flash.
  ASSERT_NE(view->particle(), nullptr);
  EXPECT_EQ(view->particle()->getPosition(), at(335.51741f, 125));
  EXPECT_FLOAT_EQ(view->particle()->getRotation(), 30);
  EXPECT_FLOAT_EQ(view->particle()->getScaleX(), fx);
  EXPECT_FLOAT_EQ(view->particle()->getScaleY(), fy);
  EXPECT_EQ(view->hintLayer()->getLocalZOrder(), 99);
  EXPECT_EQ(view->particleLayer()->getLocalZOrder(), 99);

  EXPECT_EQ(Level_No, 5);
  EXPECT_TRUE(logContains("sendScreen(\"brindlewerks_Phase2_Crain\")"));
  EXPECT_TRUE(view->isBackKeyEnabled());
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_EQ(par, view->particleLayer());
  ASSERT_NE(view->settingPanel(), nullptr);
  EXPECT_EQ(view->settingPanel()->getLayoutWord(), 1);
  EXPECT_EQ(view->settingPanel()->getReplayNode(), view->replay());

  // The intro line starts with the scene; the ring shows at the hook's first place after 0.2 s.
  EXPECT_EQ(startedAt(kIntroVoice), 0);
  EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), at(kHookHome.x, kHookHome.y));
  expectAt(0.2, [&] { return view->hintLayer()->getRing()->getOpacity() == 255; }, "the ring");
}

TEST_F(CraneTest, TallPhoneMovesOnlyTheBackgroundAndTheCameraArea) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  start();
  const float fx = 1136.0f / 1024, fy = 640.0f / 768;
  EXPECT_EQ(pictureOf(view->background()), "Phase2_background_iphone.png");
  const Rect box = view->background()->getBoundingBox();
  EXPECT_NEAR(box.size.width, 1136, 0.5);
  EXPECT_NEAR(box.size.height, 640, 0.5);
  EXPECT_NEAR(view->cameraArea()->getPositionX(), 690.80896f * fx, 0.01f);
  EXPECT_NEAR(view->cameraArea()->getPositionY(), 180.631134f * fy, 0.01f);
  EXPECT_NEAR(view->hook()->getPositionX(), kHookHome.x * fx, 0.01f);
  EXPECT_NEAR(view->hook()->getPositionY(), kHookHome.y * fy, 0.01f);
  EXPECT_FLOAT_EQ(view->house()->getScaleX(), fx);
  EXPECT_FLOAT_EQ(view->house()->getScaleY(), fy);
}

TEST_F(CraneTest, TouchComesOnAt1Point8WithTheSecondLineWhileBackKeyWorksAtOnce) {
  start();
  tap(hookTap());
  EXPECT_FALSE(view->isCraneBusy());
  EXPECT_EQ(plays(kWheel), 0);
  expectAt(1.8, [&] { return view->isTouchEnabled(); }, "touch");
  EXPECT_EQ(plays(kRoofVoice), 1);
  EXPECT_NEAR(startedAt(kRoofVoice), 1.8, kFrame);
  // Its latch holds for 2 s.
  expectAt(3.8, [&] { return !view->isVoiceBusy(); }, "the latch's end");
}

TEST_F(CraneTest, BackKeyDuringTheIntroStopsTheVoiceAndOpensTheMap) {
  start();
  stepSeconds(0.5);
  ASSERT_TRUE(playing(kIntroVoice));
  pressBack();
  step(1);
  EXPECT_TRUE(mapIsRunning());
  EXPECT_FALSE(playing(kIntroVoice));
  EXPECT_EQ(lastPlay(kIntroVoice)->reason, SimulatedAudioEngine::EndReason::StoppedAll);
}

// --- the swing ---------------------------------------------------------------------------------------

TEST_F(CraneTest, OneCycleFollowsItsTimeline) {
  startPlaying();
  markNow();
  touchDown(0, hookTap());
  touchUp(0, hookTap());
  EXPECT_TRUE(view->isCraneBusy());
  EXPECT_EQ(plays(kClick), 1);
  EXPECT_EQ(plays(kWheel), 1);
  EXPECT_EQ(view->hintLayer()->getRing()->getOpacity(), 0);  // the ring went away
  EXPECT_TRUE(view->ropeFrame(1)->isVisible());
  EXPECT_EQ(view->hook()->getPosition(), kSwingHook[0]);
  expectAt(0.3, [&] { return view->isCarryingBlock() == 1; }, "the pick");
  EXPECT_EQ(view->hook()->getPosition(), kSwingHook[3]);
  EXPECT_EQ(pictureOf(view->cabin()), "Ph2_cren5.png");
  EXPECT_TRUE(view->ropeFrame(4)->isVisible());
  EXPECT_FALSE(view->ropeFrame(3)->isVisible());
  EXPECT_EQ(plays(kPick), 1);
  // The ring waits over the truck.
  EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), kSwingHook[3]);

  // A tap within the busy second is ignored; one at 1.0 s is taken.
  tap(hookTap());
  EXPECT_EQ(plays(kWheel), 1);
  expectAt(1.0, [&] { return !view->isCraneBusy(); }, "the crane's free");
  markNow();
  touchDown(0, hookTap());
  touchUp(0, hookTap());
  EXPECT_EQ(plays(kWheel), 2);
  expectAt(0.3, [&] { return view->placedBlockCount() == 1; }, "the drop");
  EXPECT_EQ(view->isCarryingBlock(), 0);
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(view->ropeFrame(n)->isVisible());
  EXPECT_EQ(pictureOf(view->cabin()), "Ph2_cren1.png");
  EXPECT_EQ(view->hook()->getPosition(), kDrops[0].hook);
  EXPECT_TRUE(view->truckBlock(0)->isFlippedX());
  EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), kDrops[0].ring);

  // The first block flies after 0.1 s for 0.7 s; it lands (wall piece 2, sound, burst) at 1.1 s.
  stepTo(0.4 - kFrame);
  EXPECT_EQ(view->truckBlock(0)->getPosition(), kDrops[0].hook + Vec2(10, -10)) << "still under the hook";
  stepTo(1.1 - kFrame);
  EXPECT_NE(view->truckBlock(0)->getPosition(), kDrops[0].landing) << "still flying";
  expectAt(1.1, [&] { return view->wallPiece(2)->isVisible(); }, "wall piece 2");
  EXPECT_FALSE(view->truckBlock(0)->isVisible());
  EXPECT_EQ(view->truckBlock(0)->getPosition(), kDrops[0].landing);
  EXPECT_EQ(plays(kPut), 1);
  EXPECT_EQ(view->particleLayer()->getBurstKind(), ParticleSetup::kToolComplete);
  EXPECT_EQ(view->particleLayer()->getBurstPoint(), kDrops[0].burst);
  // The burst and its sound follow 0.1 s after the landing.
  expectAt(1.2, [&] { return plays(kBurstSound) == 1; }, "the burst sound");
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
    EXPECT_EQ(view->hook()->getPosition(), kDrops[k - 1].hook);
    EXPECT_EQ(view->truckBlock(k - 1)->getPosition(), kDrops[k - 1].landing);
    EXPECT_EQ(view->particleLayer()->getBurstPoint(), kDrops[k - 1].burst);
    if (k < 5) {
      EXPECT_EQ(view->hintLayer()->getRing()->getPosition(), kDrops[k - 1].ring);
    }
  }
  EXPECT_EQ(plays(kPut), 5);
  // No ring after the fifth drop; the hand slides along the roof instead.
  EXPECT_EQ(view->hintLayer()->getRing()->getOpacity(), 0);
  EXPECT_TRUE(view->hand()->isVisible());
  EXPECT_FLOAT_EQ(view->hand()->getRotation(), -50);
  EXPECT_EQ(view->hand()->getPosition(), kFirstRoofHint + Vec2(50, 0));
  stepSeconds(0.5);
  expectHandSliding(kFirstRoofHint, kFirstRoofHintTo);

  const int wheels = plays(kWheel);
  tap(hookTap());
  tap(kSwingOutOnly);
  EXPECT_EQ(plays(kWheel), wheels);
  EXPECT_FALSE(view->isCraneBusy());
  // The camera still answers.
  tap(kCameraTap);
  EXPECT_EQ(plays(kCameraClick), 1);
}

// A crane tap that the state refuses goes on to the camera and the replay. The camera area or the
// replay sprite is laid over the tapped point; the taxi is elsewhere.
enum class Refusal { Busy, WrongSide, FiveBlocks };
enum class Behind { Camera, Replay };
struct FallThroughCase {
  const char* name;
  Refusal refusal;
  Behind behind;
};

struct FallThroughTest : CraneTest, ::testing::WithParamInterface<FallThroughCase> {};

TEST_P(FallThroughTest, ARefusedCraneTapReachesTheNextTests) {
  const FallThroughCase& c = GetParam();
  startPlaying();
  Vec2 p;
  switch (c.refusal) {
    case Refusal::Busy:  // over the truck, 0.5 s into the swing
      tap(hookTap());
      stepSeconds(0.5);
      ASSERT_TRUE(view->isCraneBusy());
      p = hookTap();
      break;
    case Refusal::WrongSide:  // the swing-back area while the hook is at the house
      p = kSwingBackOnly;
      break;
    case Refusal::FiveBlocks:
      placeAllBlocks();
      stepSeconds(1.0);
      p = hookTap();
      break;
  }
  ASSERT_FALSE(view->taxi()->getBoundingBox().containsPoint(p));
  (c.behind == Behind::Camera ? static_cast<Node*>(view->cameraArea()) : view->replay())->setPosition(p);
  const int wheels = plays(kWheel);
  Phase2_Crain* before = view;
  tap(p);
  step(1);
  EXPECT_EQ(plays(kWheel), wheels);
  if (c.behind == Behind::Camera) {
    EXPECT_EQ(plays(kCameraClick), 1);
  } else {
    EXPECT_NE(runningCrane(), before);
    EXPECT_NE(runningCrane(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Crane, FallThroughTest,
                         ::testing::Values(FallThroughCase{"BusyToCamera", Refusal::Busy, Behind::Camera},
                                           FallThroughCase{"BusyToReplay", Refusal::Busy, Behind::Replay},
                                           FallThroughCase{"WrongSideToCamera", Refusal::WrongSide, Behind::Camera},
                                           FallThroughCase{"WrongSideToReplay", Refusal::WrongSide, Behind::Replay},
                                           FallThroughCase{"FiveBlocksToCamera", Refusal::FiveBlocks, Behind::Camera},
                                           FallThroughCase{"FiveBlocksToReplay", Refusal::FiveBlocks, Behind::Replay}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(plays(kOneMoreVoice), c.oneMore);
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
  markNow();
  view->appreciation_voice();
  EXPECT_EQ(praisePlays(), 1);
  expectAt(2.0, [&] {
    view->appreciation_voice();
    return praisePlays() == 2;
  }, "the next praise line");
}

TEST_F(CraneTest, PraiseLineIsTheDrawModuloSix) {
  startPlaying();
  for (unsigned v = 0; v < 6; ++v) {
    SCOPED_TRACE(v);
    // A seed whose first draw leaves v modulo 6.
    uint64_t seed = 0;
    for (;; ++seed) {
      seedRandom(seed);
      if (engine::arc4random() % 6 == v) break;
    }
    stepSeconds(2.1);  // the latch is free
    seedRandom(seed);
    view->appreciation_voice();
    EXPECT_EQ(audio().history().back().file, kPraise[v]);
  }
}

TEST_F(CraneTest, FifthDropSpeaksTheRoofInstructionTwoSecondsLater) {
  startPlaying();
  for (int i = 0; i < 4; ++i) placeBlock();
  tap(hookTap());
  stepSeconds(3.0);  // every latch is free
  ASSERT_FALSE(view->isVoiceBusy());
  const int praiseBefore = praisePlays();
  markNow();
  touchDown(0, hookTap());
  touchUp(0, hookTap());
  stepTo(0.35);
  EXPECT_EQ(view->placedBlockCount(), 5);
  const int praise = praisePlays();
  EXPECT_EQ(praise - praiseBefore, 1);
  // The landing's praise is refused (the drop's line holds the latch); the instruction comes at 2.3 s.
  expectAt(2.3, [&] { return plays(kSlideVoice) == 1; }, "the roof instruction");
  EXPECT_EQ(praisePlays(), praise);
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
  EXPECT_EQ(plays(kSlideVoice), 0);
}

// --- camera and taxi -------------------------------------------------------------------------------

TEST_F(CraneTest, CameraFlashesAtMostEveryHalfSecondAndKeepsItsFlashes) {
  startPlaying();
  const std::size_t before = view->getChildrenCount();
  markNow();
  touchDown(0, kCameraTap);
  touchUp(0, kCameraTap);
  EXPECT_EQ(plays(kCameraClick), 1);
  ParticleSystem* first = view->particle();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getLocalZOrder(), 10000);
  EXPECT_EQ(first->getPositionType(), ParticleSystem::PositionType::GROUPED);
  EXPECT_FLOAT_EQ(first->getScaleX(), 3);
  EXPECT_FLOAT_EQ(first->getScaleY(), 1);
  EXPECT_EQ(first->getPosition(), Vec2(758.596558f, 230.221664f));
  // A tap one frame before 0.5 s is ignored; one a frame after flashes again.
  stepTo(0.5 - 2 * kFrame);
  tap(kCameraTap);
  EXPECT_EQ(plays(kCameraClick), 1);
  stepTo(0.5);
  tap(kCameraTap);
  EXPECT_EQ(plays(kCameraClick), 2);
  EXPECT_NE(view->particle(), first);
  EXPECT_EQ(view->getChildrenCount(), before + 2);
  EXPECT_EQ(first->getParent(), view);
}

TEST_F(CraneTest, TallPhoneFlashMovesToItsOwnPoint) {
  setWindowSize(1136, 640);
  DesignSpace::classifyWindow();
  startPlaying();
  tap(worldCentre(view->cameraArea()));
  ASSERT_NE(view->particle(), nullptr);
  EXPECT_NEAR(view->particle()->getPositionX(), 700.80896f * 1136 / 1024, 0.01f);
  EXPECT_NEAR(view->particle()->getPositionY(), 240.631134f * 640 / 768, 0.01f);
}

TEST_F(CraneTest, TheTaxiSwallowsTapsOverTheCameraAndReplay) {
  startPlaying();
  ASSERT_TRUE(view->taxi()->getBoundingBox().containsPoint(kTaxiTap));
  tap(kTaxiTap);
  EXPECT_TRUE(logContains("POSX*561.000000,POSY*560.000000"));
  // Put the taxi over the camera area and the replay sprite: neither answers.
  view->taxi()->setPosition(kCameraTap - Vec2(0, 20));
  tap(kCameraTap);
  EXPECT_EQ(plays(kCameraClick), 0);
  view->taxi()->setPosition(kReplayTap - Vec2(0, 20));
  tap(kReplayTap);
  step(1);
  EXPECT_EQ(runningCrane(), view);
  EXPECT_EQ(plays(kClick), 0);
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
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const int drags = plays(kDrag);
    strokeStage(s);
    EXPECT_EQ(view->roofStage(), s + 1);
    EXPECT_EQ(pictureOf(view->roof()), kStages[s].picture);
    EXPECT_EQ(plays(kDrag), drags + 1);
    EXPECT_EQ(view->hand()->getPosition(), kStages[s].handFrom + Vec2(50, 0));
    stepSeconds(0.6);
    expectHandSliding(kStages[s].handFrom, kStages[s].handTo);
    EXPECT_EQ(view->roof()->getLocalZOrder(), 5);
    EXPECT_EQ(view->cabin()->getLocalZOrder(), 6);
    EXPECT_EQ(view->isRoofDragging(), 0);
  }
  strokeStage(4);
  EXPECT_EQ(view->roofStage(), 5);
  EXPECT_EQ(pictureOf(view->roof()), kStages[4].picture);
}

TEST_F(RoofTest, AStrokeStartsOnlyOnTheCurrentStartTarget) {
  // Targets of other stages, the middle target and the start target of the next stage.
  for (int i : {0, 3, 4, 6, 12}) {
    SCOPED_TRACE(i);
    touchDown(0, kTargets[i]);
    EXPECT_EQ(view->isRoofDragging(), 0);
    touchUp(0, kTargets[i]);
  }
  // Sliding onto the start target later does not start a stroke either.
  touchDown(0, kTargets[0]);
  touchMove(0, kTargets[2]);
  touchMove(0, kTargets[3]);
  touchMove(0, kTargets[4]);
  EXPECT_EQ(view->isRoofDragging(), 0);
  EXPECT_EQ(view->roofStage(), 0);
  touchUp(0, kTargets[4]);
  touchDown(0, kTargets[2]);
  EXPECT_EQ(view->isRoofDragging(), 1);
  EXPECT_EQ(view->roofBrush()->getPosition(), kTargets[2]);
  touchUp(0, kTargets[2]);
}

TEST_F(RoofTest, LiftingAfterTwoTargetsLosesTheStrokeAndBackAndForthFinishes) {
  const Vec2 nearTwo{440, 665};   // touches targets 1 and 2, not 3
  const Vec2 nearFour{510, 620};  // touches targets 4 and 5, not 3
  touchDown(0, kTargets[2]);
  touchMove(0, nearTwo);
  touchMove(0, nearFour);
  EXPECT_EQ(view->roofTargetHit(2), 1);
  EXPECT_EQ(view->roofTargetHit(4), 1);
  EXPECT_EQ(view->roofTargetHit(3), 0);
  touchUp(0, nearFour);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(view->roofTargetHit(i), 0) << i;
  EXPECT_EQ(view->roofStage(), 0);

  touchDown(0, kTargets[2]);
  touchMove(0, nearFour);
  touchMove(0, nearTwo);
  EXPECT_EQ(view->roofStage(), 0);
  touchMove(0, kTargets[3]);  // the last of the three, finger still down
  EXPECT_EQ(view->roofStage(), 1);
  // The same stroke goes on but finishes nothing more.
  touchMove(0, kTargets[5]);
  touchMove(0, kTargets[6]);
  EXPECT_EQ(view->roofStage(), 1);
  touchUp(0, kTargets[6]);
}

TEST_F(RoofTest, LeavingTheCorridorCancelsTheStroke) {
  touchDown(0, kTargets[2]);
  touchMove(0, {440, 665});  // targets 1 and 2
  ASSERT_EQ(view->roofTargetHit(2), 1);
  ASSERT_FALSE(view->roofStrip()->getBoundingBox().intersectsRect(
      Rect(kOffStrip.x - 15, kOffStrip.y - 15, 30, 30)));
  touchMove(0, kOffStrip);
  EXPECT_EQ(view->isRoofDragging(), 0);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(view->roofTargetHit(i), 0) << i;
  // Coming back does not resume it, and the panel stays hidden until the finger is lifted.
  touchMove(0, kTargets[4]);
  EXPECT_EQ(view->roofStage(), 0);
  EXPECT_FALSE(panelVisible());
  touchUp(0, kTargets[4]);
  EXPECT_TRUE(panelVisible());
}

TEST_F(RoofTest, ACancelledTouchEndsLikeALift) {
  // A stroke over targets 1 and 2 of the three, then the platform takes the finger.
  const Vec2 nearTwo{440, 665};
  touchDown(0, kTargets[2]);
  touchMove(0, nearTwo);
  ASSERT_FALSE(panelVisible());
  touchCancel(0, nearTwo);
  EXPECT_TRUE(panelVisible());
  EXPECT_TRUE(view->replay()->isVisible());
  // The next touch begins off the start target: it finishes nothing, wherever it goes in the strip.
  touchDown(0, kTargets[3]);
  touchMove(0, kTargets[3] + Vec2(1, 0));
  touchMove(0, kTargets[4]);
  EXPECT_EQ(view->roofStage(), 0);
  EXPECT_EQ(pictureOf(view->roof()), "Phase2_up1.png");
  EXPECT_EQ(plays(kDrag), 0);
  touchUp(0, kTargets[4]);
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

  touchDown(0, kTargets[2]);
  touchMove(0, kTargets[3]);  // finishes stage 0: shown again
  EXPECT_TRUE(panelVisible());
  EXPECT_TRUE(view->replay()->isVisible());
  touchMove(0, kTargets[4]);
  EXPECT_FALSE(panelVisible());
  touchUp(0, kTargets[4]);
  EXPECT_TRUE(panelVisible());
}

TEST_F(RoofTest, CompletionCelebratesAndReturnsToTheMapTwoSecondsLater) {
  stepSeconds(2.1);
  for (int s = 0; s < 4; ++s) {
    strokeStage(s);
    stepSeconds(2.1);  // the praise latch of each stroke is over
  }
  ASSERT_FALSE(view->isVoiceBusy());
  // The move that touches the last of the three is the completion; the mark is set just before it.
  touchDown(0, kTargets[10]);
  for (int i : {11, 12}) {
    markNow();
    touchMove(0, kTargets[i]);
    if (view->roofStage() == 5) break;
  }
  EXPECT_EQ(view->roofStage(), 5);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_EQ(view->hand()->getOpacity(), 0);
  EXPECT_EQ(plays(kDrag), 5);
  EXPECT_EQ(plays(kDoneVoice), 1);
  EXPECT_TRUE(view->isVoiceBusy());
  EXPECT_TRUE(panelVisible());
  EXPECT_EQ(pictureOf(view->roof()), kStages[4].picture);
  EXPECT_EQ(view->particleLayer()->getBurstKind(), ParticleSetup::kPhaseComplete);
  EXPECT_EQ(view->particleLayer()->getBurstPoint(), Vec2(512, 384));
  // The phase-complete burst and its sound 0.1 s later.
  const int burstSounds = plays(kBurstSound);
  expectAt(0.1, [&] { return plays(kBurstSound) == burstSounds + 1; }, "the completion burst sound");
  touchUp(0, kTargets[12]);
  // Touch is off: the replay does not answer.
  tap(kReplayTap);
  step(1);
  EXPECT_EQ(runningCrane(), view);
  expectAt(2.0, [&] { return mapIsRunning(); }, "the map");
  // The completion line runs on into the map.
  EXPECT_TRUE(playing(kDoneVoice));
  EXPECT_EQ(Level_No, 5);
  EXPECT_EQ(par, nullptr);  // the crane layer is gone, and so is the pointer to its burst layer
}

TEST_F(RoofTest, CompletionLineIsSkippedRightAfterAPraiseLine) {
  for (int s = 0; s < 4; ++s) strokeStage(s);
  ASSERT_TRUE(view->isVoiceBusy());
  strokeStage(4);
  EXPECT_EQ(view->roofStage(), 5);
  EXPECT_EQ(plays(kDoneVoice), 0);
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
  EXPECT_TRUE(playing(kClick));
  EXPECT_TRUE(playing(kIntroVoice));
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
