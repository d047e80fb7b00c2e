/*
 * Runs the sand-digging activity: taps on an excavator fill trucks load by load, and from the
 * sixth dig a burst pipe must be repaired in a drag-and-drop popup. Control flows through one-shot
 * timers, action sequences and two per-frame checks, which talk to each other through plain flag
 * and counter members. A truck arrival arms digging, a dig disarms it, and the dig's timer chain
 * counts the load, shows stones and usually arms it again. The last dig and the closed popup each
 * add one to a goal count; at two the finale runs and the map scene replaces this one.
 */
#include "Phase3_JCB.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "demoClass.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

namespace {

constexpr const char* kDigAnimation = "animation";

Vec2 design(float x, float y) { return DesignSpace::point(x, y); }
Vec2 design(const Vec2& p) { return DesignSpace::point(p); }
// Scales a distance by the per-axis factors, for use on a point that is already in screen units.
// With factors of 0.5, an offset of (0, 400) becomes (0, 200).
Vec2 designOffset(float dx, float dy) { return {dx * DesignSpace::POSX(), dy * DesignSpace::POSY()}; }
Vec2 designOffset(const Vec2& d) { return designOffset(d.x, d.y); }
// Middle of the node in its own unscaled coordinates, which is the space its children are placed
// in. For a 200 x 100 picture it gives (100, 50), whatever scale the node is drawn at.
Vec2 centreOf(const Node* node) {
  const Size s = node->getContentSize();
  return {s.width / 2, s.height / 2};
}

// I5_Width is a raw tall-phone offset: it lives in the 568 x 320 frame that is scaled to the window.
float i5WidthRaw() {
  const float k = isIphone5 ? DesignSpace::tallPhoneFrameScale().x : 1.0f;
  return static_cast<float>(I5_Width) * k;
}

// The factors kx and ky come on top of the screen scale. The sprite comes back without a parent,
// so the caller places it and adds it.
Sprite* screenSprite(const char* file, float kx = 1, float ky = 1) {
  Sprite* s = Sprite::create(file);
  DesignSpace::setScreenScale(s, kx, ky);
  return s;
}

// A tall-phone picture drawn "unscaled": its 568 x 320 frame fills the window.
Sprite* tallPhoneSprite(const char* file) {
  Sprite* s = Sprite::create(file);
  const Vec2 k = DesignSpace::tallPhoneFrameScale();
  s->setScale(k.x, k.y);
  return s;
}

AudioEngine& audio() { return AudioEngine::getInstance(); }

// Builds a new endless action on each call, because a truck's body and shadow each need an
// instance of their own. One wobble swings between 0.2 and -0.2 degrees in 0.2 seconds.
Action* shake() {
  return RepeatForever::create(Sequence::create({RotateTo::create(0.1f, 0.2f), RotateTo::create(0.1f, -0.2f)}));
}

// `pattern` holds one %d for the frame number (1..4).
Action* tyreCycle(const char* pattern, bool forward) {
  // Four rounds of four frames at 0.1 seconds make 1.6 seconds, and the outer Repeat makes 6.4,
  // just under the 6.5 second reverse drive. Backward uses 5 - i, so the frames run 4, 3, 2, 1.
  std::vector<std::string> frames;
  for (int loop = 0; loop < 4; ++loop) {
    for (int i = 1; i <= 4; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, pattern, forward ? i : 5 - i);
      frames.emplace_back(name);
    }
  }
  return Repeat::create(Animate::create(Animation::create(frames, 0.1f)), 4);
}

}  // namespace

// --- tables -------------------------------------------------------------------------------------

const std::array<const char*, 6>& Phase3_JCB::randomLines() {
  // The last two entries are the same line, so with an even draw over six it comes up twice as
  // often as any other. RandomSound draws modulo 6, which has to stay in step with the size of
  // this table.
  static const std::array<const char*, 6> lines = {
      "you are so smart .mp3", "yes you going good .mp3",       "very good.mp3",
      "oh good .mp3",          "be craeful while doing that .mp3", "be craeful while doing that .mp3",
  };
  return lines;
}

// Offsets from the centre of the truck body, in design units. ReSetStones puts the stones of both
// trucks here at the end of every arrival, including the first, so these are the places seen once
// digging starts.
const std::array<Vec2, Phase3_JCB::kStonesPerTruck>& Phase3_JCB::stoneArrivalOffsets() {
  static const std::array<Vec2, kStonesPerTruck> offsets = {{
      {0, 15}, {60, 10}, {40, -15}, {60, -15}, {-40, 5}, {-30, -15},
      {50, -5}, {-50, -15}, {-50, -5}, {-70, -20}, {-100, -10}, {0, 0},
  }};
  return offsets;
}

// Same as the arrival table except for the tenth and eleventh entries, where x is -50 instead of
// -70 and -100. These places hold only until the first truck has parked and ReSetStones runs.
const std::array<Vec2, Phase3_JCB::kStonesPerTruck>& Phase3_JCB::stoneCreationOffsets() {
  static const std::array<Vec2, kStonesPerTruck> offsets = {{
      {0, 15}, {60, 10}, {40, -15}, {60, -15}, {-40, 5}, {-30, -15},
      {50, -5}, {-50, -15}, {-50, -5}, {-50, -20}, {-50, -10}, {0, 0},
  }};
  return offsets;
}

// Resting places of the loose parts, 150 design units apart and centred on x = 512. The icon and
// its invisible drag box share a slot, and an unplaced part returns here when the finger lifts.
const std::array<Vec2, Phase3_JCB::kPartCount>& Phase3_JCB::partSlots() {
  static const std::array<Vec2, kPartCount> points = {{{212, 220}, {362, 220}, {512, 220}, {662, 220}, {812, 220}}};
  return points;
}

const std::array<Vec2, Phase3_JCB::kPartCount>& Phase3_JCB::inHolePoints() {
  static const std::array<Vec2, kPartCount> points = {{{666, 469}, {617, 481}, {564, 493}, {493, 497}, {411, 461}}};
  return points;
}

// Centres of the invisible boxes that catch a dragged part. They follow the in-hole pictures
// except for the third and fourth, which are shifted by a few units, so changing one table does
// not move the other.
const std::array<Vec2, Phase3_JCB::kPartCount>& Phase3_JCB::holeDummyPoints() {
  static const std::array<Vec2, kPartCount> points = {{{666, 469}, {617, 481}, {561, 493}, {489, 498}, {411, 461}}};
  return points;
}

// --- creation -----------------------------------------------------------------------------------

Scene* Phase3_JCB::scene() {
  return Scene::createWithLayer(Phase3_JCB::create());
}

Phase3_JCB::~Phase3_JCB() = default;

Vec2 Phase3_JCB::parked() const { return design(kParkX, kParkY); }

// Order matters here. The trucks come after the excavators because the falling-stone emitters hang
// on the excavators, the first arrival needs the finished trucks, and the setting panel is handed
// the replay item made by CreateCommonButtons.
bool Phase3_JCB::init() {
  if (!Layer::init()) return false;

  Level_No = 4;
  GoogleAnalytics::sendScreen("brindlewerks_Phase3_JCB");
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  setBackKeyEnabled(true);

  IsZoomViewOpen = 0;
  // The cache is emptied before the first sprite of this scene is created, so the pictures loaded
  // below are not dropped from it again.
  TextureCache::getInstance().removeUnusedTextures();
  TextureCache::getInstance().removeAllTextures();

  IsRedPipeBusy = 0;
  IsJCBBusy = 0;
  JCBRound = 0;
  IsTruckSetToFill = 0;
  ChangePipeFlag = 0;
  IsPipeSoundOn = 0;
  PipeSoundId = 0;
  IdleSoundId = 0;
  IsIdleSoundOn = 0;
  IsReverseSoundOn = 0;
  ReverseSoundId = 0;
  JCBTypeCounter = 0;
  IsLastTruck = 0;
  IsReplayPressed = 0;
  DoneGoalCount = 0;
  IsTruckLeaving = 0;
  IsTruckTapped = 0;
  // Truck 1 is the first to arrive; moveBackTruck changes this value each time a truck starts to
  // reverse in.
  CurrentTruck = 1;

  setTouchEnabled(true);

  scheduleOnce(schedule_selector(Phase3_JCB::TimeToCollectTheSand), 2.0f);
  scheduleOnce(schedule_selector(Phase3_JCB::LetsDigSomeSand), 4.0f);
  scheduleOnce(schedule_selector(Phase3_JCB::TapOnJCB), 6.0f);

  CreateBackgrounds();
  CreateCommonButtons();
  CreateSands();
  CreateJCB();
  CreateTrucks();

  // Digging opens about 9 seconds after this call: 6.5 for the drive, 1 of pause and 1.5 until
  // setTruckEnabletoTouch. The three intro voices at 2, 4 and 6 seconds play while the truck is
  // still reversing.
  MoveBack_Truck1();
  // Without an interval this runs every frame, as CheckIsDone does, so both react in the frame
  // after a counter changes and must clear their own condition to act only once.
  schedule(schedule_selector(Phase3_JCB::MoveTruckOnFilledFull));

  // Kept, so that leaving through the panel's map item silences the drone with the other loops.
  if (music == 1) ExcavatorIdleSoundId = audio().playEffect(kIdleLoop, true);

  SettingPanelConfig config;
  config.replayNode = ReplayItem;
  config.replayFollowsPanel = true;
  config.stopSoundsForMap = [this] { stopOwnLoops(); };
  create_SettingPanel(this, config);

  schedule(schedule_selector(Phase3_JCB::CheckIsDone));
  log("JCB Init");
  return true;
}

// The tall screen gets its own pictures and a wooden box. On other screens WoodenBox is not
// assigned here.
void Phase3_JCB::CreateBackgrounds() {
  if (!isIphone5) {
    Background = screenSprite("Phase3_background.png");
    Background->setPosition(design(512, 384));
    addChild(Background, 0);
    SandGround = screenSprite("Phase3_sand.png");
    SandGround->setPosition(design(512, 384));
    addChild(SandGround, 0);
    return;
  }
  Background = tallPhoneSprite("Phase3_background_iphone5.png");
  Background->setPosition(design(512, 384));
  addChild(Background, 0);
  SandGround = tallPhoneSprite("Phase3_sandIphone5.png");
  SandGround->setPosition(design(512, 384));
  addChild(SandGround, 0);
  WoodenBox = tallPhoneSprite("WoodenBox.png");
  WoodenBox->setPosition(design(950, 494));
  addChild(WoodenBox, 0);
}

void Phase3_JCB::CreateCommonButtons() {
  ReplayItem = MenuItemImage::create("Common_Replay.png", "Common_Replay.png", [this](Ref* item) { ButtonActions(item); });
  ReplayItem->setScale(DesignSpace::uniformScale());
  ReplayItem->setTag(kReplayTag);
  ReplayMenu = Menu::create(ReplayItem);
  ReplayMenu->setPosition(design(70, 710));
  addChild(ReplayMenu, 0);
}

// Layers the ground by z: red pipe 5, sand patches 6, upper background 7, tool box 8, breakable
// pipe 20. The patches and the breakable pipe start hidden and are revealed by the dig that
// belongs to them.
void Phase3_JCB::CreateSands() {
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();

  RedPipe = screenSprite("pipe0.png");
  RedPipe->setPosition(Vec2(724 * fx - i5WidthRaw(), 266 * fy));
  addChild(RedPipe, 5);

  for (int k = 1; k <= kSandPatchCount; ++k) {
    char file[32];
    std::snprintf(file, sizeof file, "Phase3_sand%d.png", k);
    Sprite* patch = screenSprite(file);
    addChild(patch, 6);
    patch->setVisible(false);
    SandPatch[static_cast<std::size_t>(k - 1)] = patch;
  }
  for (int k = 1; k <= kSandPatchCount; ++k) {
    float x = isIphone5 ? 420.0f : 418.0f;
    // The fourth patch lies 140 units left of the others, at 280 on a tall screen and 278
    // elsewhere.
    if (k == 4) x -= 140;
    SandPatch[static_cast<std::size_t>(k - 1)]->setPosition(design(x, 161));
  }

  if (isIphone5) {
    UpperBackground = tallPhoneSprite("Phase3_backgroundup_iphone5.png");
    UpperBackground->setPosition(design(512, 364));
  } else {
    UpperBackground = screenSprite("Phase3_backgroundup.png");
    UpperBackground->setPosition(design(512, 384));
  }
  addChild(UpperBackground, 7);

  ToolBox = screenSprite("Phase3_TOOLS-BOX1.png");
  ToolBox->setPosition(Vec2(855 * fx - i5WidthRaw(), 217 * fy));
  addChild(ToolBox, 8);

  BreakablePipe = screenSprite("pipe1.png");
  BreakablePipe->setPosition(design(340, 125));
  addChild(BreakablePipe, 20);
  BreakablePipe->setVisible(false);

  const float u = DesignSpace::uniformScale();
  Ring = Sprite::create("RoundIndication.png");
  Ring->setScale(u);
  Ring->setPosition(parked());
  addChild(Ring, 100);
  Ring->setVisible(false);
  // The pulse runs from the start, also while the ring is hidden, so showing the ring later takes
  // only a position and a visibility change.
  Ring->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 1.1f * u), ScaleTo::create(0.5f, u)})));
}

// Makes the three excavators, of which just one is visible at a time. The second starts visible
// because digs 1 and 2 use it. An entry may stay null when its skeleton fails to load, so every
// use of JCB[n] checks it first.
void Phase3_JCB::CreateJCB() {
  auto make = [this](const char* json, const char* atlas, const Vec2& at, bool visible) -> SkeletonAnimation* {
    SkeletonAnimation* s = SkeletonAnimation::createWithFile(json, atlas, 1.0f);
    if (!s) return nullptr;  // logged by the engine; the dig then runs without a picture
    DesignSpace::setScreenScale(s, 1.5f, 1.5f);
    s->setToSetupPose();
    // Plays at a fifth of normal speed, so one second of authored animation lasts five on screen.
    // The timers in digRoutine and startAnimation are fixed in seconds and do not follow this
    // value.
    s->setTimeScale(0.2f);
    s->setPosition(at);
    s->setVisible(visible);
    addChild(s, 30);
    return s;
  };
  JCB[0] = make("FirstJCB.json", "FirstJCB.atlas", design(272, 93), false);
  JCB[1] = make("SecondJCB.json", "SecondJCB.atlas", design(261, 126), true);
  // Moves the second excavator from x = 261 to 311, the value excavatorPosition uses as its
  // fallback. Change both together.
  if (JCB[1]) JCB[1]->setPosition(JCB[1]->getPosition() + designOffset(50, 0));
  JCB[2] = make("ThirdJCB.json", "ThirdJCB.atlas", design(310, 115), false);

  // Stays where excavator 1 started, also when excavator 1 drives.
  DummyJCB = screenSprite("DummyJCB.png", 2, 2);
  DummyJCB->setPosition(design(272, 93) + designOffset(0, 400));
  addChild(DummyJCB, 40);
  // Hidden, but its bounding box still counts: dispatchTouchBegan uses it as the tap area for
  // digging, whichever excavator is showing.
  DummyJCB->setVisible(false);

  scheduleOnce(schedule_selector(Phase3_JCB::CreateIndication), 0);
}

// Runs one tick after CreateJCB, so Hand is null until then and the functions that use it test for
// that. The first check keeps a second run from adding another hand.
void Phase3_JCB::CreateIndication(float) {
  if (Hand) return;
  Hand = screenSprite("Indication Hand.png", 0.8f, 0.8f);
  Hand->setPosition(parked());
  addChild(Hand, 100);
  // Blinks without end, half a second shown and half a second hidden. Because this loop keeps
  // setting the visibility, the hand is put away by moving it to the parking point and not by
  // hiding it.
  Hand->runAction(RepeatForever::create(Sequence::create({
      DelayTime::create(0.5f),
      CallFunc::create([this] { ShowHandIndication(); }),
      DelayTime::create(0.5f),
      CallFunc::create([this] { HideHandIndication(); }),
  })));
}

void Phase3_JCB::ShowHandIndication() {
  if (Hand) Hand->setVisible(true);
}

void Phase3_JCB::HideHandIndication() {
  if (Hand) Hand->setVisible(false);
}

// Builds both trucks at the away point. Children of the same z are drawn in the order they are
// added, so the stones go in before the front body parts and tyres and appear behind them.
void Phase3_JCB::CreateTrucks() {
  const Vec2 away = design(kTruckAwayX, kTruckAwayY);
  for (std::size_t t = 0; t < 2; ++t) {
    Sprite* shadow = screenSprite("Truck1_JCBsedow.png");
    shadow->setPosition(away);
    addChild(shadow, 0);
    Sprite* rear = Sprite::create("TruckJcb_back1.png");
    rear->setPosition(centreOf(shadow) + Vec2(-110, -45));
    shadow->addChild(rear);
    Sprite* body = screenSprite("Truck1_JCBtruck1.png");
    body->setPosition(away);
    addChild(body, 0);
    TruckShadow[t] = shadow;
    TruckRear[t] = rear;
    TruckBody[t] = body;
  }

  CreateFallingStoneParticle();
  createStones();

  for (std::size_t t = 0; t < 2; ++t) {
    Sprite* body = TruckBody[t];
    const Vec2 c = centreOf(body);
    TruckPart2[t] = Sprite::create("Truck1_JCBtruck2.png");
    TruckPart2[t]->setPosition(c);
    body->addChild(TruckPart2[t]);
    RearTyre[t] = Sprite::create("TruckJcbTyreAnim_back1.png");
    RearTyre[t]->setPosition(c + Vec2(40, -75));
    body->addChild(RearTyre[t]);
    FrontTyre[t] = Sprite::create("TruckJcbTyreAnim_Front1.png");
    FrontTyre[t]->setPosition(c + Vec2(150, -20));
    body->addChild(FrontTyre[t]);
    TruckPart3[t] = Sprite::create("Truck1_JCBtruck3.png");
    TruckPart3[t]->setPosition(c);
    body->addChild(TruckPart3[t]);
    TruckShadow[t]->runAction(shake());
    body->runAction(shake());
  }

  DummyTruck = screenSprite("DummyJCB.png");
  DummyTruck->setPosition(design(669, 583));
  addChild(DummyTruck, 0);
  // An invisible tap area at the loading place. It stays there while the trucks come and go, so a
  // tap works on whichever truck is current.
  DummyTruck->setVisible(false);

  for (std::size_t t = 0; t < 2; ++t) {
    Smoke[t] = ParticleSystem::create("CarSmokeParticle.plist");
    if (!Smoke[t]) continue;
    Smoke[t]->setPosition(centreOf(TruckBody[t]) + Vec2(-100, -80));
    TruckBody[t]->addChild(Smoke[t], -1);
  }
}

void Phase3_JCB::CreateFallingStoneParticle() {
  static const Vec2 kOffsets[3] = {{210, 375}, {200, 375}, {150, 410}};
  for (std::size_t n = 0; n < 3; ++n) {
    if (!JCB[n]) continue;
    ParticleSystem* ps = ParticleSystem::create("FinalStoneParticles2.plist");
    if (!ps) continue;
    // Stopped at once so that nothing falls yet; DoStoneParticles restarts the emitter of the
    // excavator that has just dug.
    ps->stopSystem();
    ps->setPosition(centreOf(JCB[n]) + kOffsets[n]);
    JCB[n]->addChild(ps, -1);
    FallingStones[n] = ps;
  }
}

// Gives each truck its own hidden set of stones as children of the body, so they travel with it.
// showStones only switches them visible in groups of three.
void Phase3_JCB::createStones() {
  for (int t = 1; t <= 2; ++t) {
    Sprite* body = TruckBody[static_cast<std::size_t>(t - 1)];
    auto& stones = t == 1 ? Truck1Stone : Truck2Stone;
    for (int i = 0; i < kStonesPerTruck; ++i) {
      Sprite* s = Sprite::create("Phase3_Stone.png");
      s->setPosition(centreOf(body) + designOffset(stoneCreationOffsets()[static_cast<std::size_t>(i)]));
      body->addChild(s);
      s->setVisible(false);
      stones[static_cast<std::size_t>(i)] = s;
    }
  }
}

// --- intro voices -------------------------------------------------------------------------------

void Phase3_JCB::TimeToCollectTheSand(float) { audio().playEffect("time to collect he sand.mp3"); }
void Phase3_JCB::LetsDigSomeSand(float) { audio().playEffect("let's dig out some sand .mp3"); }
void Phase3_JCB::TapOnJCB(float) { audio().playEffect("tap on the JCB.mp3"); }

// --- touches ------------------------------------------------------------------------------------

Vec2 Phase3_JCB::touchLocation(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

void Phase3_JCB::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches.front()) return;
  touchPoint_ = touchLocation(touches.front());
  dispatchTouchBegan();
}

// With the popup open, every touch belongs to it and the scene below gets none. Otherwise the
// first box that contains the point wins, so where boxes overlap the order of the tests decides.
void Phase3_JCB::dispatchTouchBegan() {
  if (IsZoomViewOpen == 1) {
    popupTouchBegan();
    return;
  }
  log("ChangePipeFlag = %d", ChangePipeFlag);
  const Vec2& p = touchPoint_;
  if (RedPipe->getBoundingBox().containsPoint(p)) redPipeTap();
  else if (DummyJCB->getBoundingBox().containsPoint(p)) digTap();
  else if (DummyTruck->getBoundingBox().containsPoint(p)) truckTap();
  else if (ToolBox->getBoundingBox().containsPoint(p)) toolBoxTap();
  else if (BreakablePipe->getBoundingBox().containsPoint(p)) breakablePipeTap();
  log("ChangePipeFlag = %d", ChangePipeFlag);
}

void Phase3_JCB::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches.front()) return;
  touchPoint_ = touches.front()->getLocation();
  // Only a part picked up in popupTouchBegan can be dragged. Zero means none is selected, and the
  // upper bound keeps the array index valid.
  if (IsZoomViewOpen != 1 || SelectedPart < 1 || SelectedPart > kPartCount) return;
  const int k = SelectedPart;
  const std::size_t i = static_cast<std::size_t>(k - 1);
  if (IsPartPlaced[i]) return;

  const Vec2 riding = touchPoint_ + designOffset(0, 100);  // the part rides above the finger
  PartIcon[i]->setPosition(riding);
  DragDummy[i]->setPosition(riding);
  // The part counts as placed as soon as its drag box touches its own hole box, without waiting
  // for the finger to lift.
  if (!DragDummy[i]->getBoundingBox().intersectsRect(HoleDummy[i]->getBoundingBox())) return;

  ++PlacedPartCount;
  InHole[i]->setVisible(true);
  PartIcon[i]->setPosition(parked());
  DragDummy[i]->setPosition(parked());
  // Clearing the selection ends the drag under the moving finger. If it stayed set, the coming
  // lift would run onTouchesEnded and put the placed icon back into its slot.
  SelectedPart = 0;
  IsPartPlaced[i] = 1;
  audio().playEffect("particle.mp3");
  audio().playEffect("object put.mp3");
  if (ParticleSystem* burst = ParticleSystem::create("ToolCompleteParticle.plist")) {
    DesignSpace::setScreenScale(burst);
    burst->setPosition(InHole[i]->getPosition());
    addChild(burst, 5000);
  }
  // IsPartPlaced lets each part count once, so this is reached with the last one. The hole and
  // parts are cleared after 1.5 seconds and the popup shrinks one second later.
  if (PlacedPartCount == kPartCount) {
    audio().playBackgroundMusic(kPraise, false);
    scheduleOnce(schedule_selector(Phase3_JCB::ShowDoneZoomView), 1.5f);
    scheduleOnce(schedule_selector(Phase3_JCB::CloseZoomView), 2.5f);
  }
}

void Phase3_JCB::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches.front()) return;
  touchPoint_ = touchLocation(touches.front());
  if (IsZoomViewOpen == 1 && SelectedPart >= 1 && SelectedPart <= kPartCount) {
    const int k = SelectedPart;
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const Vec2 slot = design(partSlots()[i]);
    PartIcon[i]->setPosition(slot);
    DragDummy[i]->setPosition(slot);
    SelectedPart = 0;
    PopupLayer->reorderChild(PartIcon[i], 1000);  // stays above the other popup nodes
    // Picking the part up stopped its pulse, so it is started again once the part is back in its
    // slot.
    pulsePart(k);
  }
  log("POSX*%f2,POSY*%f2", touchPoint_.x, touchPoint_.y);
}

void Phase3_JCB::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
  // A lost finger drops the part like a lift does, so it never stays stuck mid-air.
  onTouchesEnded(touches, event);
}

// --- the dig cycle ------------------------------------------------------------------------------

void Phase3_JCB::digTap() {
  log("IsTruckSetToFill = %d ", IsTruckSetToFill);
  if (IsTruckSetToFill != 1 || IsJCBBusy) return;
  // Seven digs are the job: a later tap (the truck armed again, or after the finale) digs nothing and
  // leaves the counts as they are.
  if (JCBTypeCounter >= kDigCount) return;

  parkHand();
  IsJCBBusy = 1;
  ++JCBTypeCounter;
  log("JCBTypeCounter = %d", JCBTypeCounter);
  IsTruckSetToFill = 0;
  audio().playEffect(kClick);

  switch (JCBTypeCounter) {
    case 1:
    case 2:
      MoveJCB_Action2();
      break;
    case 3:
      MoveJCB_Action1();
      scheduleOnce(schedule_selector(Phase3_JCB::ChangeBreakablePipe), 3.0f);
      break;
    case 4:
      MoveJCB_Action1();
      if (SkeletonAnimation* e = JCB[0]) {
        // The start point is read once, so both moves are relative to it. The excavator goes 120
        // to the right in 3 seconds, then 180 back in the next 3, and ends 60 left of where it
        // began.
        const Vec2 at = e->getPosition();
        e->runAction(MoveTo::create(3.0f, at + Vec2(120, 0)));
        e->runAction(Sequence::create({DelayTime::create(3.0f), MoveTo::create(3.0f, at + Vec2(-60, 0))}));
      }
      break;
    case 5:
    case 6:
      log("JCBTypeCounter1 = %d", JCBTypeCounter);
      MoveJCB_Action3();
      scheduleOnce(schedule_selector(Phase3_JCB::ChangeBreakablePipe), 3.0f);
      break;
    default:
      log("JCBTypeCounter1 = %d", JCBTypeCounter);
      MoveJCB_Action3();
      break;
  }
}

void Phase3_JCB::MoveJCB_Action1(float) { digRoutine(1); }
void Phase3_JCB::MoveJCB_Action2(float) { digRoutine(2); }
void Phase3_JCB::MoveJCB_Action3(float) { digRoutine(3); }

// Shows excavator n and lays out the dig as timers from now: the animation on the next tick, the
// pick-up sound at 1 second, the sand patch at 1.5, perhaps a voice at 2, and the stop at 6.5 or
// 7. The unloading half of the dig is started from startAnimation.
void Phase3_JCB::digRoutine(int n) {
  for (int i = 1; i <= 3; ++i)
    if (SkeletonAnimation* e = JCB[static_cast<std::size_t>(i - 1)]) e->setVisible(i == n);

  static const SEL_SCHEDULE kStart[3] = {schedule_selector(Phase3_JCB::StartJCBAnimation1),
                                         schedule_selector(Phase3_JCB::StartJCBAnimation2),
                                         schedule_selector(Phase3_JCB::StartJCBAnimation3)};
  static const SEL_SCHEDULE kStop[3] = {schedule_selector(Phase3_JCB::StopJCBAnimation1),
                                        schedule_selector(Phase3_JCB::StopJCBAnimation2),
                                        schedule_selector(Phase3_JCB::StopJCBAnimation3)};
  const std::size_t i = static_cast<std::size_t>(n - 1);
  scheduleOnce(kStart[i], 0);
  scheduleOnce(schedule_selector(Phase3_JCB::PickSoilInJCB), 1.0f);
  scheduleOnce(schedule_selector(Phase3_JCB::showSands), 1.5f);
  scheduleOnce(schedule_selector(Phase3_JCB::NeedToPutThemInTruck), 2.0f);
  // The shower starts 3 seconds into dig 6, so this line can only be true for dig 7, and only if
  // the pipe has not been tapped yet.
  const bool praise = IsPipeSoundOn != 0 && !(n == 2 && JCBTypeCounter == 2);
  if (praise) scheduleOnce(schedule_selector(Phase3_JCB::RandomSound), 4.0f);
  scheduleOnce(kStop[i], n == 1 ? 6.5f : 7.0f);
}

void Phase3_JCB::startAnimation(int n) {
  if (SkeletonAnimation* e = JCB[static_cast<std::size_t>(n - 1)]) e->setAnimation(0, kDigAnimation, false);
  // Scheduled even when the skeleton is missing, because this timer carries the rest of the dig:
  // without it IsJCBBusy would stay set and no load would be counted.
  scheduleOnce(schedule_selector(Phase3_JCB::MakeParticlesDust), 6.5f);
}

void Phase3_JCB::stopAnimation(int n) {
  if (SkeletonAnimation* e = JCB[static_cast<std::size_t>(n - 1)]) e->clearTrack(0);
}

void Phase3_JCB::StartJCBAnimation1(float) { startAnimation(1); }
void Phase3_JCB::StartJCBAnimation2(float) { startAnimation(2); }
void Phase3_JCB::StartJCBAnimation3(float) { startAnimation(3); }
void Phase3_JCB::StopJCBAnimation1(float) { stopAnimation(1); }
void Phase3_JCB::StopJCBAnimation2(float) { stopAnimation(2); }
void Phase3_JCB::StopJCBAnimation3(float) { stopAnimation(3); }

void Phase3_JCB::PickSoilInJCB(float) { audio().playEffect("jcb pick soil.mp3"); }

void Phase3_JCB::showSands(float) {
  if (JCBTypeCounter >= 1 && JCBTypeCounter <= kSandPatchCount)
    SandPatch[static_cast<std::size_t>(JCBTypeCounter - 1)]->setVisible(true);
}

void Phase3_JCB::NeedToPutThemInTruck(float) {
  // Speaks on about one dig in three, when the remainder is 1.
  if (engine::arc4random() % 3 == 1) audio().playEffect("need to put them in the truck .mp3");
}

void Phase3_JCB::RandomSound(float) { audio().playEffect(randomLines()[engine::arc4random() % 6]); }

// Second half of a dig, 6.5 seconds after its start. It frees the excavator and starts two chains:
// the load is counted and shown at about 7.5 seconds, and the dust leads through EventDoneParticle
// to digging being armed again at about 8.5.
void Phase3_JCB::MakeParticlesDust(float) {
  audio().playEffect("jcb put soil in truck.mp3");
  if (JCBTypeCounter >= 1 && JCBTypeCounter <= kDigCount) {
    scheduleOnce(schedule_selector(Phase3_JCB::ShowDustParticles), 0.5f);
    scheduleOnce(schedule_selector(Phase3_JCB::DoStoneParticles), 0);
  }
  IsJCBBusy = 0;
  // Same delay, this order: showStones must see the raised count.
  scheduleOnce(schedule_selector(Phase3_JCB::IncreaseJCBRound), 1.0f);
  scheduleOnce(schedule_selector(Phase3_JCB::showStones), 1.0f);
}

// Derives the excavator from the number of the last dig, with the same split as the switch in
// digTap: 1 and 2 give excavator 2, 3 and 4 give 1, later ones give 3. Both places must change
// together.
int Phase3_JCB::currentExcavator() const {
  if (JCBTypeCounter <= 2) return 2;
  if (JCBTypeCounter <= 4) return 1;
  return 3;
}

void Phase3_JCB::DoStoneParticles(float) {
  if (ParticleSystem* ps = FallingStones[static_cast<std::size_t>(currentExcavator() - 1)]) ps->resetSystem();
}

void Phase3_JCB::ShowDustParticles(float) {
  if (JCBTypeCounter < 1 || JCBTypeCounter > kDigCount) return;
  if (ParticleSystem* ps = ParticleSystem::create("Dust_Particale_Roller.plist")) {
    const Node* e = JCB[static_cast<std::size_t>(currentExcavator() - 1)];
    // The emitter is a child of the layer, but its place is built from half the excavator's size
    // plus a fixed offset. Without a skeleton only the offset remains.
    const Vec2 half = e ? centreOf(e) : Vec2();
    DesignSpace::setScreenScale(ps);
    ps->setPosition(half + designOffset(640, 570));
    addChild(ps, 50);
    Dust = ps;
  }
  scheduleOnce(schedule_selector(Phase3_JCB::EventDoneParticle), 0.5f);
}

void Phase3_JCB::EventDoneParticle(float) {
  audio().playEffect("particle.mp3");
  if (ParticleSystem* burst = ParticleSystem::create("ToolCompleteParticle.plist")) {
    DesignSpace::setScreenScale(burst);
    burst->setPosition(design(550, 535));
    addChild(burst, 500);
  }
  // After dig 4 digging is not armed again here. It then waits for the next truck to park, called
  // in by MoveTruckOnFilledFull at four loads or by a tap on the truck.
  if (JCBTypeCounter != 4) scheduleOnce(schedule_selector(Phase3_JCB::setTruckEnabletoTouch), 1.0f);
}

void Phase3_JCB::IncreaseJCBRound(float) {
  moveHand(HandColumn::LoadCounted);
  ++JCBRound;
  log("JCBRound = %d", JCBRound);
}

// Each load uncovers one group of three. Count 1 shows stones 3 to 5, count 2 shows 6 to 8, and
// counts 3 and 4 both show 9 to 11, so a fourth load adds no new ones.
void Phase3_JCB::showStones(float) {
  int row = -1;
  if (JCBRound >= 0 && JCBRound <= 2) row = JCBRound;
  else if (JCBRound == 3 || JCBRound == 4) row = 3;
  if (row >= 0) {
    auto& stones = CurrentTruck == 1 ? Truck1Stone : Truck2Stone;
    for (int i = 3 * row; i < 3 * row + 3; ++i) stones[static_cast<std::size_t>(i)]->setVisible(true);
  }
  // The last dig is the first of the two goals CheckIsDone waits for; the other comes from
  // CloseZoomView. They can arrive in either order.
  if (JCBTypeCounter == kDigCount) ++DoneGoalCount;
}

void Phase3_JCB::setTruckEnabletoTouch(float) { IsTruckSetToFill = 1; }

// Reads the live position, since dig 4 moves excavator 1, and falls back to the starting places
// when a skeleton is missing.
Vec2 Phase3_JCB::excavatorPosition(int n) const {
  static const Vec2 kStart[3] = {{272, 93}, {311, 126}, {310, 115}};
  const SkeletonAnimation* e = JCB[static_cast<std::size_t>(n - 1)];
  return e ? e->getPosition() : design(kStart[n - 1]);
}

// Points the hand at the excavator now showing, which is the one that made the last dig: after dig
// 2 it stays at excavator 2, although dig 3 will switch to excavator 1. The column says which
// event asked, and it matters only before the first dig and after the fourth. During a dig the
// hand is left alone.
void Phase3_JCB::moveHand(HandColumn column) {
  if (!Hand || IsJCBBusy) return;
  switch (JCBTypeCounter) {
    case 0:
      if (column == HandColumn::LoadCounted) return;
      [[fallthrough]];
    case 1:
    case 2:
      Hand->setPosition(excavatorPosition(2) + designOffset(-100, 370));
      return;
    case 3:
      Hand->setPosition(excavatorPosition(1) + designOffset(-40, 400));
      return;
    case 4:
      // After dig 4 there is nothing to dig until a new truck stands ready, so the hand returns
      // only when that truck is armed and is parked on the other events.
      if (column == HandColumn::TruckArmed) Hand->setPosition(excavatorPosition(1) + designOffset(-40, 400));
      else Hand->setPosition(parked());
      return;
    case 5:
    case 6:
      Hand->setPosition(excavatorPosition(3) + designOffset(-120, 400));
      return;
    default:
      return;  // seven digs and above: the hand stays where it is
  }
}

void Phase3_JCB::parkHand() {
  if (Hand) Hand->setPosition(parked());
}

// --- the trucks ---------------------------------------------------------------------------------

void Phase3_JCB::MoveTruckOnFilledFull(float) {
  if (JCBTypeCounter > 6) IsLastTruck = 1;
  if (!IsLastTruck && JCBRound == 4) {
    IsTruckSetToFill = 0;
    JCBRound = 0;
    scheduleDriveOff(CurrentTruck);
    scheduleArrival(CurrentTruck == 1 ? 2 : 1, 5.1f);
  }
  if (IsLastTruck && JCBRound == 3) {
    IsTruckSetToFill = 0;
    JCBRound = 0;
    scheduleDriveOff(CurrentTruck);
  }
}

void Phase3_JCB::scheduleDriveOff(int truck) {
  scheduleOnce(truck == 1 ? schedule_selector(Phase3_JCB::MoveFront_Truck1)
                          : schedule_selector(Phase3_JCB::MoveFront_Truck2),
               0);
}

void Phase3_JCB::scheduleArrival(int truck, float delay) {
  scheduleOnce(truck == 1 ? schedule_selector(Phase3_JCB::MoveBack_Truck1)
                          : schedule_selector(Phase3_JCB::MoveBack_Truck2),
               delay);
}

// Lets the child send off a partly filled truck. IsTruckTapped blocks further taps until
// SetTruckToFillSand clears it for the next truck.
void Phase3_JCB::truckTap() {
  if (IsJCBBusy || JCBRound == 0) return;  // an empty truck stays as it is
  IsTruckSetToFill = 0;
  parkHand();
  if (IsTruckTapped) return;
  IsTruckTapped = 1;
  audio().playEffect(kClick);
  scheduleDriveOff(CurrentTruck);
  // The leaving truck starts its tyres 1.5 seconds in, and they are chosen through CurrentTruck.
  // The delay must stay longer than that, because the arrival changes CurrentTruck to the other
  // truck.
  scheduleArrival(CurrentTruck == 1 ? 2 : 1, 5.0f);
}

void Phase3_JCB::MoveBack_Truck1(float) { moveBackTruck(1); }
void Phase3_JCB::MoveBack_Truck2(float) { moveBackTruck(2); }

// Makes the given truck current and empty, then runs matching sequences on its shadow and body. As
// both run the same callbacks, the sound steps let only the first caller through by their flags,
// and the arming steps give the same result when repeated.
void Phase3_JCB::moveBackTruck(int truck) {
  if (DoneGoalCount == 100) return;  // the finale has begun
  if (truck == 2) audio().playEffect(kReverseLoop);
  CurrentTruck = truck;
  JCBRound = 0;
  IsTruckSetToFill = 0;
  const std::size_t t = static_cast<std::size_t>(truck - 1);
  const Vec2 park = design(kTruckParkX, kTruckParkY);
  auto arrival = [this, park](bool withReset) {
    std::vector<FiniteTimeAction*> steps = {
        CallFunc::create([this] { TruckReverseSound(); }),
        Spawn::create({MoveTo::create(6.5f, park), CallFunc::create([this] { TyreMoveBackward(); })}),
    };
    // Only one of the two sequences carries this step, the shadow's for truck 2 and the body's for
    // truck 1, so the stones are reset once per arrival.
    if (withReset) steps.push_back(CallFunc::create([this] { ReSetStones(); }));
    steps.push_back(CallFunc::create([this] { StopTruckReverseSound(); }));
    steps.push_back(CallFunc::create([this] { TruckIdle(); }));
    steps.push_back(DelayTime::create(1.0f));
    steps.push_back(CallFunc::create([this] { SetTruckToFillSand(); }));
    return Sequence::create(steps);
  };
  TruckShadow[t]->runAction(arrival(truck == 2));
  TruckBody[t]->runAction(arrival(truck == 1));
}

void Phase3_JCB::MoveFront_Truck1(float) { moveFrontTruck(1); }
void Phase3_JCB::MoveFront_Truck2(float) { moveFrontTruck(2); }

// Several places may ask for the same departure, for example the full-truck check and the finale.
// The flag lets the first through and stays set until the next truck is armed.
void Phase3_JCB::moveFrontTruck(int truck) {
  if (IsTruckLeaving) return;
  IsTruckLeaving = 1;
  audio().playEffect(kTruckGo);
  if (IsIdleSoundOn == 1) {
    audio().stopEffect(IdleSoundId);
    IsIdleSoundOn = 0;
  }
  const std::size_t t = static_cast<std::size_t>(truck - 1);
  const Vec2 away = design(kTruckAwayX, kTruckAwayY);
  for (Sprite* node : {TruckBody[t], TruckShadow[t]}) {
    // Waits 1.5 seconds, then drives for 5, so the truck is gone 6.5 seconds after the call. The
    // next one already starts reversing at about 5.
    node->runAction(Sequence::create({
        DelayTime::create(1.5f),
        Spawn::create({MoveTo::create(5.0f, away), CallFunc::create([this] { TyreMoveForward(); })}),
    }));
  }
}

void Phase3_JCB::TruckReverseSound() {
  if (IsReverseSoundOn != 0) return;
  IsReverseSoundOn = 1;
  ReverseSoundId = audio().playEffect(kReverseLoop, true);
}

void Phase3_JCB::StopTruckReverseSound() {
  if (IsReverseSoundOn != 1) return;
  IsReverseSoundOn = 0;
  audio().stopEffect(ReverseSoundId);
  // Inside the flag check, so the hand is moved once per arrival although body and shadow both get
  // here.
  moveHand(HandColumn::TruckParks);
}

void Phase3_JCB::TruckIdle() {
  if (IsIdleSoundOn != 0) return;
  IsIdleSoundOn = 1;
  IdleSoundId = audio().playEffect(kTruckIdleLoop, true);
}

// Ends an arrival: the next departure and the next truck tap are allowed at once, while digging
// opens 1.5 seconds later.
void Phase3_JCB::SetTruckToFillSand() {
  scheduleOnce(schedule_selector(Phase3_JCB::setTruckEnabletoTouch), 1.5f);
  IsTruckLeaving = 0;
  IsTruckTapped = 0;
  moveHand(HandColumn::TruckArmed);
}

// Hides and repositions the stones of both trucks, not only those of the one that has just parked.
void Phase3_JCB::ReSetStones() {
  for (int t = 1; t <= 2; ++t) {
    const Sprite* body = TruckBody[static_cast<std::size_t>(t - 1)];
    auto& stones = t == 1 ? Truck1Stone : Truck2Stone;
    for (int i = 0; i < kStonesPerTruck; ++i) {
      Sprite* s = stones[static_cast<std::size_t>(i)];
      s->setVisible(false);
      s->setPosition(centreOf(body) + designOffset(stoneArrivalOffsets()[static_cast<std::size_t>(i)]));
    }
  }
}

// Works on the current truck, so the call has to come while CurrentTruck still names the truck
// that is moving.
void Phase3_JCB::tyreAnimation(bool forward) {
  const std::size_t t = CurrentTruck == 2 ? 1 : 0;
  RearTyre[t]->runAction(tyreCycle("TruckJcbTyreAnim_back%d.png", forward));
  FrontTyre[t]->runAction(tyreCycle("TruckJcbTyreAnim_Front%d.png", forward));
}

void Phase3_JCB::TyreMoveBackward() { tyreAnimation(false); }
void Phase3_JCB::TyreMoveForward() { tyreAnimation(true); }

// --- the pipe and the repair popup --------------------------------------------------------------

void Phase3_JCB::ChangeBreakablePipe(float) {
  switch (ChangePipeFlag) {
    case 0:
      BreakablePipe->setVisible(true);
      BreakablePipe->setTexture("pipe2.png");
      ChangePipeFlag = 1;
      return;
    case 1:
      BreakablePipe->setTexture("pipe3.png");
      ChangePipeFlag = 2;
      return;
    case 2:
      break;
    default:
      return;
  }
  if (BurstWater) return;  // burst already: one spray, one shower loop
  BreakablePipe->setTexture("BrokenWhitePipe.png");
  Ring->setVisible(true);
  Ring->setPosition(BreakablePipe->getPosition());
  BurstWater = ParticleSystem::create("BrokenPipeWater.plist");
  if (BurstWater) {
    BurstWater->setPosition(centreOf(BreakablePipe) - designOffset(0, 10));
    DesignSpace::setScreenScale(BurstWater);
    BreakablePipe->addChild(BurstWater, 50);
  }
  if (IsPipeSoundOn == 0) {
    IsPipeSoundOn = 1;
    PipeSoundId = audio().playEffect(kShowerLoop, true);
  }
  scheduleOnce(schedule_selector(Phase3_JCB::WaterIsGushing), 0.5f);
  scheduleOnce(schedule_selector(Phase3_JCB::LetsFixProblemWithTool), 4.5f);
}

void Phase3_JCB::WaterIsGushing(float) {
  audio().playEffect("aw what happen here the ater is gushig out let's stop it .mp3");
}

void Phase3_JCB::LetsFixProblemWithTool(float) { audio().playEffect("let's fix the problem with the tools .mp3"); }

void Phase3_JCB::breakablePipeTap() {
  Ring->setVisible(false);
  Ring->setPosition(parked());
  // Stage 2 alone is not enough, because it is already reached at dig 5, before the burst. The
  // running shower sound tells that water is really flowing.
  if (ChangePipeFlag != 2 || IsPipeSoundOn != 1) return;
  // Set before the popup timer starts, so a second tap within those 0.2 seconds does not open it
  // again.
  ChangePipeFlag = 100;
  IsPipeSoundOn = 0;
  audio().stopEffect(PipeSoundId);
  scheduleOnce(schedule_selector(Phase3_JCB::CreatePipeZoomViewLayer), 0.2f);
}

// Takes one tap per 1.5 seconds. The spout itself appears 0.1 seconds after the tap.
void Phase3_JCB::redPipeTap() {
  if (IsRedPipeBusy == 1) return;  // swallowed by the pipe's box
  audio().playEffect(kClick);
  audio().playEffect("water out on big pipe.mp3");
  IsRedPipeBusy = 1;
  scheduleOnce(schedule_selector(Phase3_JCB::MakeWaterRedPipeParticle), 0.1f);
  scheduleOnce(schedule_selector(Phase3_JCB::changeWaterRedPipeFlag), 1.5f);
}

void Phase3_JCB::MakeWaterRedPipeParticle(float) {
  // Every tap makes a new spout; the spent ones go, so a long play does not pile them up.
  redPipeSpouts_.erase(std::remove_if(redPipeSpouts_.begin(), redPipeSpouts_.end(),
                                      [](ParticleSystem* ps) {
                                        // A spout is spent only when it has stopped emitting and
                                        // its last drops are gone. The node leaves its parent and
                                        // the list in the same pass, so no pointer to a removed
                                        // node is kept.
                                        if (ps->isActive() || ps->getParticleCount() > 0) return false;
                                        ps->removeFromParent();
                                        return true;
                                      }),
                       redPipeSpouts_.end());
  ParticleSystem* ps = ParticleSystem::create("PipeWaterParticles.plist");
  if (!ps) return;
  DesignSpace::setScreenScale(ps);
  ps->setPosition(RedPipe->getPosition() + designOffset(30, 5));
  addChild(ps, 50);
  redPipeSpouts_.push_back(ps);
}

void Phase3_JCB::changeWaterRedPipeFlag(float) { IsRedPipeBusy = 0; }

void Phase3_JCB::toolBoxTap() {
  audio().playEffect(kTap);
  ToolBox->runAction(Sequence::create({
      RotateTo::create(0.1f, -5),
      RotateTo::create(0.1f, 5),
      RotateTo::create(0.1f, 0),
  }));
}

void Phase3_JCB::pulsePart(int k) {
  const float u = DesignSpace::uniformScale();
  PartIcon[static_cast<std::size_t>(k - 1)]->runAction(
      RepeatForever::create(Sequence::create({ScaleTo::create(0.3f, 1.05f * u), ScaleTo::create(0.3f, u)})));
}

// Builds the whole popup at scale 0 and then grows it to full size in 0.3 seconds. Each part gets
// four sprites: the loose icon, the hidden in-hole picture, and two invisible boxes whose overlap
// decides the placement. The setting menu stays disabled until CloseZoomView.
void Phase3_JCB::CreatePipeZoomViewLayer(float) {
  if (PopupLayer) return;  // the repair happens once
  IsZoomViewOpen = 1;
  PlacedPartCount = 0;
  SelectedPart = 0;
  IsPartPlaced.fill(0);

  PopupLayer = Layer::create();
  PopupLayer->setScale(0);
  addChild(PopupLayer, kPopupZ);

  if (isIphone5) {
    PopupBg = tallPhoneSprite("Complete_PopupBg.png");
  } else {
    PopupBg = screenSprite("Complete_PopupBg.png");
  }
  PopupBg->setPosition(design(512, 384));
  PopupBg->setTag(1);
  PopupLayer->addChild(PopupBg);
  PopupPanel = screenSprite("Panel.png");
  PopupPanel->setPosition(design(512, 384));
  PopupPanel->setTag(2);
  PopupLayer->addChild(PopupPanel);
  Hole = screenSprite("Hole.png");
  Hole->setPosition(design(512, 484));
  Hole->setTag(3);
  PopupLayer->addChild(Hole);

  for (int k = 1; k <= kPartCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    char icon[32], inHole[32];
    std::snprintf(icon, sizeof icon, "Parts_Icon%d.png", k);
    std::snprintf(inHole, sizeof inHole, "Parts_In Hole%d.png", k);
    PartIcon[i] = screenSprite(icon);
    PartIcon[i]->setPosition(design(partSlots()[i]));
    PopupLayer->addChild(PartIcon[i]);
    pulsePart(k);
    InHole[i] = screenSprite(inHole);
    InHole[i]->setPosition(design(inHolePoints()[i]));
    InHole[i]->setVisible(false);
    PopupLayer->addChild(InHole[i]);
    HoleDummy[i] = screenSprite("DummyZoomView.png");
    HoleDummy[i]->setPosition(design(holeDummyPoints()[i]));
    HoleDummy[i]->setVisible(false);
    PopupLayer->addChild(HoleDummy[i]);
    DragDummy[i] = screenSprite("DummyZoomView.png");
    DragDummy[i]->setPosition(design(partSlots()[i]));
    DragDummy[i]->setVisible(false);
    PopupLayer->addChild(DragDummy[i]);
  }

  PopupLayer->runAction(ScaleTo::create(0.3f, 1.0f));
  if (settingPanel_ && settingPanel_->getMenu()) settingPanel_->getMenu()->setEnabled(false);
}

// Picks the first icon under the finger, going from part 1 upward, and raises it above the other
// nodes so that it is drawn on top while dragged.
void Phase3_JCB::popupTouchBegan() {
  if (!PopupLayer) return;
  for (int k = 1; k <= kPartCount; ++k) {
    Sprite* icon = PartIcon[static_cast<std::size_t>(k - 1)];
    if (!icon->getBoundingBox().containsPoint(touchPoint_)) continue;
    SelectedPart = k;
    PopupLayer->reorderChild(icon, 1005);
    audio().playEffect(kTap);
    icon->stopAllActions();  // the pulse stops where it is
    return;
  }
}

// Clears the hole and parts while the panel is still open. The water only stops emitting, so drops
// already in the air run out.
void Phase3_JCB::ShowDoneZoomView(float) {
  Hole->setPosition(parked());
  for (Sprite* s : PartIcon) s->setPosition(parked());
  for (Sprite* s : InHole) s->setPosition(parked());
  if (BurstWater) BurstWater->stopSystem();
}

// The popup is shrunk to nothing but kept, and its non-null pointer is what stops
// CreatePipeZoomViewLayer from building a second one. Scene touches work again at once, and the
// repair is counted as the second goal.
void Phase3_JCB::CloseZoomView(float) {
  BreakablePipe->setTexture("pipe3.png");
  if (PopupLayer) PopupLayer->runAction(ScaleTo::create(0.2f, 0.0f));
  IsZoomViewOpen = 0;
  IsPipeSoundOn = 0;
  ChangePipeFlag = 100;
  ++DoneGoalCount;
  if (settingPanel_ && settingPanel_->getMenu()) settingPanel_->getMenu()->setEnabled(true);
}

// --- completion and exits -----------------------------------------------------------------------

void Phase3_JCB::CheckIsDone(float) {
  if (DoneGoalCount != 2) return;
  scheduleDriveOff(CurrentTruck);
  DoneGoalCount = 100;
  scheduleOnce(schedule_selector(Phase3_JCB::IsLevelCompletedFinally), 0.5f);
}

void Phase3_JCB::IsLevelCompletedFinally(float) {
  if (JCBTypeCounter != kDigCount) return;
  // Any value above the dig count blocks digTap, and this one also keeps late dust timers and the
  // hand from acting during the finale.
  JCBTypeCounter = 100;
  stopAllActions();
  for (ParticleSystem* ps : FallingStones)
    if (ps) ps->stopSystem();
  if (Dust) Dust->stopSystem();
  audio().playEffect("phase_8_particle.mp3");
  if (ParticleSystem* burst = ParticleSystem::create("PhaseCompleteParticle.plist")) {
    DesignSpace::setScreenScale(burst);
    burst->setPosition(design(512, 384));
    addChild(burst, 100);
  }
  audio().playBackgroundMusic(kPraise, false);
  scheduleOnce(schedule_selector(Phase3_JCB::RedirectToLevelScreen), 2.0f);
  unschedule(schedule_selector(Phase3_JCB::IsLevelCompletedFinally));
}

// Touches are switched off before the change of scene, so none is handled here while it is under
// way.
void Phase3_JCB::RedirectToLevelScreen(float) {
  audio().stopAllEffects();
  setTouchEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

void Phase3_JCB::onBackKey() { leaveForMap(); }

void Phase3_JCB::leaveForMap() {
  audio().stopAllEffects();
  // With the key disabled, a second press cannot ask for another scene change.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

// Ignores the button while the popup is open and after the first accepted press, so one press
// gives one new scene. The click is played after the effects are stopped, or it would be cut off
// with them.
void Phase3_JCB::ButtonActions(Ref* item) {
  if (IsZoomViewOpen == 1) return;
  auto* node = dynamic_cast<Node*>(item);
  if (!node || node->getTag() != kReplayTag || IsReplayPressed != 0) return;
  audio().stopAllEffects();
  stopAllActions();
  audio().playEffect(kClick);
  Director::getInstance()->replaceScene(Phase3_JCB::scene());
  IsReplayPressed = 1;
}

// Called through the panel's config when the child leaves by the map item. It stops the four loops
// by their stored ids and leaves other effects playing.
void Phase3_JCB::stopOwnLoops() {
  audio().stopEffect(ExcavatorIdleSoundId);
  audio().stopEffect(PipeSoundId);
  audio().stopEffect(IdleSoundId);
  audio().stopEffect(ReverseSoundId);
  IsPipeSoundOn = 0;
}
