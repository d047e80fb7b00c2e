/*
 * Runs a wall-building activity: the child mixes sand and water in a machine, spreads mortar from
 * a basket and lays bricks from a pile or the ground into fifteen slots, while a tap on the flag
 * blows down bricks without mortar. Touch handlers turn a tap into a held tool or brick, move it
 * and settle it on lift. Small state words decide which taps count, and timers and action
 * sequences free them again. The wall's state lives in its sprites, in their visibility, opacity
 * and scale. Placing a brick schedules a check that celebrates once the wall is full.
 */
#include "Phase5_Terrace_View.h"

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "HintAnimation.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "demoClass.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kMortarPicture = "Phase5_siment_wall_block.png";
constexpr const char* kBrickTap = "brick tap.mp3";
constexpr const char* kStormSound = "wind storm.mp3";
constexpr const char* kIntroVoice = "let's construct the compound wall .mp3";
constexpr const char* kTap = "tap button.mp3";
constexpr const char* kBurstSound = "particle 2.mp3";
constexpr const char* kMachineLoop = "concrete machine sound.mp3";
// Where a delivered mortar blob is parked (raw point).
constexpr float kParkX = 100000, kParkY = 100000;

// Tables and literals here are in design units and go through P before reaching a sprite. Offsets
// added to a converted point are multiplied by POSX or POSY instead.
Vec2 P(float x, float y) { return DesignSpace::point(x, y); }
Vec2 P(const Vec2& p) { return DesignSpace::point(p); }
AudioEngine& audio() { return AudioEngine::getInstance(); }
// Slots count from 0, but pile and fallen bricks are numbered from 1 so that 0 can mean "none
// held"; their callers pass n - 1. A negative argument would turn into a huge index.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The tall pile of state words is easier to read with the sprite setup in one place.
Sprite* makeSprite(const char* file, const Vec2& position, float sx, float sy) {
  // The position must already be converted; only the scale and place are set, so the anchor,
  // z-order and parent are left to the caller.
  Sprite* s = Sprite::create(file);
  s->setScale(sx, sy);
  s->setPosition(position);
  return s;
}

// --- design tables ----------------------------------------------------------------------------------

constexpr int kSlotCount = Phase5_Terrace_View::kSlotCount;
constexpr int kPileCount = Phase5_Terrace_View::kPileCount;

struct SlotLayout {
  Vec2 position;  // design point of the outline and the wall brick at build time
  int z;
  float brickScale;  // times the per-axis screen scale
};
struct SlotOpening {
  Vec2 position;           // outline position when opened
  float scaleByShow;       // outline scale factor when `show` opens it
  float scaleByPlacement;  // ... when filling the slot below opens it
  int outlineZ;
  int brickZ;  // wall brick z when filled
  int patchZ;  // mortar patch z when mortared (applied to slots 6..14)
};

// Indexed by slot number. The mortar patches and targets also get their places from here, through
// the outlines' positions at build time.
const std::array<SlotLayout, kSlotCount>& slotLayout() {
  static const std::array<SlotLayout, kSlotCount> slots = {{
      {{677, 673}, 3, 1.0f},  {{621, 634}, 3, 1.0f}, {{563, 619}, 3, 1.0f}, {{523, 588}, 3, 1.0f},
      {{465, 573}, 3, 1.0f},  {{408, 557}, 3, 1.0f}, {{619, 659}, 3, 1.0f}, {{561, 644}, 3, 1.0f},
      {{504, 610}, 3, 1.0f},  {{446, 595}, 4, 1.0f}, {{391, 579}, 4, 0.95f}, {{501, 635}, 3, 1.0f},
      {{443, 620}, 5, 1.0f},  {{385, 603}, 5, 1.0f}, {{332, 590}, 5, 0.85f},
  }};
  return slots;
}

// Opening moves the outline a little off its build position: slot 8 is built at (504, 610) and
// opens at (509, 608). The wall brick still goes to the slotLayout point, so the two tables are
// tuned separately.
const std::array<SlotOpening, kSlotCount>& slotOpening() {
  static const std::array<SlotOpening, kSlotCount> openings = {{
      {{678, 672}, 1.0f, 1.0f, 3, 3, 3},
      {{621, 634}, 1.0f, 1.0f, 7, 7, 3},
      {{567, 621}, 1.0f, 1.0f, 8, 8, 3},
      {{524, 585}, 1.0f, 1.0f, 4, 4, 3},
      {{467, 571}, 1.0f, 1.0f, 5, 5, 3},
      {{410, 557}, 1.0f, 1.0f, 6, 6, 3},
      {{621, 660}, 0.95f, 1.0f, 20, 20, 20},
      {{563, 647}, 1.0f, 1.0f, 21, 21, 21},
      {{509, 608}, 1.0f, 1.0f, 9, 9, 9},
      {{452, 593}, 1.0f, 1.0f, 10, 10, 10},
      {{394, 580}, 0.95f, 0.95f, 11, 11, 11},
      {{505, 634}, 1.0f, 1.0f, 22, 22, 22},
      {{448, 619}, 1.0f, 1.0f, 23, 23, 23},
      {{390, 607}, 1.0f, 1.0f, 24, 24, 24},
      {{334, 589}, 0.85f, 0.85f, 25, 25, 50},
  }};
  return openings;
}

// Pile brick n at [n - 1].
const std::array<Vec2, kPileCount>& pilePositions() {
  static const std::array<Vec2, kPileCount> points = {{
      {665, 275}, {734, 298}, {679, 263}, {748, 286}, {691, 250}, {762, 274}, {703, 237}, {777, 262},
      {718, 225}, {792, 250}, {729, 212}, {802, 237}, {663, 293}, {732, 317}, {677, 281}, {746, 305},
      {688, 268}, {760, 293}, {700, 255}, {775, 281}, {715, 243}, {789, 268}, {726, 230}, {800, 255},
      {661, 311}, {731, 335}, {676, 299}, {745, 323}, {687, 286}, {759, 311}, {700, 273}, {774, 299},
      {714, 261}, {787, 286}, {723, 248}, {797, 273},
  }};
  return points;
}

// Fallen brick k at [k - 1].
const std::array<Vec2, kSlotCount>& groundPositions() {
  static const std::array<Vec2, kSlotCount> points = {{
      {491, 481}, {563, 515}, {644, 523}, {416, 473}, {450, 440}, {708, 551}, {713, 513}, {589, 498},
      {714, 518}, {520, 463}, {774, 551}, {387, 445}, {531, 503}, {370, 477}, {655, 495},
  }};
  return points;
}

// The slot resting on slot k, or -1.
int slotAbove(int k) {
  // The columns run 3, 8, 11; 4, 9, 12; 5, 10, 13; 1, 6; and 2, 7. Slots 0 and 14 carry nothing,
  // nor do the tops. Test for -1 before using the result as an index.
  switch (k) {
    case 3: return 8;
    case 4: return 9;
    case 5: return 10;
    case 1: return 6;
    case 2: return 7;
    case 8: return 11;
    case 9: return 12;
    case 10: return 13;
    default: return -1;
  }
}

// Order in which a dropped blob looks for a slot. The first open, empty slot it touches takes it,
// so where targets overlap the earlier entry wins.
const std::array<int, kSlotCount>& mortarOrder() {
  static const std::array<int, kSlotCount> order = {3, 4, 5, 1, 2, 8, 9, 10, 0, 6, 7, 11, 12, 13, 14};
  return order;
}

// Order in which a dropped brick tries the slots; with several outlines under it, the earliest
// open one gets the brick.
const std::array<int, kSlotCount>& brickOrder() {
  static const std::array<int, kSlotCount> order = {3, 8, 4, 9, 5, 10, 1, 0, 6, 2, 7, 11, 12, 13, 14};
  return order;
}

// Pairs of lower and upper slot, the same relation as slotAbove; a change to one needs the other.
// A pair that fills the role of support later comes after the pair that can empty it, so one pass
// carries a gap upward: 3 empty hides 8, and {8, 11} then hides 11.
const std::array<std::pair<int, int>, 8>& supportRules() {
  static const std::array<std::pair<int, int>, 8> rules = {
      {{3, 8}, {4, 9}, {5, 10}, {1, 6}, {2, 7}, {8, 11}, {9, 12}, {10, 13}}};
  return rules;
}

}  // namespace

// The wall bricks exist from the start, hidden; showing one is what fills its slot.
bool Phase5_Terrace_View::slotFilled(int k) const { return wall_brick[at(k)]->isVisible(); }
// Opacity 254 is a mark, not a look: one step below the 255 set at build, too little to see. It is
// put on the still hidden brick and outlasts the patch picture, which is removed when the brick is
// laid. Fading a wall brick would destroy the mark.
bool Phase5_Terrace_View::slotMortared(int k) const { return wall_brick[at(k)]->getOpacity() == 254; }
// An open slot has a visible outline and a closed one has scale 0, so any code that scales an
// outline also changes which slots accept bricks.
bool Phase5_Terrace_View::slotOpen(int k) const { return slot_outline[at(k)]->getScaleX() != 0; }

// --- creation ---------------------------------------------------------------------------------------

Scene* Phase5_Terrace_View::scene() {
  return Scene::createWithLayer(Phase5_Terrace_View::create());
}

Phase5_Terrace_View::~Phase5_Terrace_View() = default;

// The panel is created before build_view, which sets its layout and hands it the replay sprite.
bool Phase5_Terrace_View::init() {
  if (!Layer::init()) return false;
  Level_No = kLevel;
  create_SettingPanel(this);
  GoogleAnalytics::sendScreen("brindlewerks_Phase5_Terrace_View");
  build_view();
  return true;
}

bool Phase5_Terrace_View::build_view() {
  // Two scalings are in use. Scenery and wall bricks stretch per axis with fx and fy so that they
  // stay aligned with the wall picture, while most tools keep their proportions with u.
  const float u = DesignSpace::uniformScale();
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();

  // 1. Hint layer; the panel goes to the row layout; keys.
  hint_ = HintAnimation::create();
  if (hint_) addChild(hint_, 100);
  if (settingPanel_) settingPanel_->setLayoutWord(0);
  setBackKeyEnabled(true);
  demoClass::KELPromotion_ShowHomeScreenPopup(false);

  // 2-3. Background and wall picture.
  background_ = makeSprite("Phase5_background.png", P(512, 384), fx, fy);
  addChild(background_, 1);
  wallPicture_ = makeSprite("Phase5_wall_block_ipad.png", P(523, 551), fx, fy);
  addChild(wallPicture_, 2);

  // 4. The intro voice.
  runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { view_start(); })}));

  // 5-7. Pallet and the pile; the top brick pulses.
  pallet_ = makeSprite("Phase5_block_wood.png", P(730, 242), u, u);
  addChild(pallet_, 3);
  for (int n = 1; n <= kPileCount; ++n) {
    Sprite* b = makeSprite("Phase5_block.png", P(pilePositions()[at(n - 1)]), 0.9f * u, 0.9f * u);
    // Pile bricks, outlines, wall bricks, patches and the blob share this anchor, so the same
    // point on each can be matched against the others.
    b->setAnchorPoint(Vec2(0.6f, 0.1f));
    addChild(b, 8);
    brick_pile[at(n - 1)] = b;
  }
  // The last brick of the pile is its top one. The pulse runs until the first pile pick stops it.
  brick_pile[kPileCount - 1]->runAction(RepeatForever::create(
      Sequence::create({ScaleTo::create(0.5f, 0.8f * u), ScaleTo::create(0.5f, 0.9f * u)})));

  // 8. Outlines, closed.
  for (int k = 0; k < kSlotCount; ++k) {
    const bool special = k == 5 || k == 10 || k == 14;
    const SlotLayout& L = slotLayout()[at(k)];
    // Scale 0 means closed. Slots 5, 10 and 14 use their own picture, and the wall bricks below
    // must pick the same three slots.
    Sprite* o = makeSprite(special ? "Phase5_block1_transparent.png" : "block1_transparent.png", P(L.position), 0, 0);
    o->setAnchorPoint(Vec2(0.6f, 0.1f));
    addChild(o, L.z);
    slot_outline[at(k)] = o;
  }

  // 9. Sand pile and its tap target behind the background.
  sandPile_ = makeSprite("sand_pile.png", P(654, 417), u, u);
  addChild(sandPile_, 3);
  sandTapTarget_ = makeSprite("sand_pile.png", P(654, 417), 0.8f * u, 0.8f * u);
  // At z -1 the sprite lies behind the background at z 1 and is unseen, but its box still answers
  // hit tests. Being separate, it also stays a steady target while the visible pile pulses.
  addChild(sandTapTarget_, -1);
  sandPile_->runAction(
      RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 0.95f * u), ScaleTo::create(0.5f, u)})));

  // 10-17. The mixer.
  mixerMouth_ = makeSprite("Phase5_raund1.png", P(244, 404), u, u);
  addChild(mixerMouth_, 2);
  mixerSand_ = makeSprite("Phase5_sand-pick.png", P(244, 404), 0.3f * u, 0.3f * u);
  addChild(mixerSand_, 2);
  mixerSand_->setVisible(false);
  drum_ = makeSprite("Phase5_mixer1.png", P(243, 405), u, u);
  addChild(drum_, 2);
  drum_->setVisible(false);
  // A child of the drum, placed in the drum's own coordinates rather than design units, so it
  // turns along when the drum rotates.
  drumMortar_ = makeSprite(kMortarPicture, Vec2(33, 26), 1, 1);
  drum_->addChild(drumMortar_, 2);
  drumMortar_->setVisible(false);
  drumTop_ = makeSprite("Phase5_cement_mixer_up1.png", P(286, 385), u, u);
  addChild(drumTop_, 3);
  drumTapTarget_ = makeSprite("new_cement_mixer_up.png", P(244, 456), u, u);
  addChild(drumTapTarget_, 4);
  mixerRim_ = makeSprite("Phase5_raund2.png", P(244, 404), u, u);
  addChild(mixerRim_, 3);
  if (isIphone5) mixerRim_->setPosition(P(247, 406));
  pouredMortar_ = makeSprite("Phase5_cement.png", P(242, 400), 0, 0);
  pouredMortar_->setAnchorPoint(Vec2(0.5f, 0.9f));
  addChild(pouredMortar_, 6);
  tiltedDrum_ = makeSprite("Phase5_cement_mixer_dwon.png", P(286, 385), u, u);
  addChild(tiltedDrum_, 3);
  tiltedDrum_->setVisible(false);

  // 18-19. Basket and the mortar blob.
  backBasket_ = makeSprite("Phase5_Cement_basket1.png", P(279, 230), u, u);
  addChild(backBasket_, 5);
  basket_ = makeSprite("Phase5_Cement_basket.png", P(265, 242), u, u);
  addChild(basket_, 5);
  basketFront_ = makeSprite("Phase5_Cement_basket_up.png", P(279, 230), u, u);
  addChild(basketFront_, 5);
  // The blob rests behind the background at the design origin until the basket is tapped, and
  // returns there after each drop.
  mortar_blob = makeSprite(kMortarPicture, P(0, 0), u, u);
  mortar_blob->setAnchorPoint(Vec2(0.6f, 0.1f));
  addChild(mortar_blob, -1);

  // 20-22. The wind flag.
  flagStick_ = makeSprite("Phase5_Flag_stick.png", P(56, 441), fx, fy);
  addChild(flagStick_, 3);
  flag_ = makeSprite("Phase5_Flag.png", P(54, 699), u, u);
  flag_->setAnchorPoint(Vec2(0.6f, 0.94f));
  addChild(flag_, 3);
  swingFlag();
  flagAnimation_ = makeSprite("Phase5_Flagani1.png", P(73, 703), u, u);
  flagAnimation_->setAnchorPoint(Vec2(0.2f, 0.8f));
  addChild(flagAnimation_, 3);
  flagAnimation_->setVisible(false);

  // 23-27. Pump, pipe, hose, shower.
  pump_ = makeSprite("Phase5_water_moter.png", P(532, 144), fx, fy);
  addChild(pump_, 3);
  pipe_ = makeSprite("Phase5_water_moter_pipe.png", P(233, 145), fx, fy);
  pipe_->setAnchorPoint(Vec2(0.05f, 0.55f));
  addChild(pipe_, 2);
  pipe_->runAction(RepeatForever::create(
      Sequence::create({ScaleTo::create(0.5f, 1.04f * fx, 1.04f * fy), ScaleTo::create(0.5f, fx, fy)})));
  hose_ = makeSprite("Phase5_water sawor_pipe1.png", P(341, 51), 0, 0);
  addChild(hose_, 2);
  showerHead_ = makeSprite("Phase5_water-sawor2.png", P(250, 117), 0, 0);
  showerHead_->setAnchorPoint(Vec2(0.93f, 0.91f));
  addChild(showerHead_, 10);
  showerSpray_ = ParticleSystem::create("showerFrompipe .plist");
  // The particle systems may be null, so each use of one is guarded as here.
  if (showerSpray_) {
    showerSpray_->setScale(u);
    showerSpray_->setPosition(P(256, 179));
    showerSpray_->stopSystem();
    addChild(showerSpray_, 3);
  }

  // 28-29. Wires and the machine switch.
  motorWire_ = makeSprite("Phase5_wire_moter.png", P(16, 319), fx, fy);
  motorWire_->setRotation(50);
  motorWire_->setFlippedX(true);
  motorWire_->setAnchorPoint(Vec2(0.1f, 0.9f));
  addChild(motorWire_, 2);
  wire_ = makeSprite("Phase5_wire.png", P(230, 314), fx, fy);
  addChild(wire_, 2);
  offSwitch_ = makeSprite("Phase5_OFF.png", P(416, 375), u, u);
  addChild(offSwitch_, 4);
  onSwitch_ = makeSprite("Phase5_ON.png", P(416, 375), u, u);
  addChild(onSwitch_, 4);
  onSwitch_->setVisible(false);

  // 30-32. Wall bricks (hidden), mortar patches (scale 0) and the hidden mortar targets.
  for (int k = 0; k < kSlotCount; ++k) {
    const bool special = k == 5 || k == 10 || k == 14;
    const SlotLayout& L = slotLayout()[at(k)];
    Sprite* b = makeSprite(special ? "Phase5_block1.png" : "block1.png", P(L.position), L.brickScale * fx,
                           L.brickScale * fy);
    b->setAnchorPoint(Vec2(0.6f, 0.1f));
    addChild(b, L.z);
    b->setVisible(false);
    b->setOpacity(255);
    wall_brick[at(k)] = b;
  }
  for (int k = 0; k < kSlotCount; ++k) {
    // Copies the outline's position, so the outlines must exist first and must not have been moved
    // by openSlot yet.
    Sprite* m = makeSprite(kMortarPicture, slot_outline[at(k)]->getPosition(), 0, 0);
    addChild(m, 3);
    m->setAnchorPoint(Vec2(0.6f, 0.1f));
    mortar_patch[at(k)] = m;
  }
  for (int k = 0; k < kSlotCount; ++k) {
    // A small unseen box 20 design units above the patch point. The blob is tested against it
    // instead of the full patch, which makes the drop more precise.
    Sprite* t = makeSprite(kMortarPicture, mortar_patch[at(k)]->getPosition() + Vec2(0, 20 * fy), 0.2f * u,
                           0.2f * u);
    addChild(t, -1);
    mortar_target[at(k)] = t;
  }

  // 33-34. Shovel, its load, the hand at the drum.
  shovel_ = makeSprite("Phase5_sand-pick.png", P(0, 0), 0.8f * u, 0.8f * u);
  addChild(shovel_, -1);
  // Stays behind the background for good and acts as a small probe: it follows the shovel, and its
  // box decides when the sand has reached the mixer.
  shovelLoad_ = makeSprite(kMortarPicture, P(0, 0), 0.2f * u, 0.2f * u);
  addChild(shovelLoad_, -1);
  hand_ = makeSprite("Indication_Hand.png", P(242, 629), u, u);
  hand_->setRotation(-140);
  addChild(hand_, 5);
  hand_->setVisible(false);

  // 35-36. Leaves and the two bursts, stopped.
  leaves_ = ParticleSystem::create("Leaves_Falling.plist");
  if (leaves_) {
    leaves_->setScale(u);
    leaves_->setPosition(P(512, 700));
    leaves_->stopSystem();
    leaves_->setPositionType(ParticleSystem::PositionType::FREE);
    addChild(leaves_, 99);
  }
  toolBurst_ = ParticleSystem::create("ToolCompleteParticle.plist");
  if (toolBurst_) {
    toolBurst_->setScale(u);
    toolBurst_->setPosition(P(0, 0));
    toolBurst_->stopSystem();
    addChild(toolBurst_, 99);
  }
  phaseBurst_ = ParticleSystem::create("PhaseCompleteParticle.plist");
  if (phaseBurst_) {
    phaseBurst_->setScale(u);
    phaseBurst_->setPosition(P(512, 700));
    phaseBurst_->stopSystem();
    addChild(phaseBurst_, 99);
  }

  // 37-38. Fallen bricks, behind the background until a wind.
  for (int k = 1; k <= kSlotCount; ++k) {
    Sprite* f = makeSprite("block1.png", P(groundPositions()[at(k - 1)]), u, u);
    // The z-order says whether a fallen brick is in play: -1 is hidden and cannot be picked, 2 is
    // lying on the ground. Brick k belongs to slot k - 1.
    addChild(f, -1);
    fallen_brick[at(k - 1)] = f;
  }

  // 39. Replay: a sprite the touch handler hit-tests. The panel hides it only for the share capture.
  replay_ = makeSprite("Common_Replay.png", P(201, 707), u, u);
  addChild(replay_, 4);
  if (settingPanel_) settingPanel_->setReplayNode(replay_, false);
  return true;
}

void Phase5_Terrace_View::view_start() {
  audio().playEffect(kIntroVoice);
  // Touches are switched on 2.32 seconds into the voice, about 2.8 seconds after the scene is
  // built, counting the 0.5 second delay before it.
  scheduleOnce(schedule_selector(Phase5_Terrace_View::isclick), 2.32f);
}

// Shared end of every touch pause: the intro, the 2.01 seconds after switching on and the second
// after the wall is completed.
void Phase5_Terrace_View::isclick(float) { setTouchEnabled(true); }

void Phase5_Terrace_View::swingFlag() {
  // One swing takes three seconds. flagTap stops it, so animation_stop has to start it anew.
  flag_->runAction(RepeatForever::create(Sequence::create(
      {RotateTo::create(1.0f, -5), RotateTo::create(1.0f, 5), RotateTo::create(1.0f, 0)})));
}

// --- helpers ----------------------------------------------------------------------------------------

Vec2 Phase5_Terrace_View::aboveFinger() const { return touchPoint_ + Vec2(0, 65 * DesignSpace::POSY()); }

// The shovel rides higher above the finger on the screens flagged by isIphone5, 80 design units
// instead of 65.
Vec2 Phase5_Terrace_View::shovelOffset() const {
  return Vec2(0, (isIphone5 ? 80.0f : 65.0f) * DesignSpace::POSY());
}

void Phase5_Terrace_View::hidePanelAndReplay() {
  replay_->setVisible(false);
  HideSettingPanel();
}

void Phase5_Terrace_View::showPanelAndReplay() {
  replay_->setVisible(true);
  ShowSettingPanel();
}

void Phase5_Terrace_View::scheduleOutlines() {
  // A latch: the outlines are laid out at the first pick or basket tap, and again only after the
  // wind has cleared the latch. The zero delay leaves the work to the scheduler, outside the touch
  // handler.
  if (outlines_laid_out) return;
  outlines_laid_out = 1;
  scheduleOnce(schedule_selector(Phase5_Terrace_View::show), 0);
}

void Phase5_Terrace_View::scheduleNavigation(int code, float delay) {
  // There is one nav_step for all pending guidance, and do_navigation reads it when the timer
  // fires. A newer request therefore replaces the line an older one would have spoken.
  nav_step = code;
  scheduleOnce(schedule_selector(Phase5_Terrace_View::do_navigation), delay);
}

void Phase5_Terrace_View::restartBurst(ParticleSystem* burst, const Vec2& where) {
  if (!burst) return;
  burst->setPosition(where);
  burst->resetSystem();
}

void Phase5_Terrace_View::openSlot(int k, bool byShow) {
  const SlotOpening& o = slotOpening()[at(k)];
  Sprite* outline = slot_outline[at(k)];
  // The outline's scale carries the open state, so neither factor may be 0.
  const float f = byShow ? o.scaleByShow : o.scaleByPlacement;
  outline->setPosition(P(o.position));
  outline->setScale(f * DesignSpace::POSX(), f * DesignSpace::POSY());
  if (outline->getLocalZOrder() != o.outlineZ) reorderChild(outline, o.outlineZ);
}

void Phase5_Terrace_View::closeOutline(int k) {
  slot_outline[at(k)]->setScale(0 * DesignSpace::POSX(), 0 * DesignSpace::POSY());
}

// --- touches ----------------------------------------------------------------------------------------

void Phase5_Terrace_View::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  // Only the first touch of the event is followed; the state words hold one finger's worth of
  // dragging.
  if (touches.empty() || !touches.front()) return;
  touchPoint_ = convertTouchToNodeSpace(touches.front());
  log("posX== %3.0f,posy== %3.0f ", touchPoint_.x, touchPoint_.y);
  const Vec2 p = touchPoint_;

  // The tests run in groups, so one tap can reach several. The state words keep them apart:
  // pipeTap and pilePick set shovel_state to 4, which makes the sand test further down fail for
  // the same tap.
  if (pipe_->getBoundingBox().containsPoint(p) && water_state == 0) {
    pipeTap();
  } else if (flag_->getBoundingBox().containsPoint(p) && flag_busy == 0) {
    flagTap();
  }

  // A used-up brick (scale 0) is gone from the pile: its empty box takes no taps.
  for (int n = kPileCount; n >= 1; --n) {
    Sprite* b = brick_pile[at(n - 1)];
    if (b->getScaleX() != 0 && b->getBoundingBox().containsPoint(p)) {
      pilePick(n);
      break;
    }
  }

  // The hand is out from switching off until the pour, blinks of its loop included: the sand waits for the
  // pour all that time, and the pour is taken whenever the child taps the drum in it.
  if (sandTapTarget_->getBoundingBox().containsPoint(p) && shovel_state == 0 && !handOut_) {
    sandTap();
  } else if (offSwitch_->getBoundingBox().containsPoint(p) && switch_on_lock == 0) {
    switchOn();
  } else if (onSwitch_->getBoundingBox().containsPoint(p) && switch_off_lock == 0) {
    switchOff();
  } else if (drumTapTarget_->getBoundingBox().containsPoint(p) && pour_lock == 0 && handOut_ &&
             switch_off_lock == 1) {
    pour();
  } else if (basket_->getBoundingBox().containsPoint(p) && mortar_state == 0) {
    basketTap();
  } else if (replay_->getBoundingBox().containsPoint(p) && busy_lock == 0) {
    replay();
  }

  for (int k = 1; k <= kSlotCount; ++k) {
    Sprite* f = fallen_brick[at(k - 1)];
    // All three conditions matter: z 2 means it has been blown down, a nonzero scale means it has
    // not been used up, and the box test finds the tap.
    if (f->getLocalZOrder() == 2 && f->getScaleX() != 0 && f->getBoundingBox().containsPoint(p)) {
      fallenPick(k);
      break;
    }
  }
}

void Phase5_Terrace_View::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches.front()) return;
  touchPoint_ = convertTouchToNodeSpace(touches.front());
  log("posX== %3.0f,posy== %3.0f ", touchPoint_.x, touchPoint_.y);
  if (water_state == 1) hoseDrag();
  if (picked_pile_brick != 0) pileDrag();
  if (picked_fallen_brick != 0) fallenDrag();
  if (shovel_state == 1) shovelDrag();
  if (mortar_state == 1) blobDrag();
}

void Phase5_Terrace_View::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches.front()) return;
  touchPoint_ = convertTouchToNodeSpace(touches.front());
  // Only state 1 means "in the hand". Once the shower has locked on target, water_state is 2, so
  // lifting the finger does not end the watering; shower_hide does that by timer.
  if (water_state == 1) {
    hoseReleased();
  } else if (shovel_state == 1) {
    shovelReleased();
  } else if (mortar_state == 1) {
    mortarDrop();
  } else {
    pileDrop();
  }
  // Runs last on purpose: pileDrop and mortarDrop both cancel a pending view_complete, and would
  // drop the check that a fallen brick laid here has just scheduled.
  if (picked_fallen_brick != 0) fallenDrop();
}

// A cancelled touch ends like a lift: otherwise a tool would stay stuck to a finger that is gone.
void Phase5_Terrace_View::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
  onTouchesEnded(touches, event);
}

void Phase5_Terrace_View::onBackKey() {
  audio().stopAllEffects();
  // Keeps a second press from replacing the scene again while this one is on its way out.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

void Phase5_Terrace_View::replay() {
  audio().stopEffect(machine_sound_id);
  audio().stopEffect(water_sound_id);
  audio().stopAllEffects();
  audio().playEffect(kTap);
  // Any nonzero busy_lock blocks the replay button, so a second tap during the change of scene
  // does nothing. The tap sound is played after stopAllEffects, or it would be cut off at once.
  busy_lock = 1;
  Director::getInstance()->replaceScene(Phase5_Terrace_View::scene());
}

// --- sand, water and machine ------------------------------------------------------------------------

void Phase5_Terrace_View::sandTap() {
  if (hint_) hint_->RoundHint(P(244, 404), 0);
  unschedule(schedule_selector(Phase5_Terrace_View::do_navigation));
  sandPile_->stopAllActions();
  // The spoken line and the clearing of the drum happen at the first sand tap only.
  if (mixture_voice_done == 0) {
    drum_->setVisible(false);
    drumMortar_->setVisible(false);
    mixture_voice_done = 1;
    audio().stopAllEffects();
    audio().playEffect("let's put the mixture in the machine .mp3");
  }
  audio().playEffect(kTap);
  shovel_state = 1;
  // A return glide or a delivery still running would fight the finger (and its snd would drop this drag).
  shovel_->stopAllActions();
  reorderChild(shovel_, 8);
  shovel_->setVisible(true);
  // A delivery shrinks the shovel to 0, so its size has to be restored at every new tap.
  shovel_->setScale(DesignSpace::uniformScale(0.8f));
  shovel_->setPosition(touchPoint_ + shovelOffset());
  shovelLoad_->setPosition(touchPoint_);
}

void Phase5_Terrace_View::shovelDrag() {
  hidePanelAndReplay();
  shovel_->setPosition(touchPoint_ + shovelOffset());
  shovelLoad_->setPosition(touchPoint_ + shovelOffset());
  reorderChild(shovel_, 50);
  // The probe, not the shovel picture, must touch the mixer's mouth; until then the drag simply
  // goes on.
  if (!shovelLoad_->getBoundingBox().intersectsRect(mixerMouth_->getBoundingBox())) return;

  // Delivered.
  mixerSand_->runAction(Sequence::create({DelayTime::create(1.5f), Show::create()}));
  drum_->runAction(Sequence::create({DelayTime::create(1.5f), Show::create()}));
  drumMortar_->setVisible(false);
  if (hint_) hint_->HideRoundHint();
  showPanelAndReplay();
  restartBurst(toolBurst_, shovel_->getPosition());
  audio().playEffect(kBurstSound);
  // State 3 ends the drag at once, so the same load is not delivered again by the next move, and
  // it also refuses new sand until snd. That comes after 0.5 + 1.0 = 1.5 seconds, just when the
  // sand and the drum appear.
  shovel_state = 3;
  audio().playEffect("mixture put in concrete machine.mp3");
  shovel_->setPosition(P(244, 399));
  shovel_->runAction(Sequence::create({
      MoveBy::create(0.5f, Vec2(0, 10 * DesignSpace::POSY())),
      EaseBackInOut::create(ScaleTo::create(1.0f, 0)),
      CallFunc::create([this] { snd(); }),
  }));
}

void Phase5_Terrace_View::snd() { shovel_state = 0; }

void Phase5_Terrace_View::shovelReleased() {
  if (hint_) hint_->HideRoundHint();
  showPanelAndReplay();
  shovel_state = 0;
  // An undelivered shovel slides toward the pile, but behind the background, so it vanishes from
  // view at the moment of release.
  shovel_->runAction(MoveTo::create(0.3f, P(612, 459)));
  reorderChild(shovel_, -1);
}

void Phase5_Terrace_View::pipeTap() {
  shovel_state = 4;
  if (hint_) hint_->RoundHint(P(244, 404), 0);
  unschedule(schedule_selector(Phase5_Terrace_View::do_navigation));
  audio().playEffect(kTap);
  // The latch keeps quick repeated taps within 1.65 seconds from scheduling the timer again; the
  // spoken line has its own flag and is heard once per scene.
  if (water_tap_latch == 0) {
    water_tap_latch = 1;
    if (water_voice_done == 0) {
      audio().stopAllEffects();
      audio().playEffect("add some water to it .mp3");
      water_voice_done = 1;
    }
    scheduleOnce(schedule_selector(Phase5_Terrace_View::water_sound), 1.65f);
  }
  water_state = 1;
  pipe_->stopAllActions();
  // The coiled pipe and the hose with its head trade places by scale: what is at 0 is out of use.
  // Both hoseReleased and shower_hide reverse this.
  pipe_->setScale(0);
  DesignSpace::setScreenScale(hose_);
  DesignSpace::setScreenScale(showerHead_);
}

void Phase5_Terrace_View::water_sound(float) { water_tap_latch = 0; }

void Phase5_Terrace_View::hoseDrag() {
  hidePanelAndReplay();
  const float fy = DesignSpace::POSY();
  // The head follows the finger freely sideways, but upward only below the limit. A finger at 300
  // * fy puts it at 360 * fy; from 390 * fy up, the height stays as it was.
  if (touchPoint_.y < 390 * fy) showerHead_->setPositionY(touchPoint_.y + 60 * fy);
  showerHead_->setPositionX(touchPoint_.x);
  // The head covers the drum's opening, so watering starts and runs five seconds on its own. The
  // locks hold replay, both switches and the basket until shower_hide; water_state 2 stops
  // hoseDrag, which keeps the head fixed at the target.
  if (showerHead_->getBoundingBox().containsPoint(P(238, 320))) {
    busy_lock = 3;
    switch_on_lock = 2;
    switch_off_lock = 2;
    mortar_state = 4;
    if (hint_) hint_->HideRoundHint();
    water_state = 2;
    scheduleNavigation(6, 5.0f);
    scheduleOnce(schedule_selector(Phase5_Terrace_View::shower_hide), 5.0f);
    // The looping sound starts once per watering; its id is kept because hoseReleased and
    // shower_hide must stop it.
    if (water_sound_started == 0) {
      water_sound_started = 1;
      water_sound_id = audio().playEffect("water spray.mp3", true);
    }
    if (showerSpray_) showerSpray_->resetSystem();
    showerHead_->setPosition(P(238, 320));
  }
  if (showerSpray_) {
    showerSpray_->setPosition(showerHead_->getPosition() + Vec2(6 * DesignSpace::POSX(), 65 * fy));
  }
}

void Phase5_Terrace_View::hoseReleased() {
  if (hint_) hint_->HideRoundHint();
  showPanelAndReplay();
  water_state = 0;
  audio().stopEffect(water_sound_id);
  DesignSpace::setScreenScale(pipe_);
  hose_->setScale(0);
  hose_->setPosition(P(341, 51));
  showerHead_->setScale(0);
  showerHead_->setPosition(P(250, 117));
}

void Phase5_Terrace_View::shower_hide(float) {
  busy_lock = 0;
  showPanelAndReplay();
  drum_->setVisible(true);
  // Freeing both switch locks is what permits the next batch. switchOn and switchOff each leave
  // their lock at 1, so without a new watering the machine cannot be switched on again.
  switch_on_lock = 0;
  switch_off_lock = 0;
  mortar_state = 0;
  water_state = 0;
  shovel_state = 0;
  water_sound_started = 0;
  DesignSpace::setScreenScale(pipe_);
  hose_->setScale(0);
  hose_->setPosition(P(341, 51));
  showerHead_->setScale(0);
  showerHead_->setPosition(P(250, 117));
  if (showerSpray_) showerSpray_->stopSystem();
  audio().stopEffect(water_sound_id);
}

void Phase5_Terrace_View::switchOn() {
  mixerSand_->setVisible(false);
  if (hint_) hint_->HideRoundHint();
  // Sand and water are refused while the machine turns. pour sets both back to 0, and so does
  // putting down a brick.
  shovel_state = 4;
  water_state = 4;
  // A watering that ended while the machine was on frees the switch with the loop still playing: that
  // loop stops first, so one machine loop at most ever plays and switching off silences the machine.
  audio().stopEffect(machine_sound_id);
  machine_sound_id = audio().playEffect(kMachineLoop, true);
  audio().playEffect("machine on off.mp3");
  setTouchEnabled(false);
  scheduleOnce(schedule_selector(Phase5_Terrace_View::isclick), 2.01f);
  // The reminder to switch off is given once per batch, as pour clears the flag. At 2.3 seconds it
  // comes just after touches return at 2.01.
  if (switch_off_guided == 0) {
    switch_off_guided = 1;
    scheduleNavigation(4, 2.3f);
  }
  switch_on_lock = 1;
  offSwitch_->setVisible(false);
  drum_->setVisible(true);
  // One turn in two seconds, endless until switchOff stops it. The sand turns at the same rate so
  // that both move as one.
  drum_->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
  mixerSand_->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
  drumMortar_->setVisible(true);
  onSwitch_->setVisible(true);
}

void Phase5_Terrace_View::switchOff() {
  audio().stopEffect(machine_sound_id);
  if (hint_) hint_->HideRoundHint();
  audio().playEffect("machine on off.mp3");
  switch_off_lock = 1;
  offSwitch_->setVisible(true);
  onSwitch_->setVisible(false);
  // Recorded apart from the hand's visibility, which blinks: each 2.2 second loop hides it for the
  // way back. The pour and sand tests rely on this flag.
  handOut_ = true;
  hand_->setVisible(true);
  hand_->runAction(RepeatForever::create(Sequence::create({
      MoveTo::create(1.0f, P(242, 571)),
      Hide::create(),
      MoveTo::create(1.0f, P(242, 629)),
      DelayTime::create(0.2f),
      Show::create(),
  })));
  drum_->stopAllActions();
  mixerSand_->stopAllActions();
  drum_->setPosition(P(243, 406));
}

void Phase5_Terrace_View::pour() {
  mixerSand_->setVisible(false);
  switch_off_guided = 0;
  shovel_state = 0;
  water_state = 0;
  handOut_ = false;
  hand_->setVisible(false);
  hand_->stopAllActions();
  // Closed until tap_count, which runs 0.5 + 0.5 = 1 second later at the end of the pouring
  // action.
  pour_lock = 1;
  audio().stopAllEffects();
  audio().playEffect("mixture tap.mp3");
  audio().playEffect("mixture pour in bucket.mp3");
  // The upright and the tilted drum swap for half a second, which is the whole tipping movement.
  drumTop_->runAction(Sequence::create({Hide::create(), DelayTime::create(0.5f), Show::create()}));
  tiltedDrum_->runAction(Sequence::create({Show::create(), DelayTime::create(0.5f), Hide::create()}));
  // The last pour shrank this picture to 0 and moved it down, so size and place are both reset
  // first.
  pouredMortar_->setScale(DesignSpace::uniformScale(0.9f));
  pouredMortar_->setPosition(P(242, 400));
  drum_->runAction(Sequence::create({DelayTime::create(1.0f), Show::create()}));
  drumMortar_->runAction(Sequence::create({DelayTime::create(1.0f), Hide::create()}));
  pouredMortar_->runAction(Sequence::create({
      MoveBy::create(0.5f, Vec2(0, -50 * DesignSpace::POSY())),
      EaseBackInOut::create(ScaleTo::create(0.5f, 0)),
      CallFunc::create([this] { tap_count(); }),
  }));
}

void Phase5_Terrace_View::tap_count() {
  // Cuts the pouring sound off with the end of the animation, along with whatever else is playing.
  audio().stopAllEffects();
  pour_lock = 0;
}

// --- outlines, mortar and bricks --------------------------------------------------------------------

void Phase5_Terrace_View::show(float) {
  unschedule(schedule_selector(Phase5_Terrace_View::show));
  // Slots with nothing beneath them open first; the upper ones open only through a filled support.
  for (int k : {0, 1, 2, 3, 4, 5, 14}) openSlot(k, true);
  // Lower slots must come before those they carry. With 3 and 8 filled, 3 opens 8, then the turn
  // of 8 closes it and opens 11. The other way round, 8 would end up open although it holds a
  // brick.
  for (int k : {3, 4, 5, 1, 2, 8, 9, 10}) {
    if (!slotFilled(k)) continue;
    closeOutline(k);
    openSlot(slotAbove(k), true);
  }
  // The slots that carry nothing are closed last, since the loops above may have just opened them
  // over a brick.
  for (int k : {0, 6, 7, 11, 12, 13, 14}) {
    if (slotFilled(k)) closeOutline(k);
  }
}

void Phase5_Terrace_View::pilePick(int n) {
  picked_pile_brick = n;
  // State 4 refuses the pipe, the sand and the basket while a brick is held. pileDrop sets all
  // three words back to 0.
  water_state = 4;
  shovel_state = 4;
  mortar_state = 4;
  audio().playEffect(kBrickTap);
  brick_pile[kPileCount - 1]->stopAllActions();
  // Still gliding home from the last drop: the finger takes it now.
  brick_pile[at(n - 1)]->stopAllActions();
  brick_pile[at(n - 1)]->setPosition(aboveFinger());
  if (arrange_voice_done == 0) {
    arrange_voice_done = 1;
    audio().stopAllEffects();
    audio().playEffect("arrange the bricks 1 by 1.mp3");
  }
  for (int k = 0; k < kSlotCount; ++k) {
    // Undoes the dimming to 150 that basketTap applies while mortar is being spread.
    slot_outline[at(k)]->setOpacity(255);
    if (slotFilled(k)) closeOutline(k);
  }
  scheduleOutlines();
}

void Phase5_Terrace_View::pileDrag() {
  hidePanelAndReplay();
  Sprite* b = brick_pile[at(picked_pile_brick - 1)];
  const Rect box = b->getBoundingBox();
  for (int k = 0; k < kSlotCount; ++k) {
    // Spoken the first time a dragged brick covers the point of an outline, open or closed. The
    // box is taken before the brick moves, so it reflects the previous position.
    if (box.containsPoint(slot_outline[at(k)]->getPosition()) && place_voice_done == 0) {
      place_voice_done = 1;
      scheduleNavigation(5, 1.5f);
    }
  }
  b->setPosition(aboveFinger());
  reorderChild(b, 50);
}

// Shared by pile and fallen bricks. The dragged sprite does not join the wall: the slot's own
// brick is shown in its place and the dragged one is shrunk to 0, which marks it as used up.
void Phase5_Terrace_View::placeBrick(int k, Sprite* dragged) {
  const float u = DesignSpace::uniformScale();
  showPanelAndReplay();
  water_state = 0;
  shovel_state = 0;
  mortar_state = 0;
  audio().playEffect("brick put on wall.mp3");
  restartBurst(toolBurst_, P(slotLayout()[at(k)].position));
  audio().playEffect(kBurstSound);
  // Picks one of the praise codes 1 to 3: a random 7 gives 7 % 3 + 1 = 2. It waits two seconds, so
  // a completed wall can still cancel it.
  scheduleNavigation(static_cast<int>(engine::arc4random() % 3 + 1), 2.0f);
  Sprite* brick = wall_brick[at(k)];
  brick->setVisible(true);
  brick->setPosition(P(slotLayout()[at(k)].position));
  const int z = slotOpening()[at(k)].brickZ;
  if (brick->getLocalZOrder() != z) reorderChild(brick, z);
  dragged->setScale(0 * u);
  // The slot above becomes available now that it has support; show does the same when it rebuilds
  // the outlines.
  if (slotAbove(k) >= 0) openSlot(slotAbove(k), false);
  slot_outline[at(k)]->setScale(0 * u);
  mortar_patch[at(k)]->setScale(0 * u);
  // The check is scheduled rather than called, so it sees the wall after the whole drop has been
  // handled.
  scheduleOnce(schedule_selector(Phase5_Terrace_View::view_complete), 0);
}

void Phase5_Terrace_View::pileDrop() {
  unschedule(schedule_selector(Phase5_Terrace_View::view_complete));
  if (picked_pile_brick == 0) return;
  Sprite* b = brick_pile[at(picked_pile_brick - 1)];
  for (int k : brickOrder()) {
    // There is no break, yet one brick does not fill two slots: placeBrick shrinks it, leaving an
    // empty box for the slots that follow. That matters because filling 3 opens 8, which is next
    // in the order.
    if (b->getBoundingBox().containsPoint(slot_outline[at(k)]->getPosition()) && slotOpen(k)) placeBrick(k, b);
  }
  // The brick hangs above the finger, and a used one has an empty box, so the touch point normally
  // lies outside and the hold ends here, whether the brick was laid or missed.
  if (!b->getBoundingBox().containsPoint(touchPoint_)) {
    showPanelAndReplay();
    water_state = 0;
    shovel_state = 0;
    mortar_state = 0;
    // Every pile brick is sent home, used ones at scale 0 included, so the drag's z of 50 does not
    // linger.
    for (int n = 1; n <= kPileCount; ++n) {
      Sprite* p = brick_pile[at(n - 1)];
      reorderChild(p, 8);
      p->runAction(MoveTo::create(0.1f, P(pilePositions()[at(n - 1)])));
    }
    picked_pile_brick = 0;
  }
}

void Phase5_Terrace_View::basketTap() {
  audio().playEffect("cement mixture tap.mp3");
  mortar_state = 1;
  // The blob may still be gliding back from the last drop.
  mortar_blob->stopAllActions();
  reorderChild(mortar_blob, 10);
  mortar_blob->setPosition(aboveFinger());
  for (Sprite* o : slot_outline) o->setOpacity(150);
  scheduleOutlines();
}

void Phase5_Terrace_View::blobDrag() {
  hidePanelAndReplay();
  mortar_blob->setPosition(aboveFinger());
  reorderChild(mortar_blob, 50);
}

void Phase5_Terrace_View::mortarDrop() {
  unschedule(schedule_selector(Phase5_Terrace_View::view_complete));
  for (int k : mortarOrder()) {
    if (!mortar_blob->getBoundingBox().intersectsRect(mortar_target[at(k)]->getBoundingBox())) continue;
    // Mortar needs an open slot without a brick. A slot higher up opens only over a filled one, so
    // the wall grows from below.
    if (!slotOpen(k) || slotFilled(k)) continue;
    showPanelAndReplay();
    audio().playEffect("cement mixture put on bricks.mp3");
    // Passing state: in the same call, parking the blob makes the test below succeed and sets
    // mortar_state to 0, so the basket can be used again at once.
    mortar_state = 3;
    restartBurst(toolBurst_, touchPoint_);
    audio().playEffect(kBurstSound);
    // The first slot that leads to the flag is 9 in the second row: mortar there brings the
    // suggestion to try the wind.
    if (k == 9) scheduleNavigation(7, 0);
    mortar_patch[at(k)]->setScale(DesignSpace::uniformScale(0.7f));
    // Patches 0 to 5 keep the z of 3 they were built with; the upper ones must rise to stay in
    // front of the bricks already laid.
    if (k >= 6) reorderChild(mortar_patch[at(k)], slotOpening()[at(k)].patchZ);
    // Moves the blob far from the finger so that the following box test fails and the blob is put
    // away.
    mortar_blob->setPosition(kParkX, kParkY);
    wall_brick[at(k)]->setOpacity(254);
    break;
  }
  if (!mortar_blob->getBoundingBox().containsPoint(touchPoint_)) {
    showPanelAndReplay();
    mortar_state = 0;
    reorderChild(mortar_blob, -1);
    mortar_blob->runAction(MoveTo::create(0.3f, P(0, 0)));
  }
}

void Phase5_Terrace_View::fallenPick(int k) {
  audio().playEffect(kBrickTap);
  picked_fallen_brick = k;
  scheduleOutlines();
}

void Phase5_Terrace_View::fallenDrag() {
  hidePanelAndReplay();
  Sprite* f = fallen_brick[at(picked_fallen_brick - 1)];
  f->setPosition(aboveFinger());
  reorderChild(f, 50);
}

void Phase5_Terrace_View::fallenDrop() {
  const int k = picked_fallen_brick;
  Sprite* f = fallen_brick[at(k - 1)];
  for (int j : brickOrder()) {
    // Indexes differ here: j is a slot counted from 0, while k is the number of the held brick
    // counted from 1. Any fallen brick fits any open slot.
    if (!(f->getBoundingBox().containsPoint(slot_outline[at(j)]->getPosition()) && slotOpen(j))) continue;
    placeBrick(j, f);
    fallen_brick[at(j)]->setPosition(P(groundPositions()[at(j)]));
  }
  if (!f->getBoundingBox().containsPoint(touchPoint_)) {
    showPanelAndReplay();
    water_state = 0;
    shovel_state = 0;
    mortar_state = 0;
    f->setPosition(P(groundPositions()[at(k - 1)]));
    // Back to z 2, the mark of a brick on the ground. If it was just laid, its scale of 0 keeps it
    // from being picked.
    reorderChild(f, 2);
    picked_fallen_brick = 0;
  }
}

// --- wind, guidance, completion ---------------------------------------------------------------------

void Phase5_Terrace_View::flagTap() {
  const float u = DesignSpace::uniformScale();
  flag_->stopAllActions();
  // Blocks replay until animation_stop, which follows after 5 passes of three frames at 0.3
  // seconds, 4.5 seconds in all.
  busy_lock = 7;
  audio().stopAllEffects();
  unschedule(schedule_selector(Phase5_Terrace_View::do_navigation));
  audio().playEffect(kTap);
  wind_sound_id = audio().playEffect(kStormSound);
  flag_busy = 1;
  // All outlines are closed below, so the next pick or basket tap must lay them out again for the
  // changed wall.
  outlines_laid_out = 0;
  if (leaves_) leaves_->resetSystem();

  flag_->setVisible(false);
  flagAnimation_->setVisible(true);
  Animation* frames =
      Animation::create({"Phase5_Flagani1.png", "Phase5_Flagani2.png", "Phase5_Flagani3.png"}, 0.3f);
  flagAnimation_->runAction(Sequence::create({
      Repeat::create(Animate::create(frames), 5),
      CallFunc::create([this] { animation_stop(); }),
      CallFunc::create([this] { flag_count(); }),
  }));

  std::array<bool, kSlotCount> justFell{};
  // Ascending order is needed: each support has a lower number than what it carries, so it has
  // fallen or held by the time the upper slot is reached. With 3 loose and 8 mortared, 3 falls
  // first and 8 is then hidden for want of support.
  for (int k = 0; k < kSlotCount; ++k) {
    mortar_patch[at(k)]->setScale(0 * u);
    slot_outline[at(k)]->setScale(0 * u);
    Sprite* brick = wall_brick[at(k)];
    if (brick->getOpacity() == 254) {
      // Mortar holds a brick, but not over a gap: the supports are settled lower slots first.
      for (const auto& [lower, upper] : supportRules()) {
        // A brick removed this way leaves no fallen twin on the ground; refillPile makes up for
        // the loss.
        if (!wall_brick[at(lower)]->isVisible()) wall_brick[at(upper)]->setVisible(false);
      }
    } else if (brick->isVisible()) {
      mortar_patch[at(k)]->setScale(0 * u);
      brick->setVisible(false);
      Sprite* twin = fallen_brick[at(k)];
      twin->runAction(Sequence::create({
          ScaleTo::create(0.1f, u),
          MoveTo::create(0.5f, P(groundPositions()[at(k)])),
      }));
      reorderChild(twin, 2);
      // The twin's growth runs as an action and its scale may still be 0 here, so the fall is
      // noted for refillPile, which could not tell from the scale.
      justFell[at(k)] = true;
    }
  }
  refillPile(justFell);
}

void Phase5_Terrace_View::refillPile(const std::array<bool, kSlotCount>& justFell) {
  // Keeps the wall finishable by comparing empty slots with usable bricks. With 6 empty slots, 1
  // brick left in the pile and 3 on the ground, 4 are at hand, so 2 used pile bricks come back.
  int empty = 0;
  for (Sprite* b : wall_brick) empty += b->isVisible() ? 0 : 1;
  int atHand = 0;
  for (Sprite* b : brick_pile) atHand += b->getScaleX() != 0 ? 1 : 0;
  for (int k = 0; k < kSlotCount; ++k) {
    Sprite* f = fallen_brick[at(k)];
    // One test for both cases, so a brick that fell just now and is already lying there counts
    // once.
    if (justFell[at(k)] || (f->getLocalZOrder() == 2 && f->getScaleX() != 0)) ++atHand;
  }
  // The top of the pile comes back first.
  const float u = DesignSpace::uniformScale();
  for (int n = kPileCount; n >= 1 && atHand < empty; --n) {
    Sprite* b = brick_pile[at(n - 1)];
    // Only used bricks can return, and the one in the child's hand is left alone.
    if (b->getScaleX() != 0 || n == picked_pile_brick) continue;
    b->stopAllActions();
    b->setScale(0.9f * u);
    b->setPosition(P(pilePositions()[at(n - 1)]));
    reorderChild(b, 8);
    ++atHand;
  }
}

void Phase5_Terrace_View::animation_stop() {
  swingFlag();
  busy_lock = 0;
  if (leaves_) leaves_->stopSystem();
  audio().stopEffect(wind_sound_id);
  flagAnimation_->setVisible(false);
  flag_->setVisible(true);
}

void Phase5_Terrace_View::flag_count() { flag_busy = 0; }

void Phase5_Terrace_View::do_navigation(float) {
  // Codes 1 to 3 are praise; 4 and 6 also circle the switch; 5 and 6 silence other effects first
  // so that the instruction is heard. An unknown code does nothing.
  switch (nav_step) {
    case 1:
      audio().playEffect("very good .mp3");
      break;
    case 2:
      audio().playEffect("aha you doing good work .mp3");
      break;
    case 3:
      audio().playEffect("that's perfect .mp3");
      break;
    case 4:
      audio().playEffect("switch off the machine .mp3");
      if (hint_) hint_->RoundHint(P(423, 385), 0);
      break;
    case 5:
      audio().stopAllEffects();
      audio().playEffect("now place the bricks carefully .mp3");
      break;
    case 6:
      audio().stopAllEffects();
      audio().playEffect("switch on the machine now .mp3");
      if (hint_) hint_->RoundHint(P(423, 385), 0);
      break;
    case 7:
      audio().playEffect("tap on the wind direction flag and see what happens .mp3");
      break;
    default:
      break;
  }
}

void Phase5_Terrace_View::view_complete(float) {
  for (Sprite* b : wall_brick) {
    // A single missing brick ends the check quietly; it runs again after the next placement.
    // Mortar is not required.
    if (!b->isVisible()) return;
  }
  // Drops the praise that the last placeBrick queued, so it does not talk over the celebration.
  unschedule(schedule_selector(Phase5_Terrace_View::do_navigation));
  setTouchEnabled(false);
  // Touches pause for one second only, and the scene does not change by itself: the panel opens
  // and its map item pulses, leaving the next step to the child.
  scheduleOnce(schedule_selector(Phase5_Terrace_View::isclick), 1.0f);
  audio().playEffect("particle 3.mp3");
  if (phaseBurst_) phaseBurst_->resetSystem();
  OpenSettingPanel();
  if (settingPanel_) settingPanel_->pulseMapItem(0.95f);
}

