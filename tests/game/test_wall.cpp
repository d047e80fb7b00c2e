// The compound wall activity: build and intro, the machine steps (sand, water, switch, pour), mortar and
// bricks on the wall slots, the wind flag, guidance voices, completion and the exits.
#include <gtest/gtest.h>

#include <algorithm>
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

// On the default 1024 x 768 window design points are GL points.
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

const char* kNavVoices[] = {"very good .mp3", "aha you doing good work .mp3", "that's perfect .mp3"};

struct WallTest : GameFixture {
  View* view = nullptr;
  Scene* scene = nullptr;
  int nextPile = View::kPileCount;

  void start() {
    seedRandom(5);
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

  void down(Vec2 p) { touchDown(0, p); }
  void move(Vec2 p) { touchMove(0, p); }
  void up(Vec2 p) { touchUp(0, p); }
  void tapAt(Vec2 p) { down(p); up(p); }
  void dragTo(Vec2 from, Vec2 to) {
    down(from);
    move(to);
    up(to);
  }

  static Vec2 pilePick(int n) { return View::pilePositions()[static_cast<std::size_t>(n - 1)] + Vec2(-5, 10); }
  // A pile brick rides 65 above the finger, anchored low left: this puts the slot point inside it.
  static Vec2 brickDrop(int k) { return View::slotOpening()[static_cast<std::size_t>(k)].position + Vec2(5, -75); }
  // A fallen brick is centred 65 above the finger.
  static Vec2 fallenDrop(int k) { return View::slotOpening()[static_cast<std::size_t>(k)].position + Vec2(0, -65); }
  static Vec2 ground(int k) { return View::groundPositions()[static_cast<std::size_t>(k - 1)]; }
  // The blob over slot k's mortar target.
  static Vec2 mortarDrop(int k) { return View::slotLayout()[static_cast<std::size_t>(k)].position + Vec2(5, -55); }

  // Lays the next pile brick (top first) on slot k.
  void brickOn(int k) {
    const int n = nextPile--;
    dragTo(pilePick(n), brickDrop(k));
  }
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

  int navPlays() const {
    int n = 0;
    for (const char* v : kNavVoices) n += plays(v);
    return n;
  }
  int filledSlots() const {
    int n = 0;
    for (int k = 0; k < View::kSlotCount; ++k) n += view->slotFilled(k) ? 1 : 0;
    return n;
  }
  Vec2 ringPosition() const { return view->hintLayer()->getRing()->getPosition(); }
  View* runningWall() const {
    return dynamic_cast<View*>(Director::getInstance()->getRunningScene()->getChildren().front());
  }
};

// --- build, intro and exits --------------------------------------------------------------------------

TEST_F(WallTest, BuildsTheSceneWithTheStartState) {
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

  for (int k = 0; k < View::kSlotCount; ++k) {
    SCOPED_TRACE(k);
    const auto& L = View::slotLayout()[static_cast<std::size_t>(k)];
    EXPECT_FALSE(view->slotOpen(k));
    EXPECT_FALSE(view->slotFilled(k));
    EXPECT_FALSE(view->slotMortared(k));
    EXPECT_EQ(view->slotOutline(k)->getPosition(), L.position);
    EXPECT_EQ(view->wallBrick(k)->getLocalZOrder(), L.z);
    EXPECT_FLOAT_EQ(view->wallBrick(k)->getScaleX(), L.brickScale);
    const bool special = k == 5 || k == 10 || k == 14;
    EXPECT_EQ(pictureOf(view->wallBrick(k)), special ? "Phase5_block1.png" : "block1.png");
    EXPECT_EQ(pictureOf(view->slotOutline(k)), special ? "Phase5_block1_transparent.png" : "block1_transparent.png");
    EXPECT_EQ(view->mortarTarget(k)->getPosition(), L.position + Vec2(0, 20));
    EXPECT_EQ(view->mortarTarget(k)->getLocalZOrder(), -1);
    EXPECT_EQ(view->fallenBrick(k + 1)->getLocalZOrder(), -1);
    EXPECT_EQ(view->fallenBrick(k + 1)->getPosition(), ground(k + 1));
  }
  for (int n = 1; n <= View::kPileCount; ++n) EXPECT_EQ(view->pileBrick(n)->getLocalZOrder(), 8);
  // Pulses: top brick, sand pile, pipe; the flag swings.
  EXPECT_EQ(view->pileBrick(36)->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->pileBrick(35)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(view->sandPile()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->pipe()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->flag()->getNumberOfRunningActions(), 1u);
  EXPECT_TRUE(view->offSwitch()->isVisible());
  EXPECT_FALSE(view->onSwitch()->isVisible());
  EXPECT_EQ(view->onSwitch()->getPosition(), view->offSwitch()->getPosition());
  EXPECT_FALSE(view->drum()->isVisible());
  EXPECT_FALSE(view->hand()->isVisible());
  EXPECT_EQ(view->sandTapTarget()->getLocalZOrder(), -1);
  EXPECT_EQ(view->mixerRim()->getPosition(), Vec2(244, 404));
  EXPECT_EQ(view->drumMortar()->getParent(), view->drum());
  EXPECT_EQ(view->drumMortar()->getPosition(), Vec2(33, 26));
  ASSERT_NE(view->leaves(), nullptr);
  EXPECT_FALSE(view->leaves()->isActive());
  ASSERT_NE(view->toolBurst(), nullptr);
  EXPECT_FALSE(view->toolBurst()->isActive());
}

TEST_F(WallTest, TheIntroPlaysAtHalfASecondAndTouchComesOnAt282) {
  start();
  stepSeconds(0.45);
  EXPECT_EQ(plays(View::kIntroVoice), 0);
  stepSeconds(0.1);
  EXPECT_EQ(plays(View::kIntroVoice), 1);
  // Touch is still off: a tap on the sand does nothing.
  stepSeconds(1.5);
  tapAt(kSand);
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(plays(View::kTap), 0);
  stepSeconds(2.80 - 2.1);
  EXPECT_FALSE(view->isTouchEnabled());
  stepSeconds(0.1);
  EXPECT_TRUE(view->isTouchEnabled());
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
  ASSERT_TRUE(playing("concrete machine sound.mp3"));
  pressBack();
  step(1);
  EXPECT_FALSE(playing("concrete machine sound.mp3"));
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
}

TEST_F(WallTest, ReplayRestartsAtOnceAndStopsTheLoops) {
  startPlaying();
  tapAt(kSwitch);
  stepSeconds(2.1);
  ASSERT_TRUE(view->isTouchEnabled());
  ASSERT_TRUE(playing("concrete machine sound.mp3"));
  tapAt(kReplay);  // the old layer is gone after this frame: only the audio and the director are asked
  EXPECT_FALSE(playing("concrete machine sound.mp3"));
  EXPECT_EQ(plays(View::kTap), 1);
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

// --- sand, water and machine -------------------------------------------------------------------------

TEST_F(WallTest, SandGoesIntoTheMixerAndTheShovelShrinksAway) {
  startPlaying();
  down(kSand);
  EXPECT_EQ(view->shovelState(), 1);
  EXPECT_EQ(plays("let's put the mixture in the machine .mp3"), 1);
  EXPECT_EQ(plays(View::kTap), 1);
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
  EXPECT_EQ(plays(View::kBurstSound), 1);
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

TEST_F(WallTest, ACancelledTouchReleasesTheTool) {
  startPlaying();
  down(kSand);
  touchCancel(0, {500, 300});
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(view->shovel()->getLocalZOrder(), -1);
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
  move(kHoseAtMixer);
  EXPECT_EQ(view->waterState(), 2);
  EXPECT_EQ(view->busyLock(), 3);
  EXPECT_EQ(view->switchOnLock(), 2);
  EXPECT_EQ(view->switchOffLock(), 2);
  EXPECT_EQ(view->mortarState(), 4);
  EXPECT_EQ(view->showerHead()->getPosition(), Vec2(238, 320));
  EXPECT_EQ(view->showerSpray()->getPosition(), Vec2(244, 385));
  EXPECT_TRUE(view->showerSpray()->isActive());
  const unsigned water = view->waterSoundId();
  EXPECT_TRUE(audio().isEffectPlaying(water));
  up(kHoseAtMixer);
  // The panel stays hidden until the watering ends.
  EXPECT_FALSE(view->settingPanel()->getMenu()->isVisible());

  for (Vec2 p : {kSand, kSwitch, kBasket, kPipe}) tapAt(p);
  EXPECT_EQ(view->mortarState(), 4);
  EXPECT_EQ(view->switchOnLock(), 2);
  EXPECT_FALSE(playing("concrete machine sound.mp3"));
  EXPECT_EQ(plays("cement mixture tap.mp3"), 0);

  stepSeconds(4.9);
  EXPECT_EQ(view->busyLock(), 0);
  EXPECT_EQ(view->waterState(), 0);
  EXPECT_EQ(view->shovelState(), 0);
  EXPECT_EQ(view->switchOnLock(), 0);
  EXPECT_EQ(view->mortarState(), 0);
  EXPECT_FALSE(audio().isEffectPlaying(water));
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
  tapAt(kSwitch);
  EXPECT_EQ(view->switchOnLock(), 1);
  EXPECT_TRUE(view->onSwitch()->isVisible());
  EXPECT_FALSE(view->offSwitch()->isVisible());
  EXPECT_TRUE(view->drum()->isVisible());
  EXPECT_TRUE(view->drumMortar()->isVisible());
  EXPECT_EQ(view->drum()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(view->shovelState(), 4);
  EXPECT_EQ(view->waterState(), 4);
  EXPECT_TRUE(audio().isEffectPlaying(view->machineSoundId()));
  EXPECT_EQ(plays("machine on off.mp3"), 1);
  EXPECT_FALSE(view->isTouchEnabled());
  stepSeconds(2.05);
  EXPECT_TRUE(view->isTouchEnabled());
  stepSeconds(0.3);
  EXPECT_EQ(plays("switch off the machine .mp3"), 1);
  EXPECT_EQ(ringPosition(), Vec2(423, 385));

  const unsigned machine = view->machineSoundId();
  tapAt(kSwitch);
  EXPECT_EQ(view->switchOffLock(), 1);
  EXPECT_FALSE(audio().isEffectPlaying(machine));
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
  // The pour needs the hand showing; it hides during part of its loop.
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
  stepSeconds(0.5);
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

TEST_F(WallTest, AWateringWithTheMachineOnStartsASecondLoop) {
  startPlaying();
  tapAt(kSwitch);
  const unsigned first = view->machineSoundId();
  stepSeconds(2.1);
  down(kPipe);
  EXPECT_EQ(view->waterState(), 4);  // the switch blocked the pipe
  up(kPipe);
  // Only a pour or a brick frees the water again.
  brickOn(0);
  ASSERT_EQ(view->waterState(), 0);
  down(kPipe);
  move(kHoseAtMixer);
  up(kHoseAtMixer);
  stepSeconds(5.1);
  ASSERT_EQ(view->switchOnLock(), 0);
  tapAt(kSwitch);  // meets the hidden OFF switch: on again
  EXPECT_NE(view->machineSoundId(), first);
  EXPECT_TRUE(audio().isEffectPlaying(view->machineSoundId()));
  EXPECT_EQ(view->drum()->getNumberOfRunningActions(), 2u);
  // No new guidance 4: there was no pour since the first switching on.
  EXPECT_EQ(view->switchOffGuided(), 1);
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
  EXPECT_EQ(view->outlinesLaidOut(), 1);
  // `show` (no delay) has run in the same frame.
  for (int k = 0; k < View::kSlotCount; ++k) {
    SCOPED_TRACE(k);
    const bool opened = k <= 5 || k == 14;
    EXPECT_EQ(view->slotOpen(k), opened);
    if (opened) {
      EXPECT_EQ(view->slotOutline(k)->getPosition(), View::slotOpening()[static_cast<std::size_t>(k)].position);
    }
  }
  EXPECT_EQ(view->slotOutline(1)->getLocalZOrder(), 7);
  EXPECT_FLOAT_EQ(view->slotOutline(14)->getScaleX(), 0.85f);
  // A second finger can't take the sand, the pipe or the basket while the brick is held.
  touchDown(1, kPipe);
  touchDown(2, kBasket);
  touchDown(3, kSand);
  EXPECT_EQ(plays("cement mixture tap.mp3"), 0);
  EXPECT_EQ(plays(View::kTap), 0);
  EXPECT_EQ(view->pickedPileBrick(), 36);
  // Dropped nowhere: the pile glides home and everything is free again.
  move({100, 100});
  EXPECT_FALSE(view->settingPanel()->getMenu()->isVisible());
  EXPECT_EQ(view->pileBrick(36)->getLocalZOrder(), 50);
  up({100, 100});
  for (int id : {1, 2, 3}) touchUp(id, {100, 100});
  EXPECT_EQ(view->pickedPileBrick(), 0);
  EXPECT_EQ(view->mortarState(), 0);
  EXPECT_EQ(view->waterState(), 0);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  stepSeconds(0.15);
  EXPECT_EQ(view->pileBrick(36)->getPosition(), View::pilePositions()[35]);
  EXPECT_EQ(view->pileBrick(36)->getLocalZOrder(), 8);
  EXPECT_EQ(plays("brick put on wall.mp3"), 0);
}

TEST_F(WallTest, APlacedBrickFillsItsSlotAndOpensTheSlotAbove) {
  startPlaying();
  brickOn(3);
  EXPECT_TRUE(view->slotFilled(3));
  EXPECT_FALSE(view->slotMortared(3));
  EXPECT_FALSE(view->slotOpen(3));
  EXPECT_EQ(view->wallBrick(3)->getPosition(), View::slotLayout()[3].position);
  EXPECT_EQ(view->wallBrick(3)->getLocalZOrder(), 4);
  EXPECT_TRUE(view->slotOpen(8));
  EXPECT_EQ(view->slotOutline(8)->getLocalZOrder(), 9);
  EXPECT_FLOAT_EQ(view->pileBrick(36)->getScaleX(), 0);
  EXPECT_EQ(plays("brick put on wall.mp3"), 1);
  EXPECT_EQ(plays(View::kBurstSound), 1);
  EXPECT_EQ(view->toolBurst()->getPosition(), View::slotLayout()[3].position);
  EXPECT_EQ(view->pickedPileBrick(), 0);
  EXPECT_TRUE(view->settingPanel()->getMenu()->isVisible());
  // The used-up brick goes home at scale 0 and takes no more taps, even on its exact point.
  stepSeconds(0.15);
  EXPECT_EQ(view->pileBrick(36)->getPosition(), View::pilePositions()[35]);
  down(View::pilePositions()[35]);
  EXPECT_NE(view->pickedPileBrick(), 36);
  up(View::pilePositions()[35]);
  // A praise voice 2 s after the placement.
  stepSeconds(2.0);
  EXPECT_EQ(navPlays(), 1);
  EXPECT_GE(view->navStep(), 1);
  EXPECT_LE(view->navStep(), 3);
  // Slot 6 opened by a placement takes the full screen scale (by `show` it would be 0.95).
  brickOn(1);
  EXPECT_FLOAT_EQ(view->slotOutline(6)->getScaleX(), 1.0f);
}

TEST_F(WallTest, ABrickOnAClosedSlotGoesBackToThePile) {
  startPlaying();
  // Slot 8 is closed until slot 3 is filled.
  dragTo(pilePick(36), brickDrop(8));
  EXPECT_FALSE(view->slotFilled(8));
  EXPECT_FALSE(view->slotFilled(3));
  EXPECT_NE(view->pileBrick(36)->getScaleX(), 0);
  EXPECT_EQ(plays("brick put on wall.mp3"), 0);
}

TEST_F(WallTest, GuidanceFiveComesOnceWhenABrickFirstCoversASlot) {
  startPlaying();
  down(pilePick(36));
  move(brickDrop(0));
  EXPECT_EQ(view->placeVoiceDone(), 0);  // the box is tested before the brick moves
  move(brickDrop(0) + Vec2(1, 0));
  EXPECT_EQ(view->placeVoiceDone(), 1);
  EXPECT_EQ(view->navStep(), 5);
  // Moved off again before the lift, so nothing is placed.
  move({100, 100});
  up({100, 100});
  stepSeconds(1.55);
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
  EXPECT_FALSE(view->slotMortared(8));
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), 0);

  down(kBasket);
  EXPECT_EQ(view->mortarState(), 1);
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), 10);
  move(mortarDrop(3));
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), 50);
  EXPECT_FALSE(view->replayButton()->isVisible());
  up(mortarDrop(3));
  EXPECT_TRUE(view->slotMortared(3));
  EXPECT_FALSE(view->slotFilled(3));
  EXPECT_FLOAT_EQ(view->mortarPatch(3)->getScaleX(), 0.7f);
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), 1);
  EXPECT_EQ(plays(View::kBurstSound), 1);
  EXPECT_EQ(view->mortarState(), 0);
  EXPECT_EQ(view->mortarBlob()->getLocalZOrder(), -1);
  EXPECT_TRUE(view->replayButton()->isVisible());
  EXPECT_EQ(view->navStep(), 0);  // only slot 9 has guidance

  // The brick keeps the mark; the patch goes.
  brickOn(3);
  EXPECT_TRUE(view->slotFilled(3));
  EXPECT_TRUE(view->slotMortared(3));
  EXPECT_FLOAT_EQ(view->mortarPatch(3)->getScaleX(), 0);
  // A filled slot takes no more mortar.
  const int before = plays("cement mixture put on bricks.mp3");
  mortarOn(3);
  EXPECT_EQ(plays("cement mixture put on bricks.mp3"), before);
  // Slot 9 plays guidance 7 at once and takes its patch z.
  brickOn(4);
  stepSeconds(2.1);
  mortarOn(9);
  step(1);
  EXPECT_EQ(plays("tap on the wind direction flag and see what happens .mp3"), 1);
  EXPECT_EQ(view->mortarPatch(9)->getLocalZOrder(), 10);
}

TEST_F(WallTest, AFallenBrickGoesBackOntoTheWall) {
  startPlaying();
  brickOn(3);
  blow();
  ASSERT_FALSE(view->slotFilled(3));
  Sprite* twin = view->fallenBrick(4);
  EXPECT_EQ(twin->getLocalZOrder(), 2);
  EXPECT_FLOAT_EQ(twin->getScaleX(), 1);
  EXPECT_EQ(twin->getPosition(), ground(4));

  down(ground(4));
  EXPECT_EQ(view->pickedFallenBrick(), 4);
  EXPECT_EQ(view->waterState(), 0);  // a ground pick blocks nothing
  step(1);
  EXPECT_TRUE(view->slotOpen(3));
  move(fallenDrop(3));
  EXPECT_EQ(twin->getLocalZOrder(), 50);
  EXPECT_EQ(view->placeVoiceDone(), 0);
  move(fallenDrop(3) + Vec2(1, 0));
  EXPECT_EQ(view->placeVoiceDone(), 0);  // never from a fallen brick
  up(fallenDrop(3) + Vec2(1, 0));
  EXPECT_TRUE(view->slotFilled(3));
  EXPECT_TRUE(view->slotOpen(8));
  EXPECT_EQ(view->pickedFallenBrick(), 0);
  EXPECT_FLOAT_EQ(twin->getScaleX(), 0);
  EXPECT_EQ(twin->getPosition(), ground(4));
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
  EXPECT_EQ(view->fallenBrick(1)->getPosition(), ground(1));
  EXPECT_EQ(view->fallenBrick(1)->getLocalZOrder(), 2);
  EXPECT_FLOAT_EQ(view->fallenBrick(1)->getScaleX(), 1);
  EXPECT_EQ(view->pickedFallenBrick(), 0);
}

// --- wind, completion --------------------------------------------------------------------------------

TEST_F(WallTest, TheWindBlowsUnmortaredBricksDown) {
  startPlaying();
  brickOn(0);
  brickOn(1);
  brickOn(6);
  stepSeconds(2.1);
  tapAt(kFlag);
  EXPECT_EQ(view->busyLock(), 7);
  EXPECT_EQ(view->flagBusy(), 1);
  EXPECT_FALSE(view->flag()->isVisible());
  EXPECT_TRUE(view->flagAnimation()->isVisible());
  EXPECT_TRUE(view->leaves()->isActive());
  EXPECT_TRUE(audio().isEffectPlaying(view->windSoundId()));
  EXPECT_EQ(view->outlinesLaidOut(), 0);
  for (int k = 0; k < View::kSlotCount; ++k) {
    EXPECT_FALSE(view->slotFilled(k));
    EXPECT_FALSE(view->slotOpen(k));
  }
  for (int k : {1, 2, 7}) EXPECT_EQ(view->fallenBrick(k)->getLocalZOrder(), 2);
  EXPECT_EQ(view->fallenBrick(3)->getLocalZOrder(), -1);
  // A second flag tap during the wind does nothing.
  tapAt(kFlag);
  EXPECT_EQ(plays("wind storm.mp3"), 1);
  stepSeconds(0.7);
  EXPECT_EQ(view->fallenBrick(7)->getPosition(), ground(7));
  stepSeconds(3.7);
  EXPECT_EQ(view->flagBusy(), 1);
  stepSeconds(0.2);
  EXPECT_EQ(view->flagBusy(), 0);
  EXPECT_EQ(view->busyLock(), 0);
  EXPECT_TRUE(view->flag()->isVisible());
  EXPECT_FALSE(view->flagAnimation()->isVisible());
  EXPECT_FALSE(view->leaves()->isActive());
  EXPECT_EQ(view->flag()->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(pictureOf(view->flagAnimation()), "Phase5_Flagani3.png");
}

TEST_F(WallTest, MortarHoldsABrickOnlyOverABrickThatStays) {
  startPlaying();
  mortarOn(0);
  mortarOn(14);
  brickOn(0);
  brickOn(14);
  brickOn(3);
  mortarOn(8);
  brickOn(8);
  ASSERT_TRUE(view->slotMortared(8));
  ASSERT_TRUE(view->slotFilled(8));
  blow();
  EXPECT_TRUE(view->slotFilled(0));
  EXPECT_TRUE(view->slotFilled(14));
  EXPECT_FALSE(view->slotFilled(3));
  EXPECT_FALSE(view->slotFilled(8));
  EXPECT_EQ(view->fallenBrick(4)->getLocalZOrder(), 2);
  EXPECT_EQ(view->fallenBrick(9)->getLocalZOrder(), -1);  // vanished without a twin
  EXPECT_TRUE(view->slotMortared(8));

  // The next pick lays the outlines out again: filled slots stay closed.
  down(ground(4));
  step(1);
  EXPECT_FALSE(view->slotOpen(0));
  EXPECT_FALSE(view->slotOpen(14));
  EXPECT_TRUE(view->slotOpen(3));
  EXPECT_FALSE(view->slotOpen(8));
  move(fallenDrop(3));
  up(fallenDrop(3));
  ASSERT_TRUE(view->slotFilled(3));
  EXPECT_TRUE(view->slotOpen(8));
  brickOn(8);
  EXPECT_TRUE(view->slotMortared(8));  // without new mortar
}

TEST_F(WallTest, AWindOnAnEmptyWallClosesTheOutlinesUntilTheNextPick) {
  startPlaying();
  tapAt(kBasket);
  step(1);
  ASSERT_TRUE(view->slotOpen(0));
  blow();
  for (int k = 0; k < View::kSlotCount; ++k) EXPECT_FALSE(view->slotOpen(k));
  for (int k = 1; k <= View::kSlotCount; ++k) EXPECT_EQ(view->fallenBrick(k)->getLocalZOrder(), -1);
  EXPECT_EQ(plays("wind storm.mp3"), 1);
  tapAt(kBasket);
  step(1);
  EXPECT_TRUE(view->slotOpen(0));
}

TEST_F(WallTest, AFullWallCelebratesAndOpensThePanelInARow) {
  startPlaying();
  fillWall();
  EXPECT_EQ(filledSlots(), 15);
  EXPECT_EQ(view->completions(), 1);
  EXPECT_EQ(plays("particle 3.mp3"), 1);
  EXPECT_TRUE(view->phaseBurst()->isActive());
  EXPECT_FALSE(view->isTouchEnabled());
  SettingPanel* panel = view->settingPanel();
  EXPECT_EQ(panel->getOpenFlag(), 1);
  EXPECT_FALSE(panel->getMapItem()->isEnabled());
  // The wall's own pulse on the map item runs beside the panel's.
  EXPECT_EQ(panel->getMapItem()->getNumberOfRunningActions(), 3u);
  // No guidance after the completion.
  const int navBefore = navPlays();
  stepSeconds(1.05);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(panel->getMapItem()->isEnabled());
  // In the row, left of the settings button (the width behind the slot changes with the pulse).
  EXPECT_NEAR(panel->getMapItem()->getPositionX(), panel->openPosition(1).x, 2);
  EXPECT_EQ(panel->getMapItem()->getPositionY(), panel->getSettingsItem()->getPositionY());
  EXPECT_LT(panel->openPosition(1).x, panel->getSettingsItem()->getPositionX());
  stepSeconds(2);
  EXPECT_EQ(navPlays(), navBefore);

  // Blown down and rebuilt, the wall celebrates again.
  blow();
  EXPECT_EQ(filledSlots(), 0);
  for (int k : {0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13}) {
    const int twin = k + 1;
    down(ground(twin));
    move(fallenDrop(k));
    up(fallenDrop(k));
    ASSERT_TRUE(view->slotFilled(k)) << k;
  }
  step(1);
  EXPECT_EQ(view->completions(), 2);
  EXPECT_EQ(plays("particle 3.mp3"), 2);

  // The map item leads back to the map.
  stepSeconds(1.1);
  const Vec2 mapItem = panel->getMenu()->convertToWorldSpace(panel->getMapItem()->getPosition());
  tapAt(mapItem);
  step(1);
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
}

TEST_F(WallTest, ThePileRefillsSoTheWallCanAlwaysBeFinished) {
  startPlaying();
  // Slot 0's twin lies on the ground after the first wind; every later pile brick there is lost.
  for (int round = 0; round < 24; ++round) {
    int n = View::kPileCount;
    while (n > 0 && view->pileBrick(n)->getScaleX() == 0) --n;
    ASSERT_GT(n, 0);
    dragTo(pilePick(n), brickDrop(0));
    ASSERT_TRUE(view->slotFilled(0)) << round;
    blow();
    int atHand = 0;
    for (int i = 1; i <= View::kPileCount; ++i) atHand += view->pileBrick(i)->getScaleX() != 0 ? 1 : 0;
    for (int k = 1; k <= View::kSlotCount; ++k)
      atHand += view->fallenBrick(k)->getLocalZOrder() == 2 && view->fallenBrick(k)->getScaleX() != 0 ? 1 : 0;
    ASSERT_GE(atHand, View::kSlotCount - filledSlots()) << round;
  }
  EXPECT_GT(view->pileRefills(), 0);
}

// --- tall phones ---------------------------------------------------------------------------------------

struct WallTallTest : WallTest {
  Size windowSize() const override { return Size(1136, 640); }
};

TEST_F(WallTallTest, TheShovelRidesHigherAndOnlyTheRimMoves) {
  DesignSpace::classifyWindow();
  ASSERT_TRUE(isIphone5);
  startPlaying();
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

}  // namespace
