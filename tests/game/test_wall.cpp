// The compound wall activity: build and intro, the machine steps (sand, water, switch, pour), mortar and
// bricks on the wall slots, the wind flag, guidance voices, completion and the exits. Positions, orders,
// scales, z orders, file names and timings are written out below as the design gives them; nothing is
// read back from the class's own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "Globals.h"
#include "HintAnimation.h"
#include "Phase5_Terrace_View.h"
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

using View = Phase5_Terrace_View;
using Play = SimulatedAudioEngine::PlayRecord;

// --- the design's values -------------------------------------------------------------------------------

// The slots: where they stand at build time, and how each outline opens.
struct SlotRow {
  Vec2 at;              // slot position: the outline at build time, the wall brick always
  int z;                // outline and wall brick z at build time
  float brickScale;     // wall brick: screen scale times this
  const char* brick;    // wall brick picture
  const char* outline;  // outline picture
  Vec2 open;            // outline position when opened
  float showScale;      // outline: screen scale times this when `show` opens it
  float placeScale;     // ... when filling the slot below opens it
  int openZ;            // outline z when opened
  int filledZ;          // wall brick z when filled
  int patchZ;           // mortar patch z when mortared
};
constexpr const char* kB = "block1.png";
constexpr const char* kO = "block1_transparent.png";
constexpr const char* kB5 = "Phase5_block1.png";
constexpr const char* kO5 = "Phase5_block1_transparent.png";
constexpr int kSlots = 15;
const SlotRow kSlot[kSlots] = {
    {{677, 673}, 3, 1.0f, kB, kO, {678, 672}, 1.0f, 1.0f, 3, 3, 3},
    {{621, 634}, 3, 1.0f, kB, kO, {621, 634}, 1.0f, 1.0f, 7, 7, 3},
    {{563, 619}, 3, 1.0f, kB, kO, {567, 621}, 1.0f, 1.0f, 8, 8, 3},
    {{523, 588}, 3, 1.0f, kB, kO, {524, 585}, 1.0f, 1.0f, 4, 4, 3},
    {{465, 573}, 3, 1.0f, kB, kO, {467, 571}, 1.0f, 1.0f, 5, 5, 3},
    {{408, 557}, 3, 1.0f, kB5, kO5, {410, 557}, 1.0f, 1.0f, 6, 6, 3},
    {{619, 659}, 3, 1.0f, kB, kO, {621, 660}, 0.95f, 1.0f, 20, 20, 20},
    {{561, 644}, 3, 1.0f, kB, kO, {563, 647}, 1.0f, 1.0f, 21, 21, 21},
    {{504, 610}, 3, 1.0f, kB, kO, {509, 608}, 1.0f, 1.0f, 9, 9, 9},
    {{446, 595}, 4, 1.0f, kB, kO, {452, 593}, 1.0f, 1.0f, 10, 10, 10},
    {{391, 579}, 4, 0.95f, kB5, kO5, {394, 580}, 0.95f, 0.95f, 11, 11, 11},
    {{501, 635}, 3, 1.0f, kB, kO, {505, 634}, 1.0f, 1.0f, 22, 22, 22},
    {{443, 620}, 5, 1.0f, kB, kO, {448, 619}, 1.0f, 1.0f, 23, 23, 23},
    {{385, 603}, 5, 1.0f, kB, kO, {390, 607}, 1.0f, 1.0f, 24, 24, 24},
    {{332, 590}, 5, 0.85f, kB5, kO5, {334, 589}, 0.85f, 0.85f, 25, 25, 50},
};
// Pile positions 1..36, brick n at [n - 1].
constexpr int kPileBricks = 36;
const Vec2 kPile[kPileBricks] = {
    {665, 275}, {734, 298}, {679, 263}, {748, 286}, {691, 250}, {762, 274}, {703, 237}, {777, 262},
    {718, 225}, {792, 250}, {729, 212}, {802, 237}, {663, 293}, {732, 317}, {677, 281}, {746, 305},
    {688, 268}, {760, 293}, {700, 255}, {775, 281}, {715, 243}, {789, 268}, {726, 230}, {800, 255},
    {661, 311}, {731, 335}, {676, 299}, {745, 323}, {687, 286}, {759, 311}, {700, 273}, {774, 299},
    {714, 261}, {787, 286}, {723, 248}, {797, 273},
};
// Ground positions 1..15: ground position k + 1 belongs to slot k.
const Vec2 kGround[kSlots] = {
    {491, 481}, {563, 515}, {644, 523}, {416, 473}, {450, 440}, {708, 551}, {713, 513}, {589, 498},
    {714, 518}, {520, 463}, {774, 551}, {387, 445}, {531, 503}, {370, 477}, {655, 495},
};
// Lower slot -> slot above: the stacking, and the wind's support rules in the order it applies them.
struct Rule {
  int lower, upper;
};
const Rule kSupport[] = {{3, 8}, {4, 9}, {5, 10}, {1, 6}, {2, 7}, {8, 11}, {9, 12}, {10, 13}};
int slotAbove(int k) {
  for (const Rule& r : kSupport)
    if (r.lower == k) return r.upper;
  return -1;
}
int slotBelow(int k) {
  for (const Rule& r : kSupport)
    if (r.upper == k) return r.lower;
  return -1;
}

// On the default 1024 x 768 window design points are window points.
constexpr Vec2 kSand{654, 417};
constexpr Vec2 kPipe{300, 145};
constexpr Vec2 kSwitch{416, 375};
constexpr Vec2 kDrum{244, 456};
constexpr Vec2 kBasket{265, 242};
constexpr Vec2 kFlag{40, 670};
constexpr Vec2 kReplay{201, 707};
// Shovel load (65 above the finger) over the mixer mouth; shower head (60 above) over (238, 320).
constexpr Vec2 kOverMixer{244, 339};
constexpr Vec2 kHoseAtMixer{260, 280};

constexpr const char* kIntro = "let's construct the compound wall .mp3";
constexpr const char* kTap = "tap button.mp3";
constexpr const char* kBurst = "particle 2.mp3";
constexpr const char* kMachine = "concrete machine sound.mp3";
constexpr const char* kWater = "water spray.mp3";
const char* kPraise[] = {"very good .mp3", "aha you doing good work .mp3", "that's perfect .mp3"};

struct WallTest : GameFixture {
  View* view = nullptr;
  Scene* scene = nullptr;
  double builtAt = 0;  // the audio clock when the layer was built

  void start() {
    DesignSpace::classifyWindow();
    seedRandom(5);
    builtAt = audio().now();
    scene = View::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<View*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }
  // Past the intro: touch is on.
  void startPlaying() {
    start();
    stepSeconds(3);
    ASSERT_TRUE(view->isTouchEnabled());
  }
  // Frames end on the audio clock. A timer or an action started by an input runs from the start of the
  // input's frame, so its effect shows at the end of the frame that ends `delay` later.
  void stepToClock(double t) {
    while (audio().now() < t - 0.5 * kFrame) step(1);
  }

  void down(Vec2 p) { touchDown(0, p); }
  void move(Vec2 p) { touchMove(0, p); }
  void up(Vec2 p) { touchUp(0, p); }
  void tapAt(Vec2 p) { down(p); up(p); }
  void dragTo(Vec2 from, Vec2 to) {
    down(from);
    move(to);
    up(to);
  }

  // Window points of design points, and 65 design units along y (the lift above the finger).
  static Vec2 W(Vec2 design) { return DesignSpace::point(design); }
  static float lift() { return 65 * DesignSpace::POSY(); }
  static Vec2 pilePick(int n) { return W(kPile[n - 1]) + Vec2(-5, 10); }
  // A pile brick rides 65 above the finger, anchored low left: this puts the slot's outline point inside it.
  static Vec2 brickDrop(int k) { return W(kSlot[k].open) + Vec2(5, -10) - Vec2(0, lift()); }
  // A fallen brick is centred 65 above the finger.
  static Vec2 fallenDrop(int k) { return W(kSlot[k].open) - Vec2(0, lift()); }
  static Vec2 ground(int twin) { return W(kGround[twin - 1]); }
  // The blob over slot k's mortar target (the slot position + 20 along y).
  static Vec2 mortarDrop(int k) { return W(kSlot[k].at) + Vec2(5, 10) - Vec2(0, lift()); }

  // The top-most pile brick still at hand.
  int topPileBrick() const {
    int n = kPileBricks;
    while (n > 0 && view->pileBrick(n)->getScaleX() == 0) --n;
    return n;
  }
  // Lays the top pile brick on slot k.
  void brickOn(int k) { dragTo(pilePick(topPileBrick()), brickDrop(k)); }
  void mortarOn(int k) { dragTo(kBasket, mortarDrop(k)); }
  void blow() {
    tapAt(kFlag);
    stepSeconds(4.7);
  }
  // Every slot in an order that keeps each one open when it is reached.
  void fillWall() {
    for (int k : {0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13}) brickOn(k);
    step(1);
  }

  int praisePlays() const {
    int n = 0;
    for (const char* v : kPraise) n += plays(v);
    return n;
  }
  int playingCount(const std::string& file) const {
    int n = 0;
    for (const auto& e : audio().playingEffects()) n += e.file == file ? 1 : 0;
    return n;
  }
  int filledSlots() const {
    int n = 0;
    for (int k = 0; k < kSlots; ++k) n += view->wallBrick(k)->isVisible() ? 1 : 0;
    return n;
  }
  // A fallen brick lies on the ground (z 2) and can be taken (not used up).
  bool onGround(int twin) const {
    Sprite* f = view->fallenBrick(twin);
    return f->getLocalZOrder() == 2 && f->getScaleX() != 0;
  }
  int pileUsed() const {
    int n = 0;
    for (int i = 1; i <= kPileBricks; ++i) n += view->pileBrick(i)->getScaleX() == 0 ? 1 : 0;
    return n;
  }
  int bricksAtHand() const {
    int n = 0;
    n = kPileBricks - pileUsed();
    for (int t = 1; t <= kSlots; ++t) n += onGround(t) ? 1 : 0;
    return n;
  }
  Vec2 ringPosition() const { return view->hintLayer()->getRing()->getPosition(); }
  View* runningWall() const {
    return dynamic_cast<View*>(Director::getInstance()->getRunningScene()->getChildren().front());
  }
  // The outline of slot k is open at its opening point, scale and z.
  void expectOpenAsLaidOut(int k, float scale) const {
    SCOPED_TRACE("slot " + std::to_string(k));
    Sprite* o = view->slotOutline(k);
    EXPECT_EQ(o->getPosition(), W(kSlot[k].open));
    EXPECT_FLOAT_EQ(o->getScaleX(), scale * DesignSpace::POSX());
    EXPECT_FLOAT_EQ(o->getScaleY(), scale * DesignSpace::POSY());
    EXPECT_EQ(o->getLocalZOrder(), kSlot[k].openZ);
  }
};

// --- build, intro and exits --------------------------------------------------------------------------

TEST_F(WallTest, BuildsTheSceneAsLaidOut) {
  start();
  EXPECT_EQ(Level_No, 3);
  EXPECT_NE(std::find(javaCalls().begin(), javaCalls().end(),
                      JavaCall{"com/quorvel/engine/GoogleAnalytics", "sendScreen", "brindlewerks_Phase5_Terrace_View"}),
            javaCalls().end());
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_TRUE(view->isBackKeyEnabled());
  ASSERT_NE(view->settingPanel(), nullptr);
  EXPECT_EQ(view->settingPanel()->getLayoutWord(), 0);
  EXPECT_EQ(view->settingPanel()->getReplayNode(), view->replayButton());
  EXPECT_EQ(view->hintLayer()->getLocalZOrder(), 100);

  for (int k = 0; k < kSlots; ++k) {
    SCOPED_TRACE("slot " + std::to_string(k));
    const SlotRow& s = kSlot[k];
    Sprite* outline = view->slotOutline(k);
    EXPECT_EQ(pictureOf(outline), s.outline);
    EXPECT_EQ(outline->getPosition(), s.at);
    EXPECT_EQ(outline->getLocalZOrder(), s.z);
    EXPECT_EQ(outline->getAnchorPoint(), Vec2(0.6f, 0.1f));
    EXPECT_FLOAT_EQ(outline->getScaleX(), 0);  // closed
    Sprite* brick = view->wallBrick(k);
    EXPECT_EQ(pictureOf(brick), s.brick);
    EXPECT_EQ(brick->getPosition(), s.at);
    EXPECT_EQ(brick->getLocalZOrder(), s.z);
    EXPECT_FLOAT_EQ(brick->getScaleX(), s.brickScale);
    EXPECT_FALSE(brick->isVisible());
    EXPECT_EQ(brick->getOpacity(), 255);
    Sprite* patch = view->mortarPatch(k);
    EXPECT_EQ(pictureOf(patch), "Phase5_siment_wall_block.png");
    EXPECT_EQ(patch->getPosition(), s.at);
    EXPECT_FLOAT_EQ(patch->getScaleX(), 0);
    EXPECT_EQ(patch->getLocalZOrder(), 3);
    Sprite* target = view->mortarTarget(k);
    EXPECT_EQ(target->getPosition(), s.at + Vec2(0, 20));
    EXPECT_FLOAT_EQ(target->getScaleX(), 0.2f);
    EXPECT_EQ(target->getLocalZOrder(), -1);
    Sprite* fallen = view->fallenBrick(k + 1);
    EXPECT_EQ(pictureOf(fallen), "block1.png");
    EXPECT_EQ(fallen->getPosition(), kGround[k]);
    EXPECT_FLOAT_EQ(fallen->getScaleX(), 1);
    EXPECT_EQ(fallen->getLocalZOrder(), -1);
  }
  for (int n = 1; n <= kPileBricks; ++n) {
    SCOPED_TRACE("pile brick " + std::to_string(n));
    Sprite* b = view->pileBrick(n);
    EXPECT_EQ(pictureOf(b), "Phase5_block.png");
    EXPECT_EQ(b->getPosition(), kPile[n - 1]);
    EXPECT_EQ(b->getLocalZOrder(), 8);
    if (n < 36) {
      EXPECT_FLOAT_EQ(b->getScaleX(), 0.9f);  // 36 is already pulsing
    }
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.6f, 0.1f));
  }
  // Pulses: top brick, sand pile, pipe; the flag swings.
  EXPECT_EQ(view->pileBrick(36)->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->pileBrick(35)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->sandPile()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->pipe()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->flag()->getNumberOfRunningActions(), 1u);
  EXPECT_TRUE(view->offSwitch()->isVisible());
  EXPECT_FALSE(view->onSwitch()->isVisible());
  EXPECT_EQ(view->offSwitch()->getPosition(), Vec2(416, 375));
  EXPECT_EQ(view->onSwitch()->getPosition(), Vec2(416, 375));
  EXPECT_FALSE(view->drum()->isVisible());
  EXPECT_FALSE(view->hand()->isVisible());
  EXPECT_EQ(view->hand()->getPosition(), Vec2(242, 629));
  EXPECT_EQ(view->sandTapTarget()->getLocalZOrder(), -1);
  EXPECT_EQ(view->mixerRim()->getPosition(), Vec2(244, 404));
  EXPECT_EQ(view->drumMortar()->getParent(), view->drum());
  EXPECT_EQ(view->drumMortar()->getPosition(), Vec2(33, 26));
  ASSERT_NE(view->leaves(), nullptr);
  EXPECT_FALSE(view->leaves()->isActive());
  ASSERT_NE(view->toolBurst(), nullptr);
  EXPECT_FALSE(view->toolBurst()->isActive());
}

// The machines and tools: picture, design point, z, anchor and whether shown (1024 x 768, so GL points).
TEST_F(WallTest, TheMachinesAndToolsStandAsLaidOut) {
  start();
  struct Piece {
    const char* what;
    Node* node;
    const char* picture;
    Vec2 point;
    int z;
    Vec2 anchor;
    bool shown;
  };
  const Vec2 c(0.5f, 0.5f);
  const Piece pieces[] = {
      {"background", view->background(), "Phase5_background.png", {512, 384}, 1, c, true},
      {"sand pile", view->sandPile(), "sand_pile.png", {654, 417}, 3, c, true},
      {"sand tap target", view->sandTapTarget(), "sand_pile.png", {654, 417}, -1, c, true},
      {"mixer mouth", view->mixerMouth(), "Phase5_raund1.png", {244, 404}, 2, c, true},
      {"sand in the mixer", view->mixerSand(), "Phase5_sand-pick.png", {244, 404}, 2, c, false},
      {"drum", view->drum(), "Phase5_mixer1.png", {243, 405}, 2, c, false},
      {"drum top", view->drumTop(), "Phase5_cement_mixer_up1.png", {286, 385}, 3, c, true},
      {"drum tap target", view->drumTapTarget(), "new_cement_mixer_up.png", {244, 456}, 4, c, true},
      {"mixer rim", view->mixerRim(), "Phase5_raund2.png", {244, 404}, 3, c, true},
      {"poured mortar", view->pouredMortar(), "Phase5_cement.png", {242, 400}, 6, {0.5f, 0.9f}, true},
      {"tilted drum", view->tiltedDrum(), "Phase5_cement_mixer_dwon.png", {286, 385}, 3, c, false},
      {"basket", view->basket(), "Phase5_Cement_basket.png", {265, 242}, 5, c, true},
      {"mortar blob", view->mortarBlob(), "Phase5_siment_wall_block.png", {0, 0}, -1, {0.6f, 0.1f}, true},
      {"flag", view->flag(), "Phase5_Flag.png", {54, 699}, 3, {0.6f, 0.94f}, true},
      {"flag animation", view->flagAnimation(), "Phase5_Flagani1.png", {73, 703}, 3, {0.2f, 0.8f}, false},
      {"pipe", view->pipe(), "Phase5_water_moter_pipe.png", {233, 145}, 2, {0.05f, 0.55f}, true},
      {"hose", view->hose(), "Phase5_water sawor_pipe1.png", {341, 51}, 2, c, true},
      {"shower head", view->showerHead(), "Phase5_water-sawor2.png", {250, 117}, 10, {0.93f, 0.91f}, true},
      {"OFF switch", view->offSwitch(), "Phase5_OFF.png", {416, 375}, 4, c, true},
      {"ON switch", view->onSwitch(), "Phase5_ON.png", {416, 375}, 4, c, false},
      {"shovel", view->shovel(), "Phase5_sand-pick.png", {0, 0}, -1, c, true},
      {"shovel load", view->shovelLoad(), "Phase5_siment_wall_block.png", {0, 0}, -1, c, true},
      {"hand", view->hand(), "Indication_Hand.png", {242, 629}, 5, c, false},
      {"replay", view->replayButton(), "Common_Replay.png", {201, 707}, 4, c, true},
      {"leaves", view->leaves(), "", {512, 700}, 99, c, true},
      {"tool burst", view->toolBurst(), "", {0, 0}, 99, c, true},
      {"phase burst", view->phaseBurst(), "", {512, 700}, 99, c, true},
  };
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    ASSERT_NE(p.node, nullptr);
    EXPECT_EQ(p.node->getParent(), view);
    if (*p.picture) {
      EXPECT_EQ(pictureOf(p.node), p.picture);
      EXPECT_EQ(p.node->getAnchorPoint(), p.anchor);
    }
    EXPECT_EQ(p.node->getPosition(), p.point);
    EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    EXPECT_EQ(p.node->isVisible(), p.shown);
  }
  EXPECT_FLOAT_EQ(view->sandTapTarget()->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(view->mixerSand()->getScaleX(), 0.3f);
  EXPECT_FLOAT_EQ(view->pouredMortar()->getScaleX(), 0);
  EXPECT_FLOAT_EQ(view->hose()->getScaleX(), 0);
  EXPECT_FLOAT_EQ(view->showerHead()->getScaleX(), 0);
  EXPECT_FLOAT_EQ(view->shovel()->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(view->shovelLoad()->getScaleX(), 0.2f);
  EXPECT_FLOAT_EQ(view->hand()->getRotation(), -140);
}

TEST_F(WallTest, TheIntroPlaysAtHalfASecondAndTouchComesOnAt282) {
  start();
  // A tap during the first 2.82 s does nothing.
  stepSeconds(2.0);
  tapAt(kSand);
  EXPECT_EQ(view->shovel()->getLocalZOrder(), -1);
  EXPECT_EQ(plays(kTap), 0);
  double touchOnAt = -1;
  while (touchOnAt < 0 && audio().now() < builtAt + 4) {
    step(1);
    if (view->isTouchEnabled()) touchOnAt = audio().now();
  }
  EXPECT_NEAR(touchOnAt - builtAt, 2.82, kFrame);
  const Play* intro = lastPlay(kIntro);
  ASSERT_NE(intro, nullptr);
  EXPECT_NEAR(intro->startedAt - builtAt, 0.5, kFrame);
  EXPECT_EQ(plays(kIntro), 1);
}

TEST_F(WallTest, TouchHandlersLogTheTouchPoint) {
  startPlaying();
  clearLog();
  down({500, 120});
  move({501, 121});
  EXPECT_TRUE(logContains("posX== 500,posy== 120 "));
  EXPECT_TRUE(logContains("posX== 501,posy== 121 "));
  up({501, 121});
}

TEST_F(WallTest, TheBackKeyStopsTheEffectsAndOpensTheMap) {
  startPlaying();
  tapAt(kSwitch);  // the machine loop
  ASSERT_TRUE(playing(kMachine));
  pressBack();
  step(1);
  EXPECT_FALSE(playing(kMachine));
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
}

TEST_F(WallTest, ReplayRestartsAtOnceAndStopsTheLoops) {
  startPlaying();
  tapAt(kSwitch);
  stepSeconds(2.1);
  ASSERT_TRUE(view->isTouchEnabled());
  ASSERT_TRUE(playing(kMachine));
  tapAt(kReplay);  // the old layer is gone after this frame: only the audio and the director are asked
  EXPECT_FALSE(playing(kMachine));
  EXPECT_EQ(plays(kTap), 1);
  View* fresh = runningWall();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, view);
  EXPECT_EQ(fresh->busyLock(), 0);
}

TEST_F(WallTest, ReplayWaitsWhileWateringOrWhileTheWindBlows) {
  startPlaying();
  down(kPipe);
  move(kHoseAtMixer);
  up(kHoseAtMixer);
  ASSERT_EQ(view->busyLock(), 3);
  tapAt(kReplay);
  EXPECT_EQ(runningWall(), view);
  stepSeconds(5.1);  // shower_hide
  ASSERT_EQ(view->busyLock(), 0);
  tapAt(kFlag);
  ASSERT_EQ(view->busyLock(), 7);
  tapAt(kReplay);
  EXPECT_EQ(runningWall(), view);
  stepSeconds(4.6);
  EXPECT_EQ(view->busyLock(), 0);
  tapAt(kReplay);
  EXPECT_NE(runningWall(), view);
}

// A watering that ends during the wind frees the replay button before the wind is over.
TEST_F(WallTest, AShowerHideDuringTheWindFreesTheReplayButtonEarly) {
  startPlaying();
  down(kPipe);
  const double wateredAt = audio().now();
  move(kHoseAtMixer);  // the water reaches the mixer: shower_hide in 5 s
  up(kHoseAtMixer);
  stepSeconds(1);
  tapAt(kFlag);  // the wind blows until 5.5 s after the watering began
  ASSERT_TRUE(view->flagAnimation()->isVisible());
  stepToClock(wateredAt + 5 - kFrame);
  tapAt(kReplay);  // its touch begins in the frame before shower_hide
  EXPECT_EQ(runningWall(), view) << "refused before shower_hide";
  stepToClock(wateredAt + 5);
  ASSERT_TRUE(view->flagAnimation()->isVisible()) << "the wind still blows";
  tapAt(kReplay);
  EXPECT_NE(runningWall(), view) << "shower_hide has freed the replay button in the wind";
}

// --- sand, water and machine -------------------------------------------------------------------------

TEST_F(WallTest, SandGoesIntoTheMixerAndTheShovelShrinksAway) {
  startPlaying();
  down(kSand);
  EXPECT_EQ(view->shovelState(), 1);
  EXPECT_EQ(plays("let's put the mixture in the machine .mp3"), 1);
  EXPECT_EQ(plays(kTap), 1);
  EXPECT_EQ(view->shovel()->getLocalZOrder(), 8);
  EXPECT_EQ(view->shovel()->getPosition(), kSand + Vec2(0, 65));
  EXPECT_EQ(ringPosition(), Vec2(244, 404));
  EXPECT_EQ(view->sandPile()->getNumberOfRunningActions(), 0u);

  move({500, 300});
  EXPECT_FALSE(view->settingPanel()->getMenu()->isVisible());
  EXPECT_FALSE(view->replayButton()->isVisible());
  EXPECT_EQ(view->shovel()->getLocalZOrder(), 50);
  EXPECT_EQ(view->shovelLoad()->getPosition(), Vec2(500, 365));

  move(kOverMixer);
  EXPECT_EQ(view->shovelState(), 3);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  EXPECT_TRUE(view->replayButton()->isVisible());
  EXPECT_EQ(plays("mixture put in concrete machine.mp3"), 1);
  EXPECT_EQ(plays(kBurst), 1);
  EXPECT_TRUE(view->toolBurst()->isActive());
  EXPECT_EQ(view->toolBurst()->getPosition(), kOverMixer + Vec2(0, 65));
  // Already one frame into its 10-unit rise.
  EXPECT_EQ(view->shovel()->getPositionX(), 244);
  EXPECT_NEAR(view->shovel()->getPositionY(), 399, 0.5);
  EXPECT_FALSE(view->mixerSand()->isVisible());
  up(kOverMixer);
  stepSeconds(1.4);
  EXPECT_FALSE(view->mixerSand()->isVisible());
  EXPECT_EQ(view->shovelState(), 3);
  stepSeconds(0.15);
  EXPECT_TRUE(view->mixerSand()->isVisible());
  EXPECT_TRUE(view->drum()->isVisible());
  EXPECT_EQ(view->shovelState(), 0);  // snd
  EXPECT_FLOAT_EQ(view->shovel()->getScaleX(), 0);

  // The voice comes with the first sand tap only.
  tapAt(kSand);
  EXPECT_EQ(plays("let's put the mixture in the machine .mp3"), 1);
  EXPECT_EQ(view->shovelState(), 0);  // released early
}

TEST_F(WallTest, AnEarlyShovelReleasePutsTheShovelBack) {
  startPlaying();
  down(kSand);
  move({500, 300});
  up({500, 300});
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(view->shovel()->getLocalZOrder(), -1);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  stepSeconds(0.35);
  EXPECT_EQ(view->shovel()->getPosition(), Vec2(612, 459));
  EXPECT_EQ(view->hintLayer()->getRing()->getPositionX(), HintAnimation::kHiddenParkX);
}

// A cancelled touch ends like a lift (a tool or a brick would stay stuck to a finger that is gone).
TEST_F(WallTest, ACancelledTouchEndsLikeALift) {
  startPlaying();
  down(kSand);
  touchCancel(0, {500, 300});
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(view->shovel()->getLocalZOrder(), -1);
  down(pilePick(36));
  move({100, 100});
  touchCancel(0, {100, 100});
  EXPECT_EQ(view->pickedPileBrick(), 0);
  stepSeconds(0.15);
  EXPECT_EQ(view->pileBrick(36)->getPosition(), kPile[35]);
}

TEST_F(WallTest, WateringBlocksTheOtherToolsForFiveSeconds) {
  startPlaying();
  down(kPipe);
  EXPECT_EQ(view->waterState(), 1);
  EXPECT_EQ(view->shovelState(), 4);
  EXPECT_EQ(plays("add some water to it .mp3"), 1);
  EXPECT_FLOAT_EQ(view->pipe()->getScaleX(), 0);
  EXPECT_EQ(view->pipe()->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(view->hose()->getScaleX(), 1);
  // Above y 390 the head only follows sideways.
  move({300, 500});
  EXPECT_EQ(view->showerHead()->getPosition(), Vec2(300, 117));
  const double wateredAt = audio().now();
  move(kHoseAtMixer);
  EXPECT_EQ(view->waterState(), 2);
  EXPECT_EQ(view->busyLock(), 3);
  EXPECT_EQ(view->switchOnLock(), 2);
  EXPECT_EQ(view->switchOffLock(), 2);
  EXPECT_EQ(view->mortarState(), 4);
  EXPECT_EQ(view->showerHead()->getPosition(), Vec2(238, 320));
  EXPECT_EQ(view->showerSpray()->getPosition(), Vec2(244, 385));
  EXPECT_TRUE(view->showerSpray()->isActive());
  ASSERT_TRUE(playing(kWater));
  up(kHoseAtMixer);
  // The panel stays hidden until the watering ends.
  EXPECT_FALSE(view->settingPanel()->getMenu()->isVisible());

  for (Vec2 p : {kSand, kSwitch, kBasket, kPipe}) tapAt(p);
  EXPECT_EQ(view->mortarState(), 4);
  EXPECT_EQ(view->switchOnLock(), 2);
  EXPECT_FALSE(playing(kMachine));
  EXPECT_EQ(plays("cement mixture tap.mp3"), 0);

  stepToClock(wateredAt + 5 - kFrame);
  EXPECT_TRUE(playing(kWater));
  EXPECT_EQ(view->busyLock(), 3);
  EXPECT_EQ(plays("switch on the machine now .mp3"), 0);
  stepToClock(wateredAt + 5);
  EXPECT_EQ(view->busyLock(), 0);
  EXPECT_EQ(view->waterState(), 0);
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(view->switchOnLock(), 0);
  EXPECT_EQ(view->mortarState(), 0);
  EXPECT_FALSE(playing(kWater));
  EXPECT_FALSE(view->showerSpray()->isActive());
  EXPECT_FLOAT_EQ(view->pipe()->getScaleX(), 1);
  EXPECT_EQ(view->pipe()->getNumberOfRunningActions(), 0u);  // no pulse again
  EXPECT_FLOAT_EQ(view->showerHead()->getScaleX(), 0);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  EXPECT_TRUE(view->drum()->isVisible());
  // Guidance 6 asks for the switch.
  EXPECT_EQ(plays("switch on the machine now .mp3"), 1);
  EXPECT_EQ(ringPosition(), Vec2(423, 385));
}

TEST_F(WallTest, AnEarlyHoseReleaseLeavesTheSandBlocked) {
  startPlaying();
  down(kPipe);
  move({300, 200});
  up({300, 200});
  EXPECT_EQ(view->waterState(), 0);
  EXPECT_EQ(view->shovelState(), 4);
  EXPECT_FLOAT_EQ(view->pipe()->getScaleX(), 1);
  EXPECT_FLOAT_EQ(view->hose()->getScaleX(), 0);
  EXPECT_EQ(view->showerHead()->getPosition(), Vec2(250, 117));
  tapAt(kSand);
  EXPECT_EQ(view->shovelState(), 4);
  // A second pipe tap within 1.65 s plays no voice and keeps the latch timer.
  down(kPipe);
  up(kPipe);
  EXPECT_EQ(plays("add some water to it .mp3"), 1);
  // Any brick drop frees the sand.
  brickOn(0);
  EXPECT_EQ(view->shovelState(), 0);
}

TEST_F(WallTest, TheSwitchGoesOnThenOffThenWaitsForAWatering) {
  startPlaying();
  markNow();
  tapAt(kSwitch);
  EXPECT_EQ(view->switchOnLock(), 1);
  EXPECT_TRUE(view->onSwitch()->isVisible());
  EXPECT_FALSE(view->offSwitch()->isVisible());
  EXPECT_TRUE(view->drum()->isVisible());
  EXPECT_TRUE(view->drumMortar()->isVisible());
  EXPECT_EQ(view->drum()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->shovelState(), 4);
  EXPECT_EQ(view->waterState(), 4);
  EXPECT_EQ(playingCount(kMachine), 1);
  EXPECT_TRUE(lastPlay(kMachine)->loop);
  EXPECT_EQ(plays("machine on off.mp3"), 1);
  EXPECT_FALSE(view->isTouchEnabled());
  // Touch returns 2.01 s after switching on; guidance 4 follows at 2.3 s.
  expectAt(2.01, [&] { return view->isTouchEnabled(); }, "touch");
  expectAt(2.3, [&] { return plays("switch off the machine .mp3") == 1; }, "guidance 4");
  EXPECT_EQ(ringPosition(), Vec2(423, 385));

  tapAt(kSwitch);
  EXPECT_EQ(view->switchOffLock(), 1);
  EXPECT_EQ(playingCount(kMachine), 0);
  EXPECT_TRUE(view->offSwitch()->isVisible());
  EXPECT_FALSE(view->onSwitch()->isVisible());
  EXPECT_TRUE(view->hand()->isVisible());
  EXPECT_EQ(view->drum()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->drum()->getPosition(), Vec2(243, 406));

  tapAt(kSwitch);
  EXPECT_EQ(plays("machine on off.mp3"), 2);
}

TEST_F(WallTest, ThePourTipsTheDrumAndTapCountStopsEverySound) {
  startPlaying();
  tapAt(kSwitch);
  stepSeconds(2.5);
  tapAt(kSwitch);
  const double pouredAt = audio().now();
  tapAt(kDrum);
  EXPECT_EQ(view->pourLock(), 1);
  EXPECT_FALSE(view->hand()->isVisible());
  EXPECT_EQ(view->hand()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->switchOffGuided(), 0);
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(view->waterState(), 0);
  EXPECT_TRUE(playing("mixture tap.mp3"));
  EXPECT_TRUE(playing("mixture pour in bucket.mp3"));
  EXPECT_FALSE(view->drumTop()->isVisible());
  EXPECT_TRUE(view->tiltedDrum()->isVisible());
  EXPECT_FLOAT_EQ(view->pouredMortar()->getScaleX(), 0.9f);
  stepSeconds(0.55);
  EXPECT_TRUE(view->drumTop()->isVisible());
  EXPECT_FALSE(view->tiltedDrum()->isVisible());
  EXPECT_NEAR(view->pouredMortar()->getPositionY(), 350, 0.01);
  // A second tap on the drum does nothing.
  tapAt(kDrum);
  EXPECT_EQ(plays("mixture tap.mp3"), 1);
  stepToClock(pouredAt + 1 - kFrame);
  EXPECT_EQ(view->pourLock(), 1);
  stepToClock(pouredAt + 1);
  EXPECT_EQ(view->pourLock(), 0);
  EXPECT_FALSE(view->drumMortar()->isVisible());
  EXPECT_TRUE(audio().playingEffects().empty());

  // After a pour the guidance to switch off comes again with the next switching on (after a watering).
  down(kPipe);
  move(kHoseAtMixer);
  up(kHoseAtMixer);
  stepSeconds(5.1);
  tapAt(kSwitch);
  EXPECT_EQ(view->switchOffGuided(), 1);
  EXPECT_EQ(view->navStep(), 4);
}

// The hand is out from switching off until the pour: the sand waits for the pour all that time and the pour
// is taken all that time, also while the hand's loop hides it for a moment.
TEST_F(WallTest, ThePourAndTheSandReadTheHandFromSwitchingOffUntilThePour) {
  startPlaying();
  tapAt(kSwitch);
  stepSeconds(2.1);
  const double offAt = audio().now();
  tapAt(kSwitch);  // off: the hand's loop moves for 1 s, hides, moves for 1 s, waits 0.2 s, shows
  brickOn(0);      // frees the sand, which switching on had blocked
  ASSERT_EQ(view->shovelState(), 0);
  ASSERT_TRUE(view->hand()->isVisible());
  tapAt(kSand);
  EXPECT_EQ(plays(kTap), 0) << "the sand waits for the pour";
  stepToClock(offAt + 1.5);
  ASSERT_FALSE(view->hand()->isVisible()) << "the loop hides the hand from 1 s to 2.2 s";
  tapAt(kSand);
  EXPECT_EQ(plays(kTap), 0) << "the sand still waits for the pour";
  EXPECT_EQ(view->shovel()->getLocalZOrder(), -1);
  tapAt(kDrum);
  EXPECT_EQ(plays("mixture tap.mp3"), 1) << "the pour is taken while the loop hides the hand";
  EXPECT_EQ(plays("mixture pour in bucket.mp3"), 1);
  EXPECT_TRUE(view->tiltedDrum()->isVisible());
  // After the pour the hand is gone: the drum answers no more (the switch is still off), the sand again.
  stepSeconds(1.1);
  ASSERT_EQ(view->pourLock(), 0);
  tapAt(kDrum);
  EXPECT_EQ(plays("mixture tap.mp3"), 1);
  tapAt(kSand);
  EXPECT_EQ(plays(kTap), 1);
}

// tap_count stops every playing effect 1 s after the pour started, the water loop of a watering started
// meanwhile included.
TEST_F(WallTest, TapCountEndsAWaterLoopStartedDuringThePour) {
  startPlaying();
  tapAt(kSwitch);
  stepSeconds(2.1);
  tapAt(kSwitch);
  stepSeconds(0.2);
  tapAt(kDrum);
  const Play* pourVoice = lastPlay("mixture tap.mp3");
  ASSERT_NE(pourVoice, nullptr);
  const double pouredAt = pourVoice->startedAt;
  down(kPipe);
  move(kHoseAtMixer);
  up(kHoseAtMixer);
  const Play* water = lastPlay(kWater);
  ASSERT_NE(water, nullptr);
  ASSERT_TRUE(water->loop);
  const unsigned waterId = water->id;
  stepToClock(pouredAt + 1 - kFrame);
  EXPECT_TRUE(audio().isEffectPlaying(waterId));
  stepToClock(pouredAt + 1);
  EXPECT_FALSE(audio().isEffectPlaying(waterId));
  const Play* ended = audio().findPlay(waterId);
  ASSERT_TRUE(ended->endedAt.has_value());
  EXPECT_NEAR(*ended->endedAt - pouredAt, 1.0, 1.5 * kFrame);
  EXPECT_EQ(ended->reason, SimulatedAudioEngine::EndReason::StoppedAll);
}

// A watering that ends while the machine is on frees the switch: switching on again stops the loop still
// playing before it starts its own, so one machine loop at most ever plays and switching off silences the
// machine. The drum does get a second turning action.
TEST_F(WallTest, SwitchingOnAgainAfterAWateringStopsTheEarlierMachineLoop) {
  startPlaying();
  // The first pipe tap and the first pick stop every effect for their voices: both come first.
  down(kPipe);
  up(kPipe);
  brickOn(0);
  tapAt(kSwitch);
  const Play* first = lastPlay(kMachine);
  ASSERT_NE(first, nullptr);
  const unsigned firstId = first->id;
  stepSeconds(2.5);
  tapAt(kPipe);
  EXPECT_FLOAT_EQ(view->hose()->getScaleX(), 0) << "switching on blocks the pipe";
  brickOn(1);  // frees it
  down(kPipe);
  move(kHoseAtMixer);
  up(kHoseAtMixer);
  brickOn(2);  // the pending guidance becomes praise, which stops no effect
  stepSeconds(5.1);  // shower_hide frees both switches; the machine is still on
  ASSERT_EQ(view->switchOnLock(), 0);
  ASSERT_TRUE(audio().isEffectPlaying(firstId));
  ASSERT_EQ(playingCount(kMachine), 1);

  tapAt(kSwitch);  // meets the hidden OFF switch: on again
  const double againAt = audio().now();
  EXPECT_EQ(plays(kMachine), 2);
  EXPECT_EQ(playingCount(kMachine), 1);
  const Play* earlier = audio().findPlay(firstId);
  EXPECT_EQ(earlier->reason, SimulatedAudioEngine::EndReason::StoppedById);
  ASSERT_TRUE(earlier->endedAt.has_value());
  EXPECT_NEAR(*earlier->endedAt, againAt, 2 * kFrame);
  EXPECT_EQ(view->drum()->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(view->switchOffGuided(), 1);  // no new guidance 4: no pour since the first switching on

  stepSeconds(2.1);
  tapAt(kSwitch);  // off
  EXPECT_EQ(playingCount(kMachine), 0);
}

// --- mortar and bricks -------------------------------------------------------------------------------

TEST_F(WallTest, APilePickBlocksTheToolsAndLaysTheOutlinesOut) {
  startPlaying();
  down(pilePick(36));
  EXPECT_EQ(view->pickedPileBrick(), 36);
  EXPECT_EQ(view->waterState(), 4);
  EXPECT_EQ(view->shovelState(), 4);
  EXPECT_EQ(view->mortarState(), 4);
  EXPECT_EQ(plays("brick tap.mp3"), 1);
  EXPECT_EQ(plays("arrange the bricks 1 by 1.mp3"), 1);
  EXPECT_EQ(view->pileBrick(36)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->pileBrick(36)->getPosition(), pilePick(36) + Vec2(0, 65));
  // `show` (no delay) has run in the same frame: the seven slots with nothing below open.
  for (int k = 0; k < kSlots; ++k) {
    const bool base = slotBelow(k) < 0;
    if (base) {
      expectOpenAsLaidOut(k, kSlot[k].showScale);
    } else {
      EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0) << "slot " << k;
    }
    EXPECT_EQ(view->slotOutline(k)->getOpacity(), 255);
  }
  // Dropped nowhere: the pile glides home and everything is free again.
  move({100, 100});
  EXPECT_FALSE(view->settingPanel()->getMenu()->isVisible());
  EXPECT_EQ(view->pileBrick(36)->getLocalZOrder(), 50);
  const double droppedAt = audio().now();
  up({100, 100});
  EXPECT_EQ(view->pickedPileBrick(), 0);
  EXPECT_EQ(view->mortarState(), 0);
  EXPECT_EQ(view->waterState(), 0);
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  stepToClock(droppedAt + 0.1 - kFrame);
  EXPECT_NE(view->pileBrick(36)->getPosition(), kPile[35]);
  stepToClock(droppedAt + 0.1);
  EXPECT_EQ(view->pileBrick(36)->getPosition(), kPile[35]);
  EXPECT_EQ(view->pileBrick(36)->getLocalZOrder(), 8);
  EXPECT_EQ(plays("brick put on wall.mp3"), 0);
}

// While a pile brick is held, a second finger's tap on the sand, the pipe or the basket does nothing;
// releasing the brick frees all three again, whether it was placed or not.
struct TwoFingers {
  const char* tool;
  Vec2 at;
  const char* sound;  // what the tool plays when it answers
  bool placed;        // the brick is placed on slot 0, or dropped nowhere
};
std::ostream& operator<<(std::ostream& os, const TwoFingers& c) {
  return os << c.tool << (c.placed ? ", brick placed" : ", brick dropped nowhere");
}
struct WallTwoFingerTest : WallTest, ::testing::WithParamInterface<TwoFingers> {};

TEST_P(WallTwoFingerTest, ABrickHeldByOneFingerBlocksTheToolForAnotherUntilItIsReleased) {
  const TwoFingers& c = GetParam();
  startPlaying();
  down(pilePick(36));
  touchDown(1, c.at);
  EXPECT_EQ(plays(c.sound), 0);
  EXPECT_EQ(view->shovel()->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(view->hose()->getScaleX(), 0);
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), -1);
  const Vec2 to = c.placed ? brickDrop(0) : Vec2(100, 100);
  move(to);
  up(to);
  EXPECT_EQ(plays("brick put on wall.mp3"), c.placed ? 1 : 0);
  touchUp(1, c.at);
  down(c.at);
  EXPECT_EQ(plays(c.sound), 1) << "the tool answers again";
  up(c.at);
}

INSTANTIATE_TEST_SUITE_P(SandPipeBasket, WallTwoFingerTest,
                         ::testing::Values(TwoFingers{"sand", kSand, kTap, false},
                                           TwoFingers{"sand", kSand, kTap, true},
                                           TwoFingers{"pipe", kPipe, kTap, false},
                                           TwoFingers{"pipe", kPipe, kTap, true},
                                           TwoFingers{"basket", kBasket, "cement mixture tap.mp3", false},
                                           TwoFingers{"basket", kBasket, "cement mixture tap.mp3", true}));

TEST_F(WallTest, APlacedBrickFillsItsSlotAndOpensTheSlotAbove) {
  startPlaying();
  brickOn(3);
  const double placedAt = audio().now() - kFrame;  // the start of the lift's frame
  EXPECT_TRUE(view->wallBrick(3)->isVisible());
  EXPECT_EQ(view->wallBrick(3)->getOpacity(), 255);  // not mortared
  EXPECT_FLOAT_EQ(view->slotOutline(3)->getScaleX(), 0);
  expectOpenAsLaidOut(8, kSlot[8].placeScale);
  EXPECT_FLOAT_EQ(view->pileBrick(36)->getScaleX(), 0);
  EXPECT_EQ(plays("brick put on wall.mp3"), 1);
  EXPECT_EQ(plays(kBurst), 1);
  EXPECT_EQ(view->toolBurst()->getPosition(), kSlot[3].at);
  EXPECT_EQ(view->pickedPileBrick(), 0);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  // The used-up brick goes home at scale 0 and takes no more taps, even on its exact point.
  stepSeconds(0.15);
  EXPECT_EQ(view->pileBrick(36)->getPosition(), kPile[35]);
  down(kPile[35]);
  EXPECT_NE(view->pickedPileBrick(), 36);
  up(kPile[35]);
  // A praise voice 2 s after the placement.
  stepToClock(placedAt + 2 - kFrame);
  EXPECT_EQ(praisePlays(), 0);
  stepToClock(placedAt + 2);
  EXPECT_EQ(praisePlays(), 1);
}

TEST_F(WallTest, ABrickOnAClosedSlotGoesBackToThePile) {
  startPlaying();
  // Slot 8 is closed until slot 3 is filled.
  dragTo(pilePick(36), brickDrop(8));
  EXPECT_FALSE(view->wallBrick(8)->isVisible());
  EXPECT_FALSE(view->wallBrick(3)->isVisible());
  EXPECT_NE(view->pileBrick(36)->getScaleX(), 0);
  EXPECT_EQ(plays("brick put on wall.mp3"), 0);
}

TEST_F(WallTest, GuidanceFiveComesOnceWhenABrickFirstCoversASlot) {
  startPlaying();
  down(pilePick(36));
  move(brickDrop(0));
  EXPECT_EQ(view->placeVoiceDone(), 0);  // the box is tested before the brick moves
  const double coveredAt = audio().now();
  move(brickDrop(0) + Vec2(1, 0));
  EXPECT_EQ(view->placeVoiceDone(), 1);
  EXPECT_EQ(view->navStep(), 5);
  // Moved off again before the lift, so nothing is placed.
  move({100, 100});
  up({100, 100});
  stepToClock(coveredAt + 1.5 - kFrame);
  EXPECT_EQ(plays("now place the bricks carefully .mp3"), 0);
  stepToClock(coveredAt + 1.5);
  EXPECT_EQ(plays("now place the bricks carefully .mp3"), 1);
  down(pilePick(36));
  move(brickDrop(1));
  move(brickDrop(1) + Vec2(1, 0));
  move({100, 100});
  up({100, 100});
  stepSeconds(2);
  EXPECT_EQ(plays("now place the bricks carefully .mp3"), 1);
}

TEST_F(WallTest, MortarGoesToTheFirstFreeOpenSlotItCovers) {
  startPlaying();
  tapAt(kBasket);  // lays the outlines out; the blob vanishes
  step(1);
  EXPECT_EQ(view->slotOutline(0)->getOpacity(), 150);
  EXPECT_EQ(view->mortarState(), 0);

  // Closed slot: nothing.
  mortarOn(8);
  EXPECT_NE(view->wallBrick(8)->getOpacity(), 254);
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), 0);

  down(kBasket);
  EXPECT_EQ(view->mortarState(), 1);
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), 10);
  move(mortarDrop(3));
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), 50);
  EXPECT_FALSE(view->replayButton()->isVisible());
  up(mortarDrop(3));
  EXPECT_EQ(view->wallBrick(3)->getOpacity(), 254);
  EXPECT_FALSE(view->wallBrick(3)->isVisible());
  EXPECT_FLOAT_EQ(view->mortarPatch(3)->getScaleX(), 0.7f);
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), 1);
  EXPECT_EQ(plays(kBurst), 1);
  EXPECT_EQ(view->mortarState(), 0);
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), -1);
  EXPECT_TRUE(view->replayButton()->isVisible());
  EXPECT_EQ(view->navStep(), 0);  // only slot 9 has guidance

  // The brick keeps the mark; the patch goes.
  brickOn(3);
  EXPECT_TRUE(view->wallBrick(3)->isVisible());
  EXPECT_EQ(view->wallBrick(3)->getOpacity(), 254);
  EXPECT_FLOAT_EQ(view->mortarPatch(3)->getScaleX(), 0);
  // A filled slot takes no more mortar.
  const int before = plays("cement mixture put on bricks.mp3");
  mortarOn(3);
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), before);
  // Slot 9 plays guidance 7 at once.
  brickOn(4);
  stepSeconds(2.1);
  mortarOn(9);
  step(1);
  EXPECT_EQ(plays("tap on the wind direction flag and see what happens .mp3"), 1);
}

// Two slots that one drop can cover, both open and free, and the one that takes it.
struct PairCase {
  int a, b;
  std::vector<int> filled;  // bricks laid first, lowest first (they open the slots above)
  int first;
};
std::ostream& operator<<(std::ostream& os, const PairCase& c) { return os << "slots " << c.a << " and " << c.b; }

// Mortar dropped over two slots at once goes to the first in the mortar order
// 3, 4, 5, 1, 2, 8, 9, 10, 0, 6, 7, 11, 12, 13, 14. The pairs are every two slots whose targets one blob
// can meet while both are open and free, so that a change to the order changes some pair's winner.
struct WallMortarPairTest : WallTest, ::testing::WithParamInterface<PairCase> {};

TEST_P(WallMortarPairTest, MortarOverTwoTargetsGoesToTheFirstInTheMortarOrder) {
  const PairCase& c = GetParam();
  startPlaying();
  tapAt(kBasket);  // lays the outlines out
  for (int k : c.filled) brickOn(k);
  for (int k : c.filled) ASSERT_TRUE(view->wallBrick(k)->isVisible()) << k;
  // The blob (anchor (0.6, 0.1), 65 above the finger) placed so that its box meets both targets.
  Sprite* blob = view->mortarBlob();
  const Size bs(blob->getContentSize().width * blob->getScaleX(), blob->getContentSize().height * blob->getScaleY());
  const Rect ta = view->mortarTarget(c.a)->getBoundingBox(), tb = view->mortarTarget(c.b)->getBoundingBox();
  const float loX = std::max(ta.getMinX(), tb.getMinX()) - 0.4f * bs.width;
  const float hiX = std::min(ta.getMaxX(), tb.getMaxX()) + 0.6f * bs.width;
  const float loY = std::max(ta.getMinY(), tb.getMinY()) - 0.9f * bs.height;
  const float hiY = std::min(ta.getMaxY(), tb.getMaxY()) + 0.1f * bs.height;
  ASSERT_LT(loX, hiX);
  ASSERT_LT(loY, hiY);
  const Vec2 finger((loX + hiX) / 2, (loY + hiY) / 2 - lift());
  down(kBasket);
  move(finger);
  ASSERT_TRUE(blob->getBoundingBox().intersectsRect(ta));
  ASSERT_TRUE(blob->getBoundingBox().intersectsRect(tb));
  up(finger);
  const int other = c.first == c.a ? c.b : c.a;
  EXPECT_EQ(view->wallBrick(c.first)->getOpacity(), 254) << "mortared";
  EXPECT_EQ(view->wallBrick(other)->getOpacity(), 255) << "not mortared";
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, WallMortarPairTest,
    ::testing::Values(PairCase{0, 6, {1}, 0}, PairCase{1, 2, {}, 1}, PairCase{2, 8, {3}, 2}, PairCase{3, 4, {}, 3},
                      PairCase{4, 5, {}, 4}, PairCase{6, 7, {1, 2}, 6}, PairCase{7, 11, {2, 3, 8}, 7},
                      PairCase{8, 9, {3, 4}, 8}, PairCase{9, 10, {4, 5}, 9}, PairCase{11, 12, {3, 4, 8, 9}, 11},
                      PairCase{12, 13, {4, 5, 9, 10}, 12}, PairCase{13, 14, {5, 10}, 13}));

// A brick dropped over two open slots goes to the first in the brick
// order 3, 8, 4, 9, 5, 10, 1, 0, 6, 2, 7, 11, 12, 13, 14. On 1024 x 768 a fallen brick spans slots 1 and 2.
TEST_F(WallTest, AFallenBrickOverTwoOpenSlotsGoesToTheFirstInTheBrickOrder) {
  startPlaying();
  brickOn(0);
  blow();
  ASSERT_TRUE(onGround(1));
  down(ground(1));
  step(1);  // `show` opens slots 1 and 2
  // Centred 65 above the finger: between the outline points of slots 1 (621, 634) and 2 (567, 621).
  const Vec2 finger(594, 627.5f - 65);
  move(finger);
  const Rect box = view->fallenBrick(1)->getBoundingBox();
  ASSERT_TRUE(box.containsPoint(kSlot[1].open));
  ASSERT_TRUE(box.containsPoint(kSlot[2].open));
  up(finger);
  EXPECT_TRUE(view->wallBrick(1)->isVisible());
  EXPECT_FALSE(view->wallBrick(2)->isVisible());
  EXPECT_EQ(plays("brick put on wall.mp3"), 2);
}

// Every placement shows the slot's brick at its slot position with its filled z, closes the
// slot's outline and opens the slot above at its opening point, scale and z.
TEST_F(WallTest, EachPlacementShowsItsBrickAndOpensTheSlotAbove) {
  startPlaying();
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY();
  for (int k : {3, 8, 4, 9, 5, 10, 1, 2, 0, 6, 7, 11, 12, 13, 14}) {
    SCOPED_TRACE("slot " + std::to_string(k));
    brickOn(k);
    Sprite* brick = view->wallBrick(k);
    ASSERT_TRUE(brick->isVisible());
    EXPECT_EQ(brick->getPosition(), W(kSlot[k].at));
    EXPECT_EQ(brick->getLocalZOrder(), kSlot[k].filledZ);
    EXPECT_FLOAT_EQ(brick->getScaleX(), kSlot[k].brickScale * fx);
    EXPECT_FLOAT_EQ(brick->getScaleY(), kSlot[k].brickScale * fy);
    EXPECT_EQ(view->toolBurst()->getPosition(), W(kSlot[k].at));
    EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0);
    if (slotAbove(k) >= 0) expectOpenAsLaidOut(slotAbove(k), kSlot[slotAbove(k)].placeScale);
  }
  step(1);
  EXPECT_EQ(plays("particle 3.mp3"), 1);
}

// `show` opens a slot above a filled one at the opening point with its own scale (slot 6 at 0.95); a filled
// slot keeps its outline closed, slot 0 too. Mortared bricks with nothing missing below survive the wind.
TEST_F(WallTest, AfterAWindShowOpensTheSlotsAboveTheBricksThatStayed) {
  startPlaying();
  for (int k : {0, 1, 2, 3, 4, 5}) {
    mortarOn(k);
    ASSERT_EQ(view->wallBrick(k)->getOpacity(), 254) << k;
    brickOn(k);
  }
  blow();
  for (int k : {0, 1, 2, 3, 4, 5}) ASSERT_TRUE(view->wallBrick(k)->isVisible()) << k;
  down(pilePick(topPileBrick()));
  for (int k : {0, 1, 2, 3, 4, 5}) EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0) << k;
  for (int k : {6, 7, 8, 9, 10, 14}) expectOpenAsLaidOut(k, kSlot[k].showScale);
  for (int k : {11, 12, 13}) EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0) << k;
  move({100, 100});
  up({100, 100});

  for (int k : {8, 9, 10}) {
    mortarOn(k);
    ASSERT_EQ(view->wallBrick(k)->getOpacity(), 254) << k;
    brickOn(k);
  }
  stepSeconds(2.1);
  blow();
  down(pilePick(topPileBrick()));
  for (int k : {8, 9, 10}) EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0) << k;
  for (int k : {6, 7, 11, 12, 13, 14}) expectOpenAsLaidOut(k, kSlot[k].showScale);
  up(pilePick(36));
}

TEST_F(WallTest, AFallenBrickGoesBackOntoTheWall) {
  startPlaying();
  brickOn(3);
  blow();
  ASSERT_FALSE(view->wallBrick(3)->isVisible());
  Sprite* twin = view->fallenBrick(4);
  EXPECT_EQ(twin->getLocalZOrder(), 2);
  EXPECT_FLOAT_EQ(twin->getScaleX(), 1);
  EXPECT_EQ(twin->getPosition(), kGround[3]);

  down(ground(4));
  EXPECT_EQ(view->pickedFallenBrick(), 4);
  EXPECT_EQ(view->waterState(), 0);  // a ground pick blocks nothing
  step(1);
  EXPECT_NE(view->slotOutline(3)->getScaleX(), 0);
  move(fallenDrop(3));
  EXPECT_EQ(twin->getLocalZOrder(), 50);
  EXPECT_EQ(view->placeVoiceDone(), 0);
  move(fallenDrop(3) + Vec2(1, 0));
  EXPECT_EQ(view->placeVoiceDone(), 0);  // never from a fallen brick
  up(fallenDrop(3) + Vec2(1, 0));
  EXPECT_TRUE(view->wallBrick(3)->isVisible());
  EXPECT_NE(view->slotOutline(8)->getScaleX(), 0);
  EXPECT_EQ(view->pickedFallenBrick(), 0);
  EXPECT_FLOAT_EQ(twin->getScaleX(), 0);
  EXPECT_EQ(twin->getPosition(), kGround[3]);
  EXPECT_EQ(twin->getLocalZOrder(), 2);
  // Used up: no more taps.
  tapAt(ground(4));
  EXPECT_EQ(plays("brick tap.mp3"), 2);
}

TEST_F(WallTest, AFallenBrickDroppedNowhereJumpsHome) {
  startPlaying();
  brickOn(0);
  blow();
  down(ground(1));
  move({900, 700});
  up({900, 700});
  EXPECT_EQ(view->fallenBrick(1)->getPosition(), kGround[0]);
  EXPECT_EQ(view->fallenBrick(1)->getLocalZOrder(), 2);
  EXPECT_FLOAT_EQ(view->fallenBrick(1)->getScaleX(), 1);
  EXPECT_EQ(view->pickedFallenBrick(), 0);
}

// A new pick stops the previous glide of the same object, which would otherwise pull it away from the
// finger: the shovel going back to (612, 459) in 0.3 s, the pile going home in 0.1 s, the blob going to
// (0, 0) in 0.3 s.
TEST_F(WallTest, ANewPickStopsTheGlideOfTheObjectItTakes) {
  startPlaying();
  struct Case {
    const char* what;
    Node* node;
    Vec2 pick, away;  // taken at `pick`, dropped at `away`: it glides back
    Vec2 again;       // where it is taken again one frame into the glide
  };
  const Case cases[] = {
      {"shovel", view->shovel(), kSand, {500, 300}, kSand},
      // Brick 35 (not the top brick, whose pulse every pick stops) dropped a little above its home
      // (723, 248); (718, 262) lies in it all along its way home.
      {"pile brick 35", view->pileBrick(35), pilePick(35), {718, 258 - 65}, {718, 262}},
      {"mortar blob", view->mortarBlob(), kBasket, {600, 100}, kBasket},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dragTo(c.pick, c.away);
    step(1);
    down(c.again);
    stepSeconds(0.4);
    EXPECT_EQ(c.node->getPosition(), c.again + Vec2(0, 65)) << "it stays with the finger";
    move({100, 100});
    up({100, 100});
  }
}

// --- wind, completion --------------------------------------------------------------------------------

TEST_F(WallTest, TheWindBlowsUnmortaredBricksDown) {
  startPlaying();
  brickOn(0);
  brickOn(1);
  brickOn(6);
  stepSeconds(2.1);
  const double windAt = audio().now();
  tapAt(kFlag);
  EXPECT_EQ(view->busyLock(), 7);
  EXPECT_FALSE(view->flag()->isVisible());
  EXPECT_TRUE(view->flagAnimation()->isVisible());
  EXPECT_TRUE(view->leaves()->isActive());
  EXPECT_TRUE(playing("wind storm.mp3"));
  EXPECT_EQ(plays(kTap), 1);
  for (int k = 0; k < kSlots; ++k) {
    EXPECT_FALSE(view->wallBrick(k)->isVisible());
    EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0);
  }
  for (int twin : {1, 2, 7}) EXPECT_EQ(view->fallenBrick(twin)->getLocalZOrder(), 2);
  EXPECT_EQ(view->fallenBrick(3)->getLocalZOrder(), -1);
  // A second flag tap during the wind does nothing.
  tapAt(kFlag);
  EXPECT_EQ(plays("wind storm.mp3"), 1);
  stepSeconds(0.7);
  EXPECT_EQ(view->fallenBrick(7)->getPosition(), kGround[6]);
  stepToClock(windAt + 4.5 - kFrame);
  EXPECT_TRUE(view->flagAnimation()->isVisible());
  EXPECT_EQ(view->flagBusy(), 1);
  stepToClock(windAt + 4.5);
  EXPECT_EQ(view->flagBusy(), 0);
  EXPECT_EQ(view->busyLock(), 0);
  EXPECT_TRUE(view->flag()->isVisible());
  EXPECT_FALSE(view->flagAnimation()->isVisible());
  EXPECT_FALSE(view->leaves()->isActive());
  EXPECT_FALSE(playing("wind storm.mp3"));
  EXPECT_EQ(view->flag()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(pictureOf(view->flagAnimation()), "Phase5_Flagani3.png");
}

// The support rules 3 -> 8, 4 -> 9, 5 -> 10, 1 -> 6, 2 -> 7, 8 -> 11, 9 -> 12, 10 -> 13: a mortared
// brick over an unmortared one vanishes with it, leaving no twin on the ground.
std::ostream& operator<<(std::ostream& os, const Rule& r) { return os << r.lower << " -> " << r.upper; }
struct WallSupportTest : WallTest, ::testing::WithParamInterface<Rule> {};

TEST_P(WallSupportTest, TheMortaredBrickAboveAFallenOneVanishes) {
  const Rule& r = GetParam();
  startPlaying();
  const int base = slotBelow(r.lower);  // a mortared brick under the lower slot stays
  if (base >= 0) {
    mortarOn(base);
    brickOn(base);
  }
  brickOn(r.lower);
  mortarOn(r.upper);
  ASSERT_EQ(view->wallBrick(r.upper)->getOpacity(), 254);
  brickOn(r.upper);
  ASSERT_TRUE(view->wallBrick(r.upper)->isVisible());
  blow();
  EXPECT_FALSE(view->wallBrick(r.lower)->isVisible());
  EXPECT_TRUE(onGround(r.lower + 1));
  EXPECT_EQ(view->fallenBrick(r.lower + 1)->getPosition(), kGround[r.lower]);
  EXPECT_FALSE(view->wallBrick(r.upper)->isVisible());
  EXPECT_EQ(view->fallenBrick(r.upper + 1)->getLocalZOrder(), -1) << "vanished without a twin";
  EXPECT_EQ(view->wallBrick(r.upper)->getOpacity(), 254);
  if (base >= 0) {
    EXPECT_TRUE(view->wallBrick(base)->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, WallSupportTest, ::testing::ValuesIn(kSupport));

// A whole wall mortared but for slot 3: the wind takes slot 3, and with it 8 and then 11; every other
// mortared brick stays. Each mortar patch takes its own z.
TEST_F(WallTest, MortarHoldsEveryBrickButThoseOverAGap) {
  startPlaying();
  const float u = DesignSpace::uniformScale();
  for (int k : {0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13}) {
    SCOPED_TRACE("slot " + std::to_string(k));
    if (k != 3) {
      mortarOn(k);
      ASSERT_EQ(view->wallBrick(k)->getOpacity(), 254);
      EXPECT_FLOAT_EQ(view->mortarPatch(k)->getScaleX(), 0.7f * u);
      EXPECT_EQ(view->mortarPatch(k)->getLocalZOrder(), kSlot[k].patchZ);
    }
    brickOn(k);
    ASSERT_TRUE(view->wallBrick(k)->isVisible());
    EXPECT_FLOAT_EQ(view->mortarPatch(k)->getScaleX(), 0);
  }
  stepSeconds(2.1);
  blow();
  for (int k = 0; k < kSlots; ++k) {
    const bool gone = k == 3 || k == 8 || k == 11;
    EXPECT_EQ(view->wallBrick(k)->isVisible(), !gone) << "slot " << k;
    EXPECT_EQ(onGround(k + 1), k == 3) << "twin of slot " << k;
  }
  // Once slot 3 is filled again, slot 8 opens and a brick there counts as mortared without new mortar.
  down(ground(4));
  step(1);
  EXPECT_FLOAT_EQ(view->slotOutline(8)->getScaleX(), 0);
  move(fallenDrop(3));
  up(fallenDrop(3));
  ASSERT_TRUE(view->wallBrick(3)->isVisible());
  expectOpenAsLaidOut(8, kSlot[8].placeScale);
  brickOn(8);
  EXPECT_EQ(view->wallBrick(8)->getOpacity(), 254);
}

TEST_F(WallTest, AWindOnAnEmptyWallClosesTheOutlinesUntilTheNextPick) {
  startPlaying();
  tapAt(kBasket);
  step(1);
  ASSERT_NE(view->slotOutline(0)->getScaleX(), 0);
  blow();
  for (int k = 0; k < kSlots; ++k) EXPECT_FLOAT_EQ(view->slotOutline(k)->getScaleX(), 0);
  for (int twin = 1; twin <= kSlots; ++twin) EXPECT_EQ(view->fallenBrick(twin)->getLocalZOrder(), -1);
  EXPECT_EQ(plays("wind storm.mp3"), 1);
  tapAt(kBasket);
  step(1);
  EXPECT_NE(view->slotOutline(0)->getScaleX(), 0);
}

TEST_F(WallTest, AFullWallCelebratesAndOpensThePanelInARow) {
  startPlaying();
  fillWall();
  EXPECT_EQ(filledSlots(), 15);
  EXPECT_EQ(plays("particle 3.mp3"), 1);
  EXPECT_TRUE(view->phaseBurst()->isActive());
  EXPECT_EQ(view->phaseBurst()->getPosition(), Vec2(512, 700));
  EXPECT_FALSE(view->isTouchEnabled());
  SettingPanel* panel = view->settingPanel();
  EXPECT_EQ(panel->getOpenFlag(), 1);
  EXPECT_FALSE(panel->getMapItem()->isEnabled());
  // The wall's own pulse on the map item runs beside the panel's.
  EXPECT_EQ(panel->getMapItem()->getNumberOfRunningActions(), 3u);
  // The wall's pulse, started last, sets the scale: down to 0.95 and back to 1 within each second.
  {
    float lo = 10, hi = 0;
    for (int f = 0; f < 60; ++f) {
      step();
      lo = std::min(lo, panel->getMapItem()->getScale());
      hi = std::max(hi, panel->getMapItem()->getScale());
    }
    EXPECT_NEAR(lo, 0.95f, 0.005f);
    EXPECT_NEAR(hi, 1.0f, 0.005f);
  }
  // No guidance after the completion.
  const int praiseBefore = praisePlays();
  stepSeconds(0.05);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(panel->getMapItem()->isEnabled());
  // In the row, left of the settings button (the width behind the slot changes with the pulse).
  EXPECT_NEAR(panel->getMapItem()->getPositionX(), panel->openPosition(1).x, 2);
  EXPECT_EQ(panel->getMapItem()->getPositionY(), panel->getSettingsItem()->getPositionY());
  EXPECT_LT(panel->openPosition(1).x, panel->getSettingsItem()->getPositionX());
  stepSeconds(2);
  EXPECT_EQ(praisePlays(), praiseBefore);

  // Blown down and rebuilt, the wall celebrates again.
  blow();
  EXPECT_EQ(filledSlots(), 0);
  for (int k : {0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13}) {
    const int twin = k + 1;
    down(ground(twin));
    move(fallenDrop(k));
    up(fallenDrop(k));
    ASSERT_TRUE(view->wallBrick(k)->isVisible()) << k;
  }
  step(1);
  EXPECT_EQ(plays("particle 3.mp3"), 2);

  // The map item leads back to the map.
  stepSeconds(1.1);
  const Vec2 mapItem = panel->getMenu()->convertToWorldSpace(panel->getMapItem()->getPosition());
  tapAt(mapItem);
  step(1);
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
}

// When the bricks at hand can no longer fill the empty slots after a wind, used-up pile bricks come back,
// top first, so the wall can always be finished.
TEST_F(WallTest, ThePileRefillsSoTheWallCanAlwaysBeFinished) {
  startPlaying();
  // Slot 0's twin lies on the ground after the first wind; every later pile brick laid there is lost.
  bool cameBack = false;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int n = topPileBrick();
    ASSERT_GT(n, 0);
    dragTo(pilePick(n), brickDrop(0));
    ASSERT_TRUE(view->wallBrick(0)->isVisible());
    const int usedBefore = pileUsed();
    blow();
    if (pileUsed() < usedBefore) {
      cameBack = true;
      EXPECT_NE(view->pileBrick(36)->getScaleX(), 0) << "the top of the pile comes back first";
      EXPECT_EQ(view->pileBrick(36)->getPosition(), kPile[35]);
    }
    ASSERT_GE(bricksAtHand(), kSlots - filledSlots());
  }
  EXPECT_TRUE(cameBack);
  // What is at hand finishes the wall: slot 0's twin from the ground, pile bricks for the rest.
  down(ground(1));
  move(fallenDrop(0));
  up(fallenDrop(0));
  for (int k : {1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13}) {
    ASSERT_GT(topPileBrick(), 0);
    brickOn(k);
  }
  step(1);
  EXPECT_EQ(filledSlots(), 15);
  EXPECT_EQ(plays("particle 3.mp3"), 1);
}

// --- other window classes ------------------------------------------------------------------------------

struct WallTallTest : WallTest {
  Size windowSize() const override { return Size(1136, 640); }
};

TEST_F(WallTallTest, TheShovelRidesHigherAndOnlyTheRimMoves) {
  startPlaying();
  ASSERT_TRUE(isIphone5);
  EXPECT_EQ(view->mixerRim()->getPosition(), DesignSpace::point(247, 406));
  EXPECT_EQ(view->background()->getPosition(), DesignSpace::point(512, 384));
  const Vec2 sand = DesignSpace::point(kSand);
  down(sand);
  ASSERT_EQ(view->shovelState(), 1);
  const float fy = DesignSpace::POSY();
  EXPECT_NEAR(view->shovel()->getPositionY(), sand.y + 80 * fy, 0.01);
  EXPECT_EQ(view->shovelLoad()->getPosition(), sand);
  const Vec2 p = DesignSpace::point(500, 300);
  move(p);
  EXPECT_NEAR(view->shovelLoad()->getPositionY(), p.y + 80 * fy, 0.01);
  up(p);
}

// On a portrait tall phone the slots stand closer along x than a pile brick is wide, so one brick can span
// two open slots: it goes to the first in the brick order 3, 8, 4, 9, 5, 10, 1, 0, 6, 2, 7, 11, 12, 13, 14.
struct WallPortraitTest : WallTest {
  Size windowSize() const override { return Size(640, 1136); }
};

struct WallPortraitPairTest : WallPortraitTest, ::testing::WithParamInterface<PairCase> {};

TEST_P(WallPortraitPairTest, APileBrickOverTwoOpenSlotsGoesToTheFirstInTheBrickOrder) {
  const PairCase& c = GetParam();
  startPlaying();
  for (int k : c.filled) brickOn(k);
  for (int k : c.filled) ASSERT_TRUE(view->wallBrick(k)->isVisible()) << k;
  const int n = topPileBrick();
  Sprite* brick = view->pileBrick(n);
  const Vec2 pa = W(kSlot[c.a].open), pb = W(kSlot[c.b].open);
  // The brick (anchor (0.6, 0.1), 65 above the finger) placed so that both outline points lie in its box.
  const Size bs(brick->getContentSize().width * brick->getScaleX(),
                brick->getContentSize().height * brick->getScaleY());
  const float loX = std::max(pa.x, pb.x) - 0.4f * bs.width, hiX = std::min(pa.x, pb.x) + 0.6f * bs.width;
  const float loY = std::max(pa.y, pb.y) - 0.9f * bs.height, hiY = std::min(pa.y, pb.y) + 0.1f * bs.height;
  ASSERT_LT(loX, hiX);
  ASSERT_LT(loY, hiY);
  const Vec2 finger((loX + hiX) / 2, (loY + hiY) / 2 - lift());
  down(pilePick(n));
  move(finger);
  ASSERT_NE(view->slotOutline(c.a)->getScaleX(), 0);
  ASSERT_NE(view->slotOutline(c.b)->getScaleX(), 0);
  ASSERT_TRUE(brick->getBoundingBox().containsPoint(pa));
  ASSERT_TRUE(brick->getBoundingBox().containsPoint(pb));
  up(finger);
  const int other = c.first == c.a ? c.b : c.a;
  EXPECT_TRUE(view->wallBrick(c.first)->isVisible());
  EXPECT_FALSE(view->wallBrick(other)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Pairs, WallPortraitPairTest,
                         ::testing::Values(PairCase{0, 6, {1}, 0}, PairCase{1, 2, {}, 1}, PairCase{3, 4, {}, 3},
                                           PairCase{4, 5, {}, 4}, PairCase{8, 9, {3, 4}, 8},
                                           PairCase{11, 12, {3, 4, 8, 9}, 11}, PairCase{13, 14, {5, 10}, 13}));

}  // namespace
