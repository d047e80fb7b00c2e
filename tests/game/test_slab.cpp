// The concrete slab activity: the build, driving the truck, the pour and its timetable, rubbing the
// slab through the canvas, the finale, the voices, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "RCC_View.h"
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

// The default window is 1024 x 768, so design points are GL points here.
constexpr Vec2 kOnTruck{450, 600};
constexpr Vec2 kReplay{67, 708};

// The activity's sounds by the names the game's assets carry.
constexpr const char* kIntroVoice = "phase_4_RCC_time to make the slab now.mp3";
constexpr const char* kTap = "tap button.mp3";
constexpr const char* kTruckLoop = "Phase_4_RCC_truck sound.mp3";
constexpr const char* kPourLoop = "Phase_4_RCC_Concrete pour.mp3";
constexpr const char* kBurstSound = "particle.mp3";
constexpr const char* kFinaleBurstSound = "particle 3.mp3";
constexpr const char* kFinaleVoice = "phase_4_RCC_hey it's ready to use .mp3";
constexpr const char* kMixtureVoice = "phase_4_RCC_put the mixtur on the slab .mp3";
constexpr const char* kMoveTruckVoice = "phase_4_RCC_move the RCC truck .mp3";
constexpr const char* kFingerVoice = "phase_4_RCC_move your finger on slab .mp3";
constexpr const char* kRubSound = "Phase_4_RCC_finger rub.mp3";
constexpr const char* kReplayClick = "Phase1_Other button.mp3";
// Praise choice n (1..5) is entry n - 1.
constexpr const char* kPraise[5] = {
    "phase_4_RCC_lovely .mp3",
    "phase_4_RCC_that's so nice .mp3",
    "phase_4_RCC_you did a perfect job.mp3",
    "phase_4_RCC_you going good .mp3",
    "phase_4_RCC_a aw need to put some here also .mp3",
};

// Rub cells 1..40, row by row.
constexpr float kCellRowY[4] = {193, 290, 380, 450};
constexpr float kCellX[4][10] = {
    {220, 288, 350, 400, 450, 500, 550, 600, 650, 700},
    {240, 288, 350, 400, 450, 500, 550, 600, 650, 700},
    {270, 288, 350, 400, 450, 500, 550, 600, 650, 700},
    {270, 288, 350, 400, 450, 500, 550, 600, 650, 700},
};

// Blobs 1..13: where each stands, and its delay and growth time in the timetable that starts 0.2 s
// after a touch on the truck.
struct BlobCase {
  int blob;
  Vec2 point;
  double delay, duration;
};
constexpr BlobCase kBlobs[13] = {
    {1, {754, 321}, 7, 0},      {2, {642, 321}, 5, 0.1},   {3, {540, 321}, 10, 0.1}, {4, {467, 321}, 7, 0.1},
    {5, {736, 372}, 6, 0.1},    {6, {621, 385}, 4, 0.1},   {7, {510, 411}, 9, 0.1},  {8, {708, 442}, 1, 0.1},
    {9, {584, 481}, 12, 0.1},   {10, {464, 493}, 8, 0.1},  {11, {701, 531}, 0.3, 0.1}, {12, {615, 541}, 0, 0},
    {13, {426, 547}, 2, 0.1},
};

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
  // A fresh slab in place of the running one.
  void restart() {
    Scene* scene = RCC_View::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<RCC_View*>(scene->getChildren().front());
    Director::getInstance()->replaceScene(scene);
    step(1);
  }
  void pourDone() {
    start();
    pour();
  }
  // One touch on the truck, then the whole pour: rubbing is allowed afterwards.
  void pour() {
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
    for (int c = 1; c <= 40; ++c)
      if (view->rubCell(c)->getTag() == tag) ++n;
    return n;
  }
  uint8_t canvasAlphaAt(Vec2 gl) const {
    const Texture2D* t = view->slabCanvas()->getTexture();
    return static_cast<uint8_t>(t->pixelAt(static_cast<int>(gl.x), 767 - static_cast<int>(gl.y)) >> 24);
  }
  float truckX() const { return view->truck()->getPositionX(); }
  int praises() const {
    int n = 0;
    for (const char* l : kPraise) n += plays(l);
    return n;
  }


  // For each blob, the first time since the mark at which it had grown at all and at which it stood at
  // full scale, watched frame by frame until `until`. Counted from the start of the frame that takes the
  // touch, a growth after delay T starts no earlier than T and ends by its duration and two frames (the
  // frame of the event and the one in which the action starts).
  struct Growth {
    double started = -1, full = -1;
  };
  std::array<Growth, 14> watchBlobs(double until) {
    std::array<Growth, 14> g{};
    while (sinceMark() < until - kFrame / 2) {
      step();
      for (int n = 1; n <= 13; ++n) {
        const float sx = view->cementBlob(n)->getScaleX();
        if (sx > 0 && g[n].started < 0) g[n].started = sinceMark();
        if (sx == 1 && g[n].full < 0) g[n].full = sinceMark();
      }
    }
    return g;
  }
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
  for (const BlobCase& b : kBlobs) {
    Sprite* blob = view->cementBlob(b.blob);
    EXPECT_EQ(pictureOf(blob), "RCC_View_part-" + std::to_string(b.blob) + ".png");
    EXPECT_EQ(blob->getPosition(), b.point) << b.blob;
    EXPECT_EQ(blob->getAnchorPoint(), Vec2(1, 1)) << b.blob;
    EXPECT_EQ(blob->getLocalZOrder(), 3) << b.blob;
    EXPECT_FALSE(blob->isVisible()) << b.blob;
    EXPECT_EQ(blob->getScaleX(), 0) << b.blob;
    EXPECT_EQ(blob->getScaleY(), 0) << b.blob;
  }
  const Vec2 zones[4] = {{575, 455}, {470, 455}, {400, 455}, {310, 455}};
  for (int z = 1; z <= 4; ++z) {
    EXPECT_EQ(view->pourZone(z)->getPosition(), zones[z - 1]) << z;
    EXPECT_FLOAT_EQ(view->pourZone(z)->getScaleX(), 5) << z;
    EXPECT_EQ(view->pourZone(z)->getLocalZOrder(), -1) << z;
  }
  EXPECT_EQ(audio().musicState().file, "builder_music.mp3");
  EXPECT_TRUE(audio().musicState().loop);

  // The canvas is the window's size and holds the rough concrete, nothing elsewhere.
  const Texture2D* canvas = view->slabCanvas()->getTexture();
  EXPECT_EQ(canvas->getPixelsWide(), 1024);
  EXPECT_EQ(canvas->getPixelsHigh(), 768);
  EXPECT_EQ(canvasAlphaAt({478, 296}), 255);
  EXPECT_EQ(canvasAlphaAt({900, 700}), 0);
  // Held by the layer itself and, as a child, by the slab layer.
  EXPECT_EQ(view->slabCanvas()->getReferenceCount(), 2u);
}

TEST_F(SlabTest, RubGridLiesOnScreenInFourRows) {
  start();
  const Rect window(0, 0, 1024, 768);
  for (int c = 1; c <= 40; ++c) {
    Sprite* cell = view->rubCell(c);
    const Rect box = cell->getBoundingBox();
    EXPECT_TRUE(window.containsPoint(box.origin) && window.containsPoint({box.getMaxX(), box.getMaxY()})) << c;
    EXPECT_EQ(cell->getPosition(), Vec2(kCellX[(c - 1) / 10][(c - 1) % 10], kCellRowY[(c - 1) / 10])) << c;
    EXPECT_FLOAT_EQ(cell->getScaleX(), 5) << c;
    EXPECT_FLOAT_EQ(cell->getScaleY(), 10) << c;
    EXPECT_EQ(cell->getTag(), 1) << c;
    EXPECT_EQ(cell->getOpacity(), 2) << c;
    EXPECT_EQ(cell->getLocalZOrder(), -50) << c;
  }
}

// Each piece of the scene: its picture, its parent, its depth and its design point (1024 x 768, so GL
// points); the truck, its back part and its pipe jiggle by a unit.
TEST_F(SlabTest, EveryPieceHasItsPictureParentDepthAndPoint) {
  start();
  struct Piece {
    const char* what;
    Node* node;
    Node* parent;
    int z;
    const char* picture;
    Vec2 point;
    float slack;
  };
  const Piece pieces[] = {
      {"background", view->background(), view, 0, "RCC_View_background_ipad.png", {512, 384}, 0},
      {"lower form", view->lowerForm(), view, 2, "RCC_View_RCCC_dwon_part.png", {478, 296}, 0},
      {"steel bars", view->steelBars(), view, 3, "RCC_View_steel_bar.png", {478, 297}, 0},
      {"upper form", view->upperForm(), view, 3, "RCC_View_RCCC_up_part.png", {478, 296}, 0},
      {"truck", view->truck(), view, 1, "", {450, 591}, 1.01f},  // its engine animation runs from the start
      {"tyre 1", view->tyre(0), view->truck(), -1, "RCC_View_tyre.png", {53, 20}, 0},
      {"tyre 2", view->tyre(1), view->truck(), -1, "RCC_View_tyre.png", {217, 25}, 0},
      {"tyre 3", view->tyre(2), view->truck(), -1, "RCC_View_tyre.png", {420, 25}, 0},
      {"back part", view->backPart(), view, 5, "RCC_View_back_part.png", {451, 595}, 1.01f},
      {"pipe", view->pipe(), view, 4, "RCC_View_pipe.png", {664, 568}, 1.01f},
      {"shadow", view->shadow(), view->truck(), -1, "RCC_view_sedow.png", {292, 114}, 0},
      {"tree", view->tree(), view, 1, "RCC_View_tree.png", {-5, 565}, 0},
      {"stream", view->pourStream(), view, 6, "RCC_View_pipe-cement-1.png", {647, 464}, 0},
      {"slab layer", view->slabLayer(), view, 10, "", {0, 0}, 0},
      {"eraser", view->eraserBrush(), view, -12, "fullBlocker_new.png", {512, 300}, 0},
      {"smooth slab", view->smoothSlab(), view->slabLayer(), 4, "RCC_View_cement3new.png", {478, 296}, 0},
      {"rough concrete", view->roughConcrete(), view->slabLayer(), 5, "Phase4_cement2.png", {478, 296}, 0},
      {"canvas", view->slabCanvas(), view->slabLayer(), 5, "", {512, 384}, 0},
      {"finale burst", view->phaseBurst(), view, 50, "", {512, 384}, 0},
      {"truck hand", view->truckHand(), view, 20, "RCC_View_Indication_Hand.png", {518, 622}, 10.01f},
      {"slab hand", view->slabHand(), view, 50, "RCC_View_Indication_Hand.png", {300, 300}, 400.01f},
      {"replay menu", view->replayMenu(), view, 10, "", {67, 708}, 0},
      {"replay", view->replayItem()->getNormalImage(), view->replayItem(), 0, "RCC_View_repla_btn.png", {}, -1},
      {"truck marker", view->truckMarker(), view, -10, "fullBlocker_new.png", {486, 622}, 0},
      {"tool burst", view->toolBurst(), view, 50, "", {486, 622}, 0},
  };
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    ASSERT_NE(p.node, nullptr);
    EXPECT_EQ(p.node->getParent(), p.parent);
    EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    if (*p.picture) {
      EXPECT_EQ(pictureOf(p.node), p.picture);
    }
    if (p.slack >= 0) {
      EXPECT_NEAR(p.node->getPositionX(), p.point.x, p.slack + 0.01f);
      EXPECT_NEAR(p.node->getPositionY(), p.point.y, 0.01f);
    }
  }
  EXPECT_EQ(pictureOf(view->replayItem()->getSelectedImage()), "RCC_View_repla_btn.png");
  EXPECT_FLOAT_EQ(view->truckMarker()->getScaleX(), 80);
  EXPECT_FLOAT_EQ(view->truckMarker()->getScaleY(), 40);
  EXPECT_FLOAT_EQ(view->eraserBrush()->getScale(), 5);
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

// The shadow sits against the truck as in the 1024 x 768 layout, where the truck's box is x 210..690,
// y 491..691 (480 x 200) and the shadow's x 262..742, y 575..635 (480 x 60): its box starts 52/480 of
// the truck's width right of the truck's left edge and 84/200 of its height above its bottom, as wide
// as the truck and 60/200 of its height tall, on every window.
TEST_F(SlabTest, ShadowSitsUnderTheTruckAsInTheDesignLayoutOnEveryWindow) {
  struct Window {
    float w, h;
  };
  for (const Window win : {Window{1024, 768}, Window{2048, 1536}, Window{1280, 800}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(win.w)) + "x" + std::to_string(static_cast<int>(win.h)));
    setWindowSize(win.w, win.h);
    DesignSpace::classifyWindow();
    if (!view) start();
    else restart();
    const Rect truck = view->truck()->getBoundingBox();
    const Rect shadow = view->truck()->getNodeToWorldTransform().applyToRect(view->shadow()->getBoundingBox());
    const float tol = 0.01f * truck.size.width / 480;
    EXPECT_NEAR(shadow.getMinX(), truck.getMinX() + truck.size.width * 52 / 480, tol);
    EXPECT_NEAR(shadow.getMinY(), truck.getMinY() + truck.size.height * 84 / 200, tol);
    EXPECT_NEAR(shadow.size.width, truck.size.width, tol);
    EXPECT_NEAR(shadow.size.height, truck.size.height * 60 / 200, tol);
    EXPECT_NEAR(truck.size.width, 480 * DesignSpace::uniformScale(), 0.01f);
    EXPECT_EQ(view->shadow()->getParent(), view->truck());
    EXPECT_EQ(view->shadow()->getLocalZOrder(), -1);
  }
}

TEST_F(SlabTest, IntroVoiceAtOneAndAHalfSeconds) {
  markNow();
  start();
  stepTo(1.5 - kFrame);
  EXPECT_EQ(plays(kIntroVoice), 0);
  stepTo(1.5 + kFrame);
  EXPECT_EQ(plays(kIntroVoice), 1);
  stepSeconds(5);
  EXPECT_EQ(plays(kIntroVoice), 1);
}

// --- the truck ----------------------------------------------------------------------------------------

TEST_F(SlabTest, FirstTouchOnTruckStartsThePour) {
  start();
  markNow();
  touchDown(0, kOnTruck);
  EXPECT_EQ(view->touchMode(), 1);
  EXPECT_EQ(plays(kTap), 1);
  EXPECT_TRUE(playing(kTruckLoop));
  EXPECT_TRUE(playing(kPourLoop));
  EXPECT_EQ(plays(kBurstSound), 1);
  EXPECT_FALSE(view->truckHand()->isVisible());
  EXPECT_TRUE(view->pourStream()->isVisible());
  EXPECT_FALSE(view->firstTouchBurst());
  EXPECT_FALSE(view->firstTouchPour());
  EXPECT_TRUE(logContains(" POSX --> 450 , POSY-->600  "));
  touchUp(0, kOnTruck);
  EXPECT_EQ(view->touchMode(), 0);
  // Exactly one truck loop, stopped by the lift; the pour loop plays on.
  EXPECT_EQ(plays(kTruckLoop), 1);
  EXPECT_FALSE(playing(kTruckLoop));
  EXPECT_TRUE(playing(kPourLoop));

  // The voices come 2 s and 4 s after the touch.
  stepTo(2 - kFrame);
  EXPECT_EQ(plays(kMixtureVoice), 0);
  stepTo(2 + kFrame);
  EXPECT_EQ(plays(kMixtureVoice), 1);
  stepTo(4 - kFrame);
  EXPECT_EQ(plays(kMoveTruckVoice), 0);
  stepTo(4 + kFrame);
  EXPECT_EQ(plays(kMoveTruckVoice), 1);
}

TEST_F(SlabTest, TouchOffTruckAndSlabDoesNothing) {
  start();
  touchDown(0, {950, 100});
  EXPECT_EQ(view->touchMode(), 0);
  touchMove(0, {900, 100});
  touchUp(0, {900, 100});
  EXPECT_EQ(plays(kTap), 0);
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

// The stream over one zone at a time (put there directly, so that only that zone lies under it) and
// one move on the truck that steps nothing: the zone's blobs grow on its own timing, long before their
// place in the timetable, and no other blob grows.
TEST_F(SlabTest, StreamOverEachZoneGrowsItsBlobsEarly) {
  struct Grow {
    int blob;
    double delay, duration;
  };
  struct Case {
    int zone;
    Vec2 point;
    std::vector<Grow> grows;
  };
  const Case cases[] = {
      {1, {575, 455}, {{12, 0, 0}, {6, 1, 0.1}, {2, 1, 0.1}, {1, 1, 0}}},
      {2, {470, 455}, {{10, 0.2, 0.1}, {7, 1, 0.1}, {3, 1, 0.1}}},
      {3, {400, 455}, {{9, 0.2, 0.1}, {5, 1, 0.1}, {2, 1, 0.1}}},
      {4, {310, 455}, {{13, 0, 0}, {4, 1, 0.1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("zone " + std::to_string(c.zone));
    if (!view) start();
    else restart();
    view->pourStream()->setPosition(c.point);
    touchDown(0, kOnTruck);
    markNow();
    touchMove(0, kOnTruck);
    ASSERT_EQ(view->pourStream()->getPosition(), c.point);  // no drive step
    // Until 1.15 s after the move: the timetable of the touch (a frame earlier) has only grown blob 12
    // (from 0.2 s) and blob 11 (from 0.5 s) by then; blob 8 follows at 1.2 s.
    const auto g = watchBlobs(1.15);
    std::set<int> grown = {11, 12};
    for (const Grow& w : c.grows) {
      SCOPED_TRACE("blob " + std::to_string(w.blob));
      EXPECT_TRUE(view->cementBlob(w.blob)->isVisible());
      EXPECT_GT(g[w.blob].started, w.delay - kFrame * 0.5);
      EXPECT_GE(g[w.blob].full, 0);
      EXPECT_LE(g[w.blob].full, w.delay + w.duration + kFrame * 2.5);
      grown.insert(w.blob);
    }
    for (int n = 1; n <= 13; ++n) {
      if (!grown.count(n)) {
        EXPECT_LT(g[n].started, 0) << "blob " << n;
      }
    }
    touchUp(0, kOnTruck);
  }
}

// Without driving, one touch on the truck: all thirteen shown at 0.2 s, each grown on its own delay.
TEST_F(SlabTest, TheTimetableGrowsEachBlobOnItsDelay) {
  start();
  markNow();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepTo(0.2 - kFrame);
  for (int n = 1; n <= 13; ++n) EXPECT_FALSE(view->cementBlob(n)->isVisible()) << n;
  const auto g = watchBlobs(12.5);
  for (const BlobCase& b : kBlobs) {
    SCOPED_TRACE("blob " + std::to_string(b.blob));
    const double t = 0.2 + b.delay;
    EXPECT_GT(g[b.blob].started, t - kFrame * 0.5);
    EXPECT_GE(g[b.blob].full, 0);
    EXPECT_LE(g[b.blob].full, t + b.duration + kFrame * 2.5);
  }
}

TEST_F(SlabTest, WithoutDrivingThePourEndsAtTenPointFourSeconds) {
  start();
  markNow();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepTo(0.2 + kFrame);
  for (int n = 1; n <= 13; ++n) EXPECT_TRUE(view->cementBlob(n)->isVisible()) << n;
  EXPECT_EQ(view->blobCount(), 13);
  // The pour ends 10.4 s after the touch.
  stepTo(10.4 - kFrame);
  EXPECT_FALSE(view->slabLayer()->isVisible());
  EXPECT_TRUE(view->pourStream()->isVisible());
  EXPECT_TRUE(playing(kPourLoop));
  stepTo(10.4 + kFrame);
  EXPECT_TRUE(view->slabLayer()->isVisible());
  EXPECT_TRUE(view->slabHand()->isVisible());
  EXPECT_FALSE(view->pourStream()->isVisible());
  EXPECT_FALSE(playing(kPourLoop));
  EXPECT_FALSE(view->rubAllowed());
  // Rubbing and the finger voice from 12.2 s.
  stepTo(12.2 - kFrame);
  EXPECT_FALSE(view->rubAllowed());
  EXPECT_FALSE(view->rubSoundArmed());
  EXPECT_EQ(plays(kFingerVoice), 0);
  stepTo(12.2 + kFrame);
  EXPECT_TRUE(view->rubAllowed());
  EXPECT_TRUE(view->rubSoundArmed());
  EXPECT_EQ(plays(kFingerVoice), 1);
}

TEST_F(SlabTest, LaterTruckTouchesRestartOnlyTheTruckLoopAndTheStreamAnimation) {
  pourDone();
  const auto streamActions = view->pourStream()->getNumberOfRunningActions();
  touchDown(0, kOnTruck);
  stepSeconds(0.4);
  EXPECT_TRUE(playing(kTruckLoop));
  EXPECT_EQ(plays(kPourLoop), 1);
  EXPECT_EQ(plays(kBurstSound), 1);
  EXPECT_EQ(view->pourStream()->getNumberOfRunningActions(), streamActions + 1);
  EXPECT_FALSE(view->pourStream()->isVisible());
  EXPECT_EQ(view->blobCount(), 26);
  touchUp(0, kOnTruck);
  EXPECT_FALSE(playing(kTruckLoop));
  stepSeconds(11);
  EXPECT_EQ(plays(kFingerVoice), 1);  // the pour ends only once
}

TEST_F(SlabTest, NoTruckLoopOutlivesItsTouch) {
  start();
  // A cancelled drag.
  touchDown(0, kOnTruck);
  touchCancel(0, kOnTruck);
  EXPECT_FALSE(playing(kTruckLoop));
  EXPECT_EQ(view->touchMode(), 0);
  // A second finger landing on the truck while the first holds it.
  touchDown(0, kOnTruck);
  touchDown(1, kOnTruck + Vec2(10, 0));
  touchUp(1, kOnTruck + Vec2(10, 0));
  touchUp(0, kOnTruck);
  EXPECT_FALSE(playing(kTruckLoop));
  // A touch inside the truck's box and the slab's at once ends in mode 2, with the truck loop running.
  // The two boxes lie apart on every window, so the truck is brought down over the slab for it.
  view->truck()->setPositionY(400);
  const Vec2 both{450, 440};
  ASSERT_TRUE(view->truck()->getBoundingBox().containsPoint(both));
  ASSERT_TRUE(view->roughConcrete()->getBoundingBox().containsPoint(both));
  touchDown(0, both);
  EXPECT_EQ(view->touchMode(), 2);
  EXPECT_TRUE(playing(kTruckLoop));
  touchUp(0, both);
  EXPECT_FALSE(playing(kTruckLoop));
  EXPECT_EQ(plays(kTruckLoop), 4);
}

TEST_F(SlabTest, PraiseEveryFourteenSecondsFromTheFirstDrag) {
  start();
  touchDown(0, kOnTruck);
  markNow();
  touchMove(0, kOnTruck - Vec2(5, 0));
  touchMove(0, kOnTruck - Vec2(10, 0));  // scheduling again keeps the rhythm
  touchUp(0, kOnTruck - Vec2(10, 0));
  stepTo(14 - kFrame);
  EXPECT_EQ(praises(), 0);
  stepTo(14 + kFrame);
  EXPECT_EQ(praises(), 1);
  stepTo(28 - kFrame);
  EXPECT_EQ(praises(), 1);
  stepTo(28 + kFrame);
  EXPECT_EQ(praises(), 2);
}

TEST_F(SlabTest, PraiseLineIsTheRandomNumberModuloFivePlusOne) {
  start();
  std::set<std::string> heard;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    seedRandom(seed);
    const std::string want = kPraise[engine::arc4random() % 5];
    seedRandom(seed);
    view->approsiate_sound();
    ASSERT_FALSE(audio().history().empty());
    EXPECT_EQ(audio().history().back().file, want) << seed;
    heard.insert(want);
  }
  EXPECT_EQ(heard.size(), 5u);
}

// --- rubbing --------------------------------------------------------------------------------------------

TEST_F(SlabTest, RubbingBeforeItIsAllowedDoesNothing) {
  start();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepSeconds(11);  // slab shown, rubbing not yet allowed
  ASSERT_TRUE(view->slabLayer()->isVisible());
  touchDown(0, {300, 290});
  EXPECT_EQ(view->touchMode(), 2);
  for (int i = 1; i <= 30; ++i) {
    touchMove(0, {300.0f + 10.0f * static_cast<float>(i), 290});
    EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible()) << i;
  }
  touchUp(0, {600, 290});
  EXPECT_EQ(view->rubCount(), 0);
  EXPECT_EQ(cellsWithTag(1), 40);
  EXPECT_EQ(view->eraserBrush()->getPosition(), Vec2(512, 300));
  for (float x = 276; x <= 624; x += 4) EXPECT_EQ(canvasAlphaAt({x, 290}), 255) << x;
}

// Driving and rubbing hide the panel and the replay button at every step; every lift shows them again.
TEST_F(SlabTest, EveryDragStepHidesThePanelAndTheLiftShowsIt) {
  pourDone();
  SettingPanel* panel = view->settingPanel();
  struct Drag {
    const char* what;
    Vec2 from, to;
  };
  for (const Drag& d : {Drag{"rub", {450, 290}, {460, 290}}, Drag{"drive", kOnTruck, kOnTruck - Vec2(5, 0)}}) {
    touchDown(0, d.from);
    EXPECT_TRUE(panel->getMenu()->isVisible()) << d.what;
    touchMove(0, d.to);
    EXPECT_FALSE(panel->getMenu()->isVisible()) << d.what;
    EXPECT_FALSE(view->replayItem()->isVisible()) << d.what;
    touchUp(0, d.to);
    EXPECT_TRUE(panel->getMenu()->isVisible()) << d.what;
    EXPECT_TRUE(view->replayItem()->isVisible()) << d.what;
  }
}

TEST_F(SlabTest, ZeroLengthStrokeErasesAndCountsTheCellUnderIt) {
  pourDone();
  clearLog();
  const Vec2 p{412, 290};  // over cell 14 (400, 290), reaching into 15, clear of 13
  touchDown(0, p);
  EXPECT_EQ(view->touchMode(), 2);
  touchMove(0, p);
  // The brush's 50 x 50 footprint, once, at the touch point.
  EXPECT_EQ(view->eraserBrush()->getPosition(), p);
  for (Vec2 in : {p, p + Vec2(-23, -23), p + Vec2(23, 23), p + Vec2(-23, 23), p + Vec2(23, -23)})
    EXPECT_EQ(canvasAlphaAt(in), 0) << in.x << "," << in.y;
  for (Vec2 out : {p + Vec2(-28, 0), p + Vec2(28, 0), p + Vec2(0, -28), p + Vec2(0, 28)})
    EXPECT_EQ(canvasAlphaAt(out), 255) << out.x << "," << out.y;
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
  // The brush covers the whole stroke from the previous point to the current one, where it ends;
  // nothing beyond its half width of 25 around either end.
  EXPECT_EQ(view->eraserBrush()->getPosition(), Vec2(340, 200));
  for (int x = 277; x <= 363; ++x) EXPECT_EQ(canvasAlphaAt({static_cast<float>(x), 200}), 0) << x;
  EXPECT_EQ(canvasAlphaAt({272, 200}), 255);
  EXPECT_EQ(canvasAlphaAt({368, 200}), 255);
  EXPECT_EQ(canvasAlphaAt({320, 228}), 255);
  touchUp(0, {340, 200});
}

TEST_F(SlabTest, RubSoundAtMostOncePerEightTenthsInsideTheSlab) {
  pourDone();
  // Outside the sound area (x <= 250) the rub stays silent.
  touchDown(0, {200, 300});
  touchMove(0, {210, 300});
  EXPECT_EQ(plays(kRubSound), 0);
  // Frame R is the first of the 48 frames of 0.8 s; moves are taken before the frame's timers, so the
  // move of frame R + 47 still finds the sound unarmed and the one of R + 48 plays it.
  touchMove(0, {400, 300});
  EXPECT_EQ(plays(kRubSound), 1);
  EXPECT_FALSE(view->rubSoundArmed());
  touchMove(0, {420, 300});
  step(45);
  touchMove(0, {440, 300});  // R + 47
  EXPECT_EQ(plays(kRubSound), 1);
  touchMove(0, {460, 300});  // R + 48
  EXPECT_EQ(plays(kRubSound), 2);
  touchUp(0, {460, 300});
}

// The rub sound's area is x 250..700, y 173..470, edges excluded; each case waits out the 0.8 s gap.
TEST_F(SlabTest, RubSoundOnlyStrictlyInsideItsArea) {
  pourDone();
  struct Case {
    Vec2 at;
    bool plays;
  };
  const Case cases[] = {
      {{252, 300}, true},  {{248, 300}, false}, {{698, 300}, true}, {{702, 300}, false},
      {{400, 175}, true},  {{400, 171}, false}, {{400, 465}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    stepSeconds(1);
    const int before = plays(kRubSound);
    touchDown(0, c.at);
    ASSERT_EQ(view->touchMode(), 2);
    touchMove(0, c.at);
    touchUp(0, c.at);
    EXPECT_EQ(plays(kRubSound), before + (c.plays ? 1 : 0));
  }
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
  EXPECT_EQ(plays(kFinaleBurstSound), 1);
  EXPECT_EQ(plays(kFinaleVoice), 1);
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
  EXPECT_EQ(plays(kFinaleVoice), 1);
  stepSeconds(20);
  EXPECT_EQ(Director::getInstance()->getRunningScene(), running);
}

// --- ways out -------------------------------------------------------------------------------------------

TEST_F(SlabTest, BackKeyStopsEveryEffectAndGoesToTheMap) {
  start();
  touchDown(0, kOnTruck);
  touchUp(0, kOnTruck);
  stepSeconds(2.1);
  ASSERT_TRUE(playing(kMixtureVoice));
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
  ASSERT_TRUE(playing(kMixtureVoice));
  RCC_View* old = view;
  clearLog();
  tap(kReplay);
  step();
  EXPECT_EQ(logCountExact("202"), 1);
  EXPECT_FALSE(playing(kTruckLoop));
  EXPECT_FALSE(playing(kPourLoop));
  EXPECT_TRUE(playing(kMixtureVoice));
  EXPECT_EQ(plays(kReplayClick), 1);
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
  EXPECT_EQ(plays(kReplayClick), 0);
}

// Each replaced layer lets go of its canvas: holding one ourselves, ours is the only reference left once
// the layer is gone.
TEST_F(SlabTest, ReplayingManyTimesKeepsOneCanvasAlive) {
  start();
  for (int i = 0; i < 4; ++i) {
    RefPtr<RenderTexture> canvas(view->slabCanvas());
    EXPECT_EQ(canvas->getReferenceCount(), 3u) << i;
    tap(kReplay);
    step(2);
    auto* fresh = dynamic_cast<RCC_View*>(Director::getInstance()->getRunningScene()->getChildren().front());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, view);
    EXPECT_EQ(canvas->getReferenceCount(), 1u) << i;
    view = fresh;
  }
}

// Placeholder colours: the rough concrete is grey, the smooth slab under it a paler sand grey, and the
// lower slab form beneath both pink.
constexpr uint32_t kConcrete = 0xff9a9a9au;
constexpr uint32_t kSmooth = 0xffd2cdb8u;
constexpr uint32_t kForm = 0xffca5ba7u;

TEST_F(SlabTest, DrawnFrameShowsTheSmoothSlabWhereRubbed) {
  Renderer renderer(1024, 768, 1);
  auto frameAt = [&](Vec2 gl) {
    renderer.render(Director::getInstance()->getRunningScene());
    return renderer.pixelAt(static_cast<int>(gl.x), 767 - static_cast<int>(gl.y));
  };
  const Vec2 rubbed{300, 250}, rough{300, 180};
  start();
  // Before the pour ends the form shows: the slab layer is hidden.
  EXPECT_EQ(frameAt(rubbed), kForm) << std::hex << frameAt(rubbed);
  pour();
  touchDown(0, rubbed);
  touchMove(0, rubbed);
  touchUp(0, rubbed);
  EXPECT_EQ(frameAt(rubbed), kSmooth) << std::hex << frameAt(rubbed);
  EXPECT_EQ(frameAt(rough), kConcrete) << std::hex << frameAt(rough);
  // Without the smooth slab, the cut in the canvas shows the form; elsewhere the rough concrete covers it.
  view->smoothSlab()->setVisible(false);
  EXPECT_EQ(frameAt(rubbed), kForm) << std::hex << frameAt(rubbed);
  EXPECT_EQ(frameAt(rough), kConcrete) << std::hex << frameAt(rough);
}

}  // namespace
