/*
 * Runs a road-sweeping scene in which brushes on a truck fade out dirt patches until none is left.
 * init builds the nodes and starts two kinds of driver: a per-frame cleaning check and one-shot
 * timers that begin the truck's patrol and let touches in. Touches interrupt the patrol and steer
 * the truck; a release brings the patrol back. Cleaning depends solely on where the brushes are,
 * so patrol and finger both clean. When the last patch reaches zero opacity, the cleaning check
 * ends the round, stops the drivers and schedules the scene change.
 */
#include "Phase6_roadClean.h"

#include <algorithm>
#include <cmath>

#include "CCSoundAction.h"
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
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Nearly everything shares this z, so siblings are drawn in the order init adds them: background,
// dirt, truck, tree, hand. Moving an addChild call changes what covers what.
constexpr int kZ = 2;
constexpr int kCompleteZ = 3;
constexpr int kReplayZ = 10;
constexpr float kSpin = 360.0f;  // degrees a second

// Hand, dust and patch burst wait here while unused. They are moved rather than hidden, so
// setPosition alone brings them into play.
Vec2 parked() { return {Phase6_roadClean::kParkX, Phase6_roadClean::kParkY}; }

// Raw points in the truck's own space.
constexpr Vec2 kPipe1{47.738098f, 45.059509f};
constexpr Vec2 kPipe2{49.683655f, 104.965790f};
constexpr Vec2 kBrush1{3.801453f, 109.991760f};
constexpr Vec2 kBrush2{3.801453f, 32.089294f};

// Design coordinates, unlike the raw points above; they go through DesignSpace::point before use.
constexpr Vec2 kPatrolStart{250, 470};

// Design points of patches 1..29 (six decimals, mapped in double precision).
struct DesignPoint {
  double x, y;
};
// Entry i belongs to patch i + 1, and an odd or even number also decides the patch's size in init.
// Raising kPatchCount without adding entries would still compile and put the extra patches at 0,
// 0.
constexpr std::array<DesignPoint, Phase6_roadClean::kPatchCount> kPatchPoints = {{
    {195.526276, 425.82901},  {82.685242, 544.668762},  {989.142517, 523.673218}, {348.250793, 258.107666},
    {553.018372, 284.129181}, {274.320465, 523.673218}, {494.976562, 500.732117}, {172.50412, 316.06839},
    {124.676376, 254.135529}, {755.516174, 536.643433}, {723.739075, 390.890442}, {423.1539, 389.917664},
    {940.34198, 311.042419},  {744.653564, 274.077271}, {891.379333, 418.857513}, {691.637756, 478.763763},
    {547.019653, 387.891083}, {315.338837, 330.011414}, {45.720078, 376.947449},  {272.374908, 237.193161},
    {455.093109, 242.138062}, {710.76886, 235.166565},  {860.412903, 257.134888}, {624.841064, 573.608643},
    {19.779608, 388.944916},  {978.279907, 610.492737}, {30.41925, 419.361633},   {978.279907, 276.103851},
    {833.499695, 499.678284},
}};

constexpr std::array<const char*, 4> kPraiseLines = {
    "GOOD JOB .mp3", "FANTASTIC .mp3", "LOVELY .mp3", "YOU DID YOUR JOB WELL .mp3"};

// The point where patch `number` stands in this window.
Vec2 patchPoint(int number) {
  // Numbers start at 1, so 0 or anything above kPatchCount would index outside the table.
  const DesignPoint& p = kPatchPoints[static_cast<std::size_t>(number - 1)];
  return {static_cast<float>(p.x * static_cast<double>(DesignSpace::POSX())),
          static_cast<float>(p.y * static_cast<double>(DesignSpace::POSY()))};
}

// The rotation that turns the truck (facing left at 0) from `from` towards `to`.
float facing(const Vec2& from, const Vec2& to) {
  // atan2 gives -180 to 180 degrees counterclockwise from the right, while node rotation runs
  // clockwise and the picture faces left. A target straight left has theta 180 and gives 0, one
  // straight up gives 90, one to the right gives 180, and one straight down has theta -90 and
  // gives 270.
  const float theta = std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265358979f;
  return 180.0f - theta;
}

}  // namespace

Scene* Phase6_roadClean::scene() {
  return Scene::createWithLayer(Phase6_roadClean::create());
}

Phase6_roadClean::~Phase6_roadClean() = default;

bool Phase6_roadClean::init() {
  if (!Layer::init()) return false;

  const float fy = DesignSpace::POSY();

  // 1. Reports and keys.
  setTouchEnabled(false);
  GoogleAnalytics::sendScreen("brindlewerks_Phase6_roadClean");
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  setBackKeyEnabled(true);
  // The round's flags start cleared: road_done keeps a release from restarting the patrol after
  // the finish, and praise_gate holds back further praise while one is pending.
  Level_No = 6;
  road_done = false;
  praise_gate = false;

  // 2. Background; the tall-phone picture is a 568 x 320 frame stretched over the window.
  if (isIphone5) {
    background_ = Sprite::create("Phase6_background_iphone5.png");
    const Vec2 k = DesignSpace::tallPhoneFrameScale();
    background_->setScale(k.x, k.y);
  } else {
    background_ = Sprite::create("Phase6_background_ipad.png");
    DesignSpace::setScreenScale(background_);
  }
  background_->setPosition(DesignSpace::point(512, 384));
  addChild(background_, kZ);

  // 3. Dirt patches.
  for (int n = 1; n <= kPatchCount; ++n) {
    Sprite* p = Sprite::create("Phase6_drt.png");
    // Odd patches are drawn at 0.5 and even ones at 0.3, so patch 1 is large and patch 2 small.
    // The size also sets the box the brushes have to hit.
    const float k = (n % 2 == 1) ? 0.5f : 0.3f;
    DesignSpace::setScreenScale(p, k, k);
    p->setPosition(patchPoint(n));
    p->setOpacity(255);
    p->setTag(n);
    addChild(p, kZ);
    dirt_patch[static_cast<std::size_t>(n - 1)] = p;
    // The counter is the dirt left, as an int beside the sprite's 8-bit opacity. Both start at 255
    // and go down together in updatedopacity.
    dirtCounter_[static_cast<std::size_t>(n - 1)] = 255;
  }

  // 4. The truck with its pipes and brushes.
  truck_ = Sprite::create("Phase6_cleaner-Truck.png");
  DesignSpace::setScreenScale(truck_, 0.8f, 0.8f);
  // Has to follow setScreenScale, since it replaces just the y scale that call has set.
  if (isIphone5) truck_->setScaleY(1.05f * fy);
  truck_->setPosition(DesignSpace::point(800, 470));
  addChild(truck_, kZ);
  const Vec2 pipeAt[2] = {kPipe1, kPipe2};
  for (std::size_t k = 0; k < 2; ++k) {
    Sprite* pipe = Sprite::create("Phase6_cleaner_pipe.png");
    pipe->setScale(1);
    pipe->setPosition(pipeAt[k]);
    if (k == 1) pipe->setRotation(20);
    // Negative z puts the pipes behind the truck body, and the brushes at -2 behind the pipes. As
    // children they follow the truck's moves and turns.
    truck_->addChild(pipe, -1);
    pipe_[k] = pipe;
  }
  const Vec2 brushAt[2] = {kBrush1, kBrush2};
  for (std::size_t k = 0; k < 2; ++k) {
    Sprite* brush = Sprite::create("Phase6_cleaner_brush.png");
    brush->setScale(1);
    brush->setPosition(brushAt[k]);
    truck_->addChild(brush, -2);
    // The spin is an action of the brush itself, so the many truck_->stopAllActions() calls in the
    // touch handlers leave it turning.
    brush->runAction(RepeatForever::create(RotateBy::create(1.0f, kSpin)));
    brush_[k] = brush;
  }

  // 5. Dust, one inside each pipe, parked until a brush touches dirt.
  for (std::size_t k = 0; k < 2; ++k) {
    ParticleSystem* dust = ParticleSystem::create("dust_particles_big.plist");
    // Without its particle file a cloud is left out and the scene still works; updatedopacity and
    // completeRoad test each pointer before using it.
    if (!dust) continue;
    dust->setScale(1);
    dust->setVisible(true);
    dust->setPosition(parked());
    pipe_[k]->addChild(dust, -1);
    dust_[k] = dust;
  }

  // 6. Tree, over the truck.
  tree_ = Sprite::create("Phase6_tree.png");
  DesignSpace::setScreenScale(tree_);
  tree_->setPosition(DesignSpace::point(637.811279f, 111.381889f));
  addChild(tree_, kZ);

  // 7. Hint hand, parked.
  hand_ = Sprite::create("Quorvel-Hand.png");
  DesignSpace::setScreenScale(hand_, 0.7f, 0.7f);
  hand_->setPosition(parked());
  addChild(hand_, kZ);

  // 8. Patch burst, parked.
  patchBurst_ = ParticleSystem::create("ToolCompleteParticle.plist");
  if (patchBurst_) {
    DesignSpace::setScreenScale(patchBurst_);
    patchBurst_->setPosition(parked());
    addChild(patchBurst_, kZ);
  }

  // 9. Replay.
  replayItem_ = MenuItemImage::create("phase6_repla_btn.png", "phase6_repla_btn.png",
                                      [this](Ref* sender) { menu_Action(sender); });
  replayItem_->setTag(kReplayTag);
  replayItem_->setScale(DesignSpace::uniformScale());
  replayMenu_ = Menu::create(replayItem_);
  replayMenu_->setPosition(DesignSpace::point(70, 700));
  addChild(replayMenu_, kReplayZ);

  // 10. Timers.
  scheduleOnce(schedule_selector(Phase6_roadClean::SimpleTruckMoved), kTouchDelay);
  schedule(schedule_selector(Phase6_roadClean::updatedopacity));

  // 11. Sounds: a new road scene silences whatever the last one left playing.
  AudioEngine& audio = AudioEngine::getInstance();
  // Must come before the sweeper loop starts, or it would silence that too. The loop's id is kept
  // because replay and the finish stop this one sound by id.
  audio.stopAllEffects();
  sweeper_loop_id = audio.playEffect(kSweeperLoop, true);
  runAction(CCSoundAction::create(kIntroVoice, 1.5f));
  // The voices run as actions of the layer, which is what lets menu_Action cancel the ones still
  // waiting with a single stopAllActions.
  runAction(Sequence::create({DelayTime::create(2.0f), CCSoundAction::create(kTapVoice, 4.0f)}));

  // 12. Touch later; the panel now.
  scheduleOnce(schedule_selector(Phase6_roadClean::touch_enable), kTouchDelay);
  SettingPanelConfig config;
  // The replay menu has to be built before this point, because the panel is handed the node.
  config.replayNode = replayMenu_;
  config.replayFollowsPanel = true;
  create_SettingPanel(this, config);
  return true;
}

void Phase6_roadClean::touch_enable(float) {
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();
  hand_->setPosition(DesignSpace::point(125.649147f, 553.585815f));
  // The pulse, 1.6 seconds a cycle, is never stopped. It goes on while the hand is parked, so
  // hand_indication_check needs only to move the hand.
  hand_->runAction(RepeatForever::create(Sequence::create({
      ScaleTo::create(0.8f, 0.5f * fx, 0.5f * fy),
      ScaleTo::create(0.8f, 0.7f * fx, 0.7f * fy),
  })));
  replayItem_->setTag(kReplayTag);
  setTouchEnabled(true);
}

// --- steering ---------------------------------------------------------------------------------------

Vec2 Phase6_roadClean::touchLocation(const Touch* touch, bool previous) const {
  // Converts into the layer's space, the space of the truck's position, so that facing and MoveTo
  // can use the result directly.
  return convertToNodeSpace(previous ? touch->getPreviousLocation() : touch->getLocation());
}

void Phase6_roadClean::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches.front(), false);
  log("button====POSX*%f,POSY*%f", touchPoint_.x, touchPoint_.y);

  // Cancels a hint still pending from the last release, so the hand does not appear while the
  // child is steering.
  unschedule(schedule_selector(Phase6_roadClean::hand_indication_check));
  truck_->stopAllActions();
  unschedule(schedule_selector(Phase6_roadClean::SimpleTruckMoved));
  aimPoint_ = touchPoint_;
  hand_->setPosition(parked());
  // Turn and move are separate actions that overlap: the turn takes 1 second and the move starts
  // after 0.5, so the truck sets off while still turning. The move lasts 5 seconds whatever the
  // distance, so a farther touch means a faster truck.
  truck_->runAction(RotateTo::create(1.0f, facing(truck_->getPosition(), aimPoint_)));
  truck_->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(5.0f, touchPoint_)}));
}

void Phase6_roadClean::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  const Touch* touch = touches.front();
  touchPoint_ = touchLocation(touch, false);
  log("button====POSX*%f,POSY*%f", touchPoint_.x, touchPoint_.y);

  // Each move event drops the previous MoveTo and starts a new one from where the truck is now.
  // The patrol timer and bounds check go too, as either would take the truck away from the finger.
  truck_->stopAllActions();
  unschedule(schedule_selector(Phase6_roadClean::SimpleTruckMoved));
  unschedule(schedule_selector(Phase6_roadClean::upadtedtruckposition));
  HideSettingPanel();

  // The gate closes before the timers are set, so the stream of move events in one drag yields one
  // praise line. clean_sound_value reopens it after kPraiseGate seconds.
  if (!praise_gate && !road_done) {
    praise_gate = true;
    scheduleOnce(schedule_selector(Phase6_roadClean::random_appreciation_sound), 0.1f);
    scheduleOnce(schedule_selector(Phase6_roadClean::clean_sound_value), kPraiseGate);
  }

  // The truck faces where the finger was, and closes on where it is.
  aimPoint_ = touchLocation(touch, true);
  truck_->setRotation(facing(truck_->getPosition(), aimPoint_));
  truck_->runAction(MoveTo::create(5.0f, touchPoint_));
  // Must come after the MoveTo above, which it replaces when the finger is outside the driving
  // area.
  clampTruck(touchPoint_);
}

// Keeps the truck's goal inside the driving area. A finger past the left or right edge has its y
// clamped as well, so one beyond both left and top sends the truck to the top left corner. The y
// tests are reached only when x is already in range. The rotation was set directly, not by an
// action, so it survives the stop.
void Phase6_roadClean::clampTruck(const Vec2& finger) {
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();
  const float left = kClampLeft * fx, right = kClampRight * fx;
  const float bottom = kClampBottom * fy, top = kClampTop * fy;
  const float x = finger.x, y = finger.y;
  const float heldY = std::clamp(y, bottom, top);
  Vec2 target;
  if (x < left) target = Vec2(left, heldY);
  else if (x > right) target = Vec2(right, heldY);
  else if (y < bottom) target = Vec2(x, bottom);
  else if (y > top) target = Vec2(x, top);
  else return;  // inside: the move to the finger stands
  truck_->stopAllActions();
  truck_->runAction(MoveTo::create(3.0f, target));
}

void Phase6_roadClean::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches.front(), false);
  ShowSettingPanel();
  // After the finish the truck must stay put, so neither the bounds check nor the patrol is
  // started again.
  if (!road_done) {
    truck_->stopAllActions();
    schedule(schedule_selector(Phase6_roadClean::upadtedtruckposition));
    scheduleOnce(schedule_selector(Phase6_roadClean::SimpleTruckMoved), 0.1f);
  }
  scheduleOnce(schedule_selector(Phase6_roadClean::hand_indication_check), 5.0f);
}

void Phase6_roadClean::SimpleTruckMoved(float) {
  aimPoint_ = DesignSpace::point(kPatrolStart);
  truck_->runAction(RotateTo::create(1.0f, facing(truck_->getPosition(), aimPoint_)));
  // One lap takes 24.5 seconds: left along the top to 250, 470, down to 250, 350, right to 870,
  // 350 and up to 870, 450. The angles match facing's convention, with 0 left, -180 right, and
  // -100 and -260 close to down and up. The loop never ends by itself; it runs until the truck's
  // actions are stopped.
  truck_->runAction(RepeatForever::create(Sequence::create({
      DelayTime::create(0.5f),
      MoveTo::create(6.0f, DesignSpace::point(kPatrolStart)),
      RotateTo::create(2.0f, -100),
      MoveTo::create(2.0f, DesignSpace::point(250, 350)),
      RotateTo::create(2.0f, -180),
      MoveTo::create(6.0f, DesignSpace::point(870, 350)),
      RotateTo::create(2.0f, -260),
      MoveTo::create(2.0f, DesignSpace::point(870, 450)),
      RotateTo::create(2.0f, 0),
  })));
}

void Phase6_roadClean::upadtedtruckposition(float) {
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();
  const Vec2 p = truck_->getPosition();
  if (p.x < kBoundLeft * fx || p.x > kBoundRight * fx || p.y < kBoundBottom * fy || p.y > kBoundTop * fy) {
    truck_->stopAllActions();
    truck_->runAction(RotateTo::create(3.0f, truck_->getRotation() + 180));
    // The turn does not move the truck, so it is still out of bounds on the next frame. Left
    // scheduled, this check would restart the turn every frame; onTouchesEnded sets it going
    // again.
    unschedule(schedule_selector(Phase6_roadClean::upadtedtruckposition));
  }
}

// --- exits ------------------------------------------------------------------------------------------

void Phase6_roadClean::onBackKey() {
  AudioEngine::getInstance().stopAllEffects();
  // A second press during the scene change must not replace the scene again.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

void Phase6_roadClean::menu_Action(Ref* item) {
  auto* node = dynamic_cast<Node*>(item);
  if (!node) return;
  const int tag = node->getTag();
  log("%d", tag);
  if (tag != kReplayTag) return;
  // The changed tag makes a further tap return at the test above, so one press schedules one
  // restart.
  node->setTag(kReplayUsedTag);
  // Voices not yet started never start; one already speaking plays to its end.
  stopAllActions();
  AudioEngine& audio = AudioEngine::getInstance();
  audio.stopEffect(sweeper_loop_id);
  audio.playEffect(kReplayClick);
  // The second's delay lets the click be heard before the new scene's init stops all effects.
  scheduleOnce(schedule_selector(Phase6_roadClean::navigate_phase6), 1.0f);
}

void Phase6_roadClean::navigate_phase6(float) { Director::getInstance()->replaceScene(Phase6_roadClean::scene()); }

void Phase6_roadClean::Level_Screen(float) { Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene()); }

// --- cleaning ---------------------------------------------------------------------------------------

Vec2 Phase6_roadClean::currentContactPoint(int k) const {
  // Takes half the brush's offset in truck space, then applies the truck's position, turn and
  // scale. Brush 1 at about 3.8, 110.0 is thus tested at 1.9, 55.0. The result is in world space
  // but is compared with boxes in the layer's space, so the layer has to stay unscaled at the
  // origin.
  return truck_->convertToWorldSpace(brush(k)->getPosition() * 0.5f);
}

void Phase6_roadClean::updatedopacity(float) {
  for (int n = 1; n <= kPatchCount; ++n) {
    contact_[0] = currentContactPoint(1);
    contact_[1] = currentContactPoint(2);
    Sprite* p = patch(n);
    const Rect box = p->getBoundingBox();
    // Either brush is enough. The box is the sprite's whole upright rectangle, and one contact
    // starts both dust clouds.
    if (!box.containsPoint(contact_[0]) && !box.containsPoint(contact_[1])) continue;

    for (std::size_t k = 0; k < 2; ++k) {
      if (!dust_[k]) continue;
      dust_[k]->setPosition(brush_[k]->getPosition() * 0.5f);
      // Keep the cloud that is already out: a clearing reset every frame would leave a flicker.
      dust_[k]->restartSystem();
    }

    int& counter = dirtCounter_[static_cast<std::size_t>(n - 1)];
    if (counter > 0) {
      // A patch loses one step per frame of contact, however many brushes touch it. The test below
      // looks for exactly 0, so kDirtStep has to divide 255: a step of 5 would need 51 frames,
      // while a step of 2 would pass from 1 to -1 and never finish.
      counter -= kDirtStep;
      p->setOpacity(static_cast<uint8_t>(counter));
    }
    // The visibility test makes the burst play once per patch, although the counter stays at 0
    // afterwards.
    if (counter == 0 && p->isVisible()) {
      if (patchBurst_) {
        patchBurst_->setPosition(p->getPosition());
        patchBurst_->resetSystem();
      }
      p->setOpacity(0);
      p->setVisible(false);
    }
  }

  bool allClean = true;
  for (Sprite* p : dirt_patch) {
    log("img_durt =%d", static_cast<int>(p->getOpacity()));
    if (p->getOpacity() != 0) allClean = false;
  }
  // Runs in the same frame that clears the last patch, and only once, because completeRoad
  // unschedules this check.
  if (allClean) completeRoad();
}

void Phase6_roadClean::completeRoad() {
  AudioEngine::getInstance().stopEffect(sweeper_loop_id);
  for (ParticleSystem* d : dust_)
    if (d) d->setPosition(parked());
  road_done = true;
  truck_->stopAllActions();

  unschedule(schedule_selector(Phase6_roadClean::updatedopacity));
  unschedule(schedule_selector(Phase6_roadClean::upadtedtruckposition));
  // A patrol start may still be pending from a release 0.1 seconds ago; left in place, it would
  // drive the stopped truck off again.
  unschedule(schedule_selector(Phase6_roadClean::SimpleTruckMoved));

  completeBurst_ = ParticleSystem::create("PhaseCompleteParticle.plist");
  if (completeBurst_) {
    DesignSpace::setScreenScale(completeBurst_);
    completeBurst_->setPosition(DesignSpace::point(512, 384));
    addChild(completeBurst_, kCompleteZ);
  }

  // Both run on into the map: the scene change discards the actions without stopping their sounds.
  runAction(CCSoundAction::create(kFinaleBurst, 3.0f));
  runAction(CCSoundAction::create(kFinaleVoice, 3.0f));

  setTouchEnabled(false);
  scheduleOnce(schedule_selector(Phase6_roadClean::Level_Screen), 2.0f);
}

// --- hint and praise --------------------------------------------------------------------------------

void Phase6_roadClean::hand_indication_check(float) {
  for (Sprite* p : dirt_patch) {
    // There is no break, so the hand ends on the highest-numbered dirty patch: with 3 and 17 left,
    // it points at 17. Patches at opacity 2 or less are passed over, and if none qualifies the
    // hand stays where it is.
    if (p->getOpacity() > 2) {
      hand_->setVisible(true);
      hand_->setPosition(p->getPosition());
    }
  }
}

void Phase6_roadClean::random_appreciation_sound(float) {
  // The mask keeps the two lowest bits and so depends on there being four lines. A random 6 gives
  // 2, n becomes 3, and index 2 plays "LOVELY .mp3".
  const uint32_t n = (engine::arc4random() & 3u) + 1;
  runAction(CCSoundAction::create(kPraiseLines[n - 1], 2.0f));
}

void Phase6_roadClean::clean_sound_value(float) { praise_gate = false; }
