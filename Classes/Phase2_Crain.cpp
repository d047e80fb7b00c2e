/*
 * Runs a building scene in two parts: five blocks are craned from a truck onto a wall, then five
 * finger strokes finish the roof. A tap on the crane starts a timed swing whose callbacks move
 * rope, hook and block; swings alternate between fetching and laying, as IsCarryingBlock tells.
 * PlacedBlockCount picks the next block and its table rows, and reaching five opens the strokes,
 * which RoofStage counts. The busy flags work as latches: set when something starts, cleared by a
 * scheduled callback. Touch stays off until the second voice line, and the last stroke leads back
 * to the map.
 */
#include "Phase2_Crain.h"

#include <algorithm>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "HintAnimation.h"
#include "ParticleSetup.h"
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
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

// Burst layer of the scene built last. init sets it and the destructor clears it, so it can be
// null and is tested before use.
ParticleSetup* par = nullptr;

namespace {

// Drawn for the four rope frames and, scaled and turned, as the corridor that roof strokes have to
// stay in.
constexpr const char* kRope = "Phase2_hook_rope.png";
constexpr const char* kHidden = "Phase2_hidden copy.png";
// Design-space points, to be converted through DesignSpace before use. The hook and the first hint
// ring share kHookHome; kHookTruck is where the hook stops over the truck.
const Vec2 kHookHome{698.609253f, 624.516785f};
const Vec2 kHookTruck{260.377441f, 305.043701f};

// One column of the wall: a brick of the lower row and the piece above it. Both take the same
// rotation, but lowerScaleX stretches the lower brick alone.
struct RowEntry {
  Vec2 lower;
  float lowerScaleX;
  Vec2 piece;
  float rotation;
};

const std::array<RowEntry, Phase2_Crain::kRowCount>& rowTable() {
  static const std::array<RowEntry, Phase2_Crain::kRowCount> rows = {{
      {{427.044952f, 579.607361f}, 0.85f, {436.124115f, 611.54657f}, 6.5f},
      {{458.984161f, 553.585815f}, 0.9f, {461.091827f, 587.551636f}, 6.5f},
      {{498.057007f, 528.699158f}, 0.93f, {501.948059f, 563.637756f}, 6.5f},
      {{536.967712f, 503.731476f}, 0.95f, {536.967712f, 538.670044f}, 3},
      {{580.904358f, 469.765686f}, 1, {576.851196f, 504.704254f}, 3},
      {{628.732117f, 433.85434f}, 1.05f, {620.813782f, 470.738434f}, 3},
      {{669.750488f, 399.88855f}, 1, {662.778992f, 438.799225f}, 2.5f},
  }};
  return rows;
}

// Where each block hangs from on the truck: these are top middles, because init gives the blocks
// the anchor (0.5, 1). The order is the order of loading, index 0 first.
const std::array<Vec2, Phase2_Crain::kBlocks>& truckBlockPoints() {
  static const std::array<Vec2, Phase2_Crain::kBlocks> points = {{
      {284.372375f, 284.129181f},
      {272.374908f, 279.227997f},
      {261.51236f, 273.229263f},
      {249.514877f, 268.284363f},
      {236.544647f, 262.285629f},
  }};
  return points;
}

struct RopeEntry {
  Vec2 point;
  float scaleY;
};

// Entry i is rope frame i + 1. The rope sprite is stretched by scaleY to reach the hook, so a
// change here has to match the same frame in swingHookPoints.
const std::array<RopeEntry, Phase2_Crain::kRopeFrames>& ropeTable() {
  static const std::array<RopeEntry, Phase2_Crain::kRopeFrames> ropes = {{
      {{431.098175f, 627.516174f}, 3},
      {{359.275482f, 574.58136f}, 5},
      {{316.311584f, 516.701721f}, 9},
      {{259.404694f, 508.676392f}, 12},
  }};
  return ropes;
}

// Forever: scale to 1.005 of the per-axis scale and back, 0.2 s each way.
void pulse(Node* node) {
  // ScaleTo sets an absolute scale, so this suits nodes that carry the plain screen scale; a node
  // with a factor of its own would lose it on the first beat.
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY();
  node->runAction(RepeatForever::create(Sequence::create({
      ScaleTo::create(0.2f, 1.005f * fx, 1.005f * fy),
      ScaleTo::create(0.2f, fx, fy),
  })));
}

// Tree 0 and its shadow lean left first, tree 1 and its shadow right first.
void rockTree(Node* node, bool leftFirst) {
  node->runAction(RepeatForever::create(leftFirst ? Sequence::create({RotateTo::create(2.5f, -5), RotateTo::create(3.0f, 5)})
                                                  : Sequence::create({RotateTo::create(3.0f, 5), RotateTo::create(2.5f, -5)})));
}

// The position is in design units. The sprite comes back without a parent, so the caller picks the
// z-order when adding it.
Sprite* screenSprite(const char* file, float x, float y) {
  Sprite* s = Sprite::create(file);
  DesignSpace::setScreenScale(s);
  s->setPosition(DesignSpace::point(x, y));
  return s;
}

}  // namespace

// --- tables -----------------------------------------------------------------------------------------

const std::array<Vec2, Phase2_Crain::kRoofTargets>& Phase2_Crain::roofTargetPoints() {
  // The order runs down the roof slope and matters: stage s uses entries 2s + 2 to 2s + 4. Stage 0
  // takes 2, 3, 4 and stage 4 takes 10, 11, 12, so the last target of one stage is the first of
  // the next.
  static const std::array<Vec2, kRoofTargets> points = {{
      {411.156433f, 680.369873f}, {431.098175f, 667.399597f}, {457.038635f, 652.483826f},
      {474.062073f, 642.431946f}, {499.029755f, 628.488892f}, {520.917053f, 615.518677f},
      {542.966431f, 603.52124f},  {563.88092f, 591.523743f},  {585.768188f, 577.58075f},
      {607.817627f, 566.637085f}, {628.732117f, 554.639648f}, {646.728333f, 544.668762f},
      {666.670044f, 530.644714f},
  }};
  return points;
}

// Row k - 1 belongs to the k-th block laid. The last point of each row repeats the position of
// wall piece k + 1, the one roofSetUp reveals: row 0 ends at (501.948059, 563.637756), which is
// piece 2. Move a piece in rowTable and this copy has to move too.
const std::array<Phase2_Crain::DropRow, Phase2_Crain::kBlocks>& Phase2_Crain::dropTable() {
  static const std::array<DropRow, kBlocks> rows = {{
      {{500.002533f, 640.486389f}, {501.948059f, 650.457275f}, {475.948059f, 593.637756f}, 0.1f, {501.948059f, 563.637756f}},
      {{558.85498f, 638.459778f}, {558.85498f, 645.431274f}, {501.948059f, 563.637756f}, 0, {536.967712f, 538.670044f}},
      {{614.789124f, 627.516174f}, {613.816345f, 635.460388f}, {536.967712f, 538.670044f}, 0, {576.851196f, 504.704254f}},
      {{657.752991f, 627.516174f}, {657.752991f, 632.46106f}, {576.851196f, 504.704254f}, 0, {620.813782f, 470.738434f}},
      {{0, 0}, {689.6922f, 628.488892f}, {620.813782f, 470.738434f}, 0, {662.778992f, 438.799225f}},
  }};
  return rows;
}

// A row is applied when its stage is finished, so the picture shows the result and the hint points
// lead the hand along the next stroke. The hint for stage 0 therefore comes from roofSetUp, and
// the points of the last row are not read.
const std::array<Phase2_Crain::RoofRow, Phase2_Crain::kRoofStages>& Phase2_Crain::roofTable() {
  static const std::array<RoofRow, kRoofStages> rows = {{
      {"Phase2_up2.png", {501.948059f, 633.514893f}, {544.911987f, 607.493347f}},
      {"Phase2_up3.png", {544.911987f, 607.493347f}, {586.903076f, 580.580139f}},
      {"Phase2_up4.png", {588.848633f, 578.553528f}, {631.812561f, 555.612427f}},
      {"Phase2_up5.png", {631.812561f, 555.612427f}, {664.724487f, 525.699829f}},
      {"Phase2_up6.png", {0, 0}, {0, 0}},
  }};
  return rows;
}

const std::array<const char*, 6>& Phase2_Crain::appreciationLines() {
  static const std::array<const char*, 6> lines = {
      "Phase2_aw you going good.mp3", "Phase2_good job.mp3",  "Phase2_that's correct.mp3",
      "Phase2_that's done.mp3",       "Phase2_that's nice.mp3", "Phase2_weldone.mp3",
  };
  return lines;
}

// Hook position for rope frames 1 to 4, at index frame - 1.
const std::array<Vec2, 4>& Phase2_Crain::swingHookPoints() {
  static const std::array<Vec2, 4> points = {{
      {432.070923f, 561.611145f},
      {360.24826f, 475.764404f},
      {316.311584f, 362.92337f},
      kHookTruck,
  }};
  return points;
}

// Copied out of rowTable on the first call, so the two cannot drift apart.
const std::array<Vec2, Phase2_Crain::kRowCount>& Phase2_Crain::wallPiecePoints() {
  static const std::array<Vec2, kRowCount> points = [] {
    std::array<Vec2, kRowCount> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = rowTable()[i].piece;
    return p;
  }();
  return points;
}

// --- creation ---------------------------------------------------------------------------------------

Scene* Phase2_Crain::scene() {
  return Scene::createWithLayer(Phase2_Crain::create());
}

// The comparison matters on replay: the new scene is built, and has already set par to its own
// burst layer, before the old layer is destroyed. Clearing par without the test would take away
// the new scene's bursts.
Phase2_Crain::~Phase2_Crain() {
  // The burst layer goes with this layer; leave no pointer to it behind.
  if (par == particleLayer_) par = nullptr;
  // Balances the retain calls in startSwing. Both stay null if the crane was never used.
  if (cabinAnimate_) cabinAnimate_->release();
  if (cabinAnimation_) cabinAnimation_->release();
}

bool Phase2_Crain::init() {
  if (!Layer::init()) return false;
  Level_No = kLevel;
  GoogleAnalytics::sendScreen("brindlewerks_Phase2_Crain");

  const float u = DesignSpace::uniformScale();
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();

  // 1-2. Java side, back key, the panel (it sets its own layout word: column).
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  setBackKeyEnabled(true);
  demoClass::KELPromotion_HideMoreButton();
  create_SettingPanel(this);

  // 3. The roof's hand, parked until the first roof hint.
  hand_ = Sprite::create("Indication_Hand.png");
  hand_->setScale(u);
  hand_->setPosition(kHandParkX, kHandParkY);
  addChild(hand_, 10000);

  // 4. Replay; it hides and shows with the panel menu.
  replay_ = Sprite::create("repla.png");
  replay_->setScale(u);
  replay_->setPosition(DesignSpace::point(70, 700));
  addChild(replay_, 100);
  if (settingPanel_) settingPanel_->setReplayNode(replay_, true);

  // 5-7. Hint and burst layers; the ring waits at the hook.
  hintLayer_ = HintAnimation::create();
  if (hintLayer_) addChild(hintLayer_, 99);
  particleLayer_ = ParticleSetup::create();
  if (particleLayer_) addChild(particleLayer_, 99);
  par = particleLayer_;
  if (hintLayer_) hintLayer_->RoundHint(DesignSpace::point(kHookHome), 0.2f);

  // 8. Background. The tall-phone picture is a 568 x 320 frame stretched over the window.
  if (isIphone5) {
    background_ = Sprite::create("Phase2_background_iphone.png");
    const Vec2 k = DesignSpace::tallPhoneFrameScale();
    background_->setScale(k.x, k.y);
    background_->setPosition(DesignSpace::point(512, 384));
  } else {
    background_ = screenSprite("Phase2_background_ipad.png", 512, 384);
  }
  addChild(background_);

  // 9-10. Intro voice; touch comes on with the second line.
  AudioEngine::getInstance().playEffect(kIntroVoice);
  // Until this fires the layer gets no touches, so taps during the intro do nothing.
  scheduleOnce(schedule_selector(Phase2_Crain::arrangeRoofVoice), kTouchDelay);

  // 11-13. Crane stand, taxi, house.
  stand_ = screenSprite("Phase2_cren_stend.png", 249.352753f, 506.730835f);
  addChild(stand_);
  taxi_ = screenSprite("taxi.png", 560.962646f, 538.670044f);
  // Anchored at the bottom middle, so the pulse stretches the taxi upwards while its wheels keep
  // their place.
  taxi_->setAnchorPoint(Vec2(0.5f, 0.0f));
  addChild(taxi_);
  pulse(taxi_);
  house_ = screenSprite("Phase2_hause.png", 571.825195f, 386.918304f);
  addChild(house_);

  // 14-15. Tree shadows, then the trees, rocking in pairs.
  shadows_[0] = screenSprite("sedow.png", 1006.165955f, 289.074097f);
  shadows_[1] = screenSprite("sedow.png", 784.537048f, 650.457275f);
  for (std::size_t i = 0; i < 2; ++i) {
    addChild(shadows_[i]);
    rockTree(shadows_[i], i == 0);
  }
  trees_[0] = screenSprite("tree.png", 988.331848f, 240.19252f);
  trees_[1] = screenSprite("tree.png", 777.565552f, 605.547791f);
  for (std::size_t i = 0; i < 2; ++i) {
    trees_[i]->setAnchorPoint(Vec2(0.5f, 0.0f));
    addChild(trees_[i]);
    rockTree(trees_[i], i == 0);
  }

  // 16. Decorations.
  static const Vec2 decorationPoints[4] = {
      {86.738441f, 326.039276f}, {90.629509f, 232.167191f}, {143.64534f, 130.350861f}, {239.462952f, 40.531982f}};
  for (std::size_t i = 0; i < decorations_.size(); ++i) {
    decorations_[i] = screenSprite("Phase2_1.png", decorationPoints[i].x, decorationPoints[i].y);
    addChild(decorations_[i]);
  }

  // 17-18. The lower row, then the course the child completes (pieces 0 and 1 from the start).
  for (std::size_t i = 0; i < lowerRow_.size(); ++i) {
    const RowEntry& row = rowTable()[i];
    Sprite* s = Sprite::create("Phase2_block1.png");
    s->setScale(row.lowerScaleX * fx, fy);
    s->setRotation(row.rotation);
    s->setPosition(DesignSpace::point(row.lower));
    addChild(s);
    lowerRow_[i] = s;
  }
  for (std::size_t i = 0; i < wallPieces_.size(); ++i) {
    const RowEntry& row = rowTable()[i];
    Sprite* s = screenSprite("Phase2_block3.png", row.piece.x, row.piece.y);
    s->setRotation(row.rotation);
    s->setVisible(false);
    addChild(s);
    wallPieces_[i] = s;
  }
  wallPieces_[0]->setVisible(true);
  wallPieces_[1]->setVisible(true);

  // 19. Roof.
  roof_ = screenSprite("Phase2_up1.png", 559.827759f, 520.673828f);
  roof_->setVisible(true);
  addChild(roof_);

  // 20-21. Rope frames (hidden) and the hook.
  for (std::size_t i = 0; i < ropes_.size(); ++i) {
    const RopeEntry& rope = ropeTable()[i];
    Sprite* s = Sprite::create(kRope);
    s->setScale(fx, rope.scaleY * fy);
    s->setPosition(DesignSpace::point(rope.point));
    s->setVisible(false);
    addChild(s);
    ropes_[i] = s;
  }
  hook_ = screenSprite("Phase2_hook.png", kHookHome.x, kHookHome.y);
  addChild(hook_);

  // 22-24. Cabin and the two hidden tap areas.
  cabin_ = screenSprite("Ph2_cren1.png", 453.958191f, 665.454102f);
  addChild(cabin_, 1);
  // These two are never drawn. Only their bounding boxes are used, and hiding a node does not
  // change its box: swingOut_ takes the tap that fetches a block, swingBack_ the one that brings
  // it to the wall.
  swingOut_ = screenSprite("Ph2_cren1.png", 453.958191f, 665.454102f);
  swingOut_->setVisible(false);
  addChild(swingOut_, 1);
  swingBack_ = screenSprite("Ph2_cren6.png", 271.240021f, 670.398987f);
  swingBack_->setVisible(false);
  addChild(swingBack_, 1);

  // 25. Wheel smoke.
  particle_ = ParticleSystem::create("Wheel_Smoke_Particle.plist");
  if (particle_) {
    DesignSpace::setScreenScale(particle_);
    particle_->setRotation(30);
    particle_->setPosition(DesignSpace::point(335.51741f, 125));
    addChild(particle_);
  }

  // 26-27. Truck and its load.
  truck_ = screenSprite("Phase2_truck.png", 237.51741f, 48.201401f);
  truck_->setAnchorPoint(Vec2(0.5f, 0.0f));
  addChild(truck_);
  pulse(truck_);
  for (std::size_t i = 0; i < truckBlocks_.size(); ++i) {
    Sprite* s = screenSprite("Phase2_block.png", truckBlockPoints()[i].x, truckBlockPoints()[i].y);
    // Anchored at the top middle, so a block set near the hook hangs below that point and rocks
    // around it like a load on a rope.
    s->setAnchorPoint(Vec2(0.5f, 1.0f));
    addChild(s);
    truckBlocks_[i] = s;
  }

  // 28. Camera tap area.
  cameraArea_ = Sprite::create("tree.png");
  cameraArea_->setScale(0.5f * fx, 0.7f * fy);
  cameraArea_->setPosition(DesignSpace::point(770.594055f, 184.258392f));
  cameraArea_->setVisible(false);
  addChild(cameraArea_);
  if (isIphone5) cameraArea_->setPosition(DesignSpace::point(690.80896f, 180.631134f));

  // 29-31. The roof-stroke sprites: a corridor behind the background, a brush and 13 targets at
  // opacity 2, so they are there for the box tests but hardly seen.
  RoofStrip = Sprite::create(kRope);
  RoofStrip->setScale(4 * fx, 10.2f * fy);
  RoofStrip->setPosition(DesignSpace::point(539.885986f, 605.547791f));
  RoofStrip->setRotation(120);
  addChild(RoofStrip, -10);
  RoofBrush = Sprite::create(kHidden);
  RoofBrush->setScale(DesignSpace::uniformScale(1.5f));
  RoofBrush->setPosition(DesignSpace::point(100, 100));
  RoofBrush->setColor(Color3B{255, 255, 0});
  RoofBrush->setOpacity(2);
  addChild(RoofBrush);
  for (std::size_t i = 0; i < RoofTarget.size(); ++i) {
    // Added in table order, because the stage arithmetic in tryStrokeStart and onTouchesMoved
    // relies on the index.
    Sprite* s = Sprite::create(kHidden);
    s->setScale(DesignSpace::uniformScale(1.5f));
    s->setColor(Color3B{255, 0, 0});
    s->setOpacity(2);
    s->setPosition(DesignSpace::point(roofTargetPoints()[i]));
    addChild(s);
    RoofTarget[i] = s;
  }
  return true;
}

void Phase2_Crain::arrangeRoofVoice(float) {
  // Touch goes on even though the line is still playing. The latch only holds back other voice
  // lines, which are dropped rather than queued.
  setTouchEnabled(true);
  IsVoiceBusy = 1;
  scheduleOnce(schedule_selector(Phase2_Crain::fun_soundOn), kVoiceLatch);
  AudioEngine::getInstance().playEffect(kRoofVoice);
}

// --- taps -------------------------------------------------------------------------------------------

Vec2 Phase2_Crain::touchLocation(const std::vector<Touch*>& touches) const {
  // With several fingers down the one with the lowest ID wins, whatever its place in the list. The
  // list must not be empty; the touch handlers check that first.
  const Touch* first = touches.front();
  for (const Touch* t : touches)
    if (t && first && t->getID() < first->getID()) first = t;
  return convertTouchToNodeSpace(first);
}

// The area changes with the swing direction, while the hook and the hint ring count for both, so a
// child can tap the ring itself.
bool Phase2_Crain::hitsCrane(const Vec2& p, Sprite* area) const {
  if (area->getBoundingBox().containsPoint(p) || hook_->getBoundingBox().containsPoint(p)) return true;
  return hintLayer_ && hintLayer_->getRing()->getBoundingBox().containsPoint(p);
}

void Phase2_Crain::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches);
  log("POSX*%f,POSY*%f", touchPoint_.x, touchPoint_.y);
  const Vec2 p = touchPoint_;

  // Strokes need five placed blocks and the crane needs fewer, so these cases cannot both claim a
  // touch. Taps on a busy crane fall through to the checks below.
  if (tryStrokeStart(p)) return;
  if (IsCarryingBlock == 0 && !IsCraneBusy && PlacedBlockCount <= 4 && hitsCrane(p, swingOut_)) {
    startSwing(true);
    return;
  }
  if (IsCarryingBlock == 1 && !IsCraneBusy && PlacedBlockCount <= 4 && hitsCrane(p, swingBack_)) {
    startSwing(false);
    return;
  }
  // Swallows the tap, so a camera area or replay button overlapping the taxi does not react.
  if (taxi_->getBoundingBox().containsPoint(p)) return;
  if (cameraArea_->getBoundingBox().containsPoint(p) && !IsCameraBusy) {
    cameraFlash();
    return;
  }
  if (replay_->getBoundingBox().containsPoint(p)) replayActivity();
}

void Phase2_Crain::startSwing(bool toTruck) {
  AudioEngine& audio = AudioEngine::getInstance();
  audio.playEffect(kClick);
  audio.playEffect(kWheel);
  if (hintLayer_) hintLayer_->HideRoundHint();
  // Blocks a second swing until CrainTouchBegun runs. CrainMov5 also reads this flag 0.3 s into
  // the return swing, so kCraneBusy has to be longer than that; otherwise the block would be
  // counted but not dropped.
  IsCraneBusy = 1;

  const std::vector<std::string> frames =
      toTruck ? std::vector<std::string>{"Ph2_cren2.png", "Ph2_cren3.png", "Ph2_cren4.png", "Ph2_cren5.png"}
              : std::vector<std::string>{"Ph2_cren4.png", "Ph2_cren3.png", "Ph2_cren2.png", "Ph2_cren1.png"};
  // Four pictures at 0.1 s each, in step with the four callbacks scheduled below at 0, 0.1, 0.2
  // and 0.3 s. Change one timing and the cabin and the hook part company.
  Animation* animation = Animation::create(frames, 0.1f);
  Animate* animate = animation ? Animate::create(animation) : nullptr;
  // The new pair is retained before the old one is released, and the members then own one
  // reference each, which the next swing or the destructor gives back.
  if (animation) animation->retain();
  if (animate) animate->retain();
  if (cabinAnimate_) cabinAnimate_->release();
  if (cabinAnimation_) cabinAnimation_->release();
  cabinAnimation_ = animation;
  cabinAnimate_ = animate;
  if (animate) cabin_->runAction(animate);

  scheduleOnce(schedule_selector(Phase2_Crain::CrainTouchBegun), kCraneBusy);
  // The way out runs frames 1, 2, 3 and ends with the pick-up in CrainMov4. The way back runs 3,
  // 2, 1 and ends with the drop in CrainMov5.
  if (toTruck) {
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov1), 0);
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov2), 0.1f);
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov3), 0.2f);
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov4), 0.3f);
  } else {
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov3), 0);
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov2), 0.1f);
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov1), 0.2f);
    scheduleOnce(schedule_selector(Phase2_Crain::CrainMov5), 0.3f);
  }
}

// --- the swing ---------------------------------------------------------------------------------------

Sprite* Phase2_Crain::truckBlockAt(int index) const {
  // Index is zero-based while the placed count is one-based, so the block just laid is at count -
  // 1 and the next one to fetch is at count.
  if (index < 0 || index >= kBlocks) return nullptr;
  return truckBlocks_[static_cast<std::size_t>(index)];
}

// The offset is in design units and scaled per axis, but the hook position is already on screen.
// Move the hook first, as the result follows its current place.
Vec2 Phase2_Crain::nearHook(float dx, float dy) const {
  return hook_->getPosition() + Vec2(dx * DesignSpace::POSX(), dy * DesignSpace::POSY());
}

// Frames count from 1, so 0 matches none and hides the whole rope.
void Phase2_Crain::showRope(int frame) {
  for (int i = 0; i < kRopeFrames; ++i) ropes_[static_cast<std::size_t>(i)]->setVisible(i + 1 == frame);
}

void Phase2_Crain::rockBlock(Sprite* block, float seconds) {
  // Added on top of the earlier ones: the newest wins the rotation.
  block->runAction(RepeatForever::create(Sequence::create({
      RotateTo::create(seconds, 20),
      RotateTo::create(seconds, -20),
  })));
}

// Takes frames 1 to 3; the two ends of the swing have their own callbacks. A carried block is put
// back under the hook at each frame. On the empty way out, frame 3 already draws the next block
// towards the hook, at (-45, -70), so that CrainMov4 has a short lift left.
void Phase2_Crain::swingFrame(int frame) {
  showRope(frame);
  hook_->setPosition(DesignSpace::point(swingHookPoints()[static_cast<std::size_t>(frame - 1)]));
  if (IsCarryingBlock == 1) {
    if (Sprite* block = truckBlockAt(PlacedBlockCount)) {
      block->setPosition(nearHook(10, -10));
      rockBlock(block, frame == 2 ? 0.3f : 1.0f);
    }
  } else if (frame == 3) {
    if (Sprite* block = truckBlockAt(PlacedBlockCount)) {
      block->setPosition(nearHook(-45, -70));
      rockBlock(block, 1.0f);
    }
  }
}

void Phase2_Crain::CrainMov1(float) { swingFrame(1); }
void Phase2_Crain::CrainMov2(float) { swingFrame(2); }
void Phase2_Crain::CrainMov3(float) { swingFrame(3); }

void Phase2_Crain::CrainMov4(float) {
  AudioEngine::getInstance().playEffect(kPick);
  if (hintLayer_) hintLayer_->RoundHint(DesignSpace::point(kHookTruck), 0.2f);
  showRope(4);
  hook_->setPosition(DesignSpace::point(kHookTruck));
  // From here a crane tap means the way back. The ring was moved to the truck end to invite that
  // tap.
  IsCarryingBlock = 1;
  if (Sprite* block = truckBlockAt(PlacedBlockCount)) {
    block->runAction(MoveTo::create(0.5f, nearHook(10, -10)));
    rockBlock(block, 1.0f);
  }
}

void Phase2_Crain::CrainMov5(float) {
  // Counts the block as laid while it is still in the air. With two laid before, k becomes 3: the
  // drop uses row 2 and truck block 2, and roofSetUp later shows wall piece 4.
  const int k = ++PlacedBlockCount;
  IsCarryingBlock = 0;
  showRope(0);
  if (!IsCraneBusy) return;
  if (k < 1 || k > kBlocks) return;
  const DropRow& row = dropTable()[static_cast<std::size_t>(k - 1)];
  if (k < kBlocks && hintLayer_) hintLayer_->RoundHint(DesignSpace::point(row.ring), 0.2f);
  // Has to come before nearHook, since the block starts its flight from the hook's new place.
  hook_->setPosition(DesignSpace::point(row.hook));
  if (Sprite* block = truckBlockAt(k - 1)) {
    block->setPosition(nearHook(10, -10));
    block->setFlippedX(true);
    FiniteTimeAction* flight = MoveTo::create(0.7f, DesignSpace::point(row.landing));
    // Only the first row has a delay, so that block arrives after 0.1 + 0.7 = 0.8 s and the others
    // after 0.7 s. The landing timer runs from this call, not from the end of the flight, so
    // kLandingDelay has to cover the longest one.
    if (row.flightDelay > 0) block->runAction(Sequence::create({DelayTime::create(row.flightDelay), flight}));
    else block->runAction(flight);
  }
  scheduleOnce(schedule_selector(Phase2_Crain::roofSetUp), kLandingDelay);
  // The second block gets a line of its own instead of random praise. It keeps to the same latch
  // and is skipped when something is still being said.
  if (k == 2) {
    if (!IsVoiceBusy) {
      IsVoiceBusy = 1;
      scheduleOnce(schedule_selector(Phase2_Crain::fun_soundOn), kVoiceLatch);
      AudioEngine::getInstance().playEffect(kOneMoreVoice);
    }
  } else {
    appreciation_voice();
  }
  // Scheduled after the praise line's latch timer, so that one clears first when both fall due.
  if (k == kBlocks) scheduleOnce(schedule_selector(Phase2_Crain::slideFinger), kVoiceLatch);
}

void Phase2_Crain::roofSetUp(float) {
  AudioEngine::getInstance().playEffect(kPut);
  // Reads the shared count instead of being told the block, so it must run before the next drop
  // raises the count. That drop needs two more swings.
  const int k = PlacedBlockCount;
  if (k < 1 || k > kBlocks) return;
  // The truck block is swapped for a fixed wall piece. Pieces 0 and 1 were there from the start,
  // so blocks 1 to 5 reveal pieces 2 to 6.
  wallPieces_[static_cast<std::size_t>(k + 1)]->setVisible(true);
  if (Sprite* block = truckBlockAt(k - 1)) block->setVisible(false);
  if (par) par->ResetParticle(false, DesignSpace::point(dropTable()[static_cast<std::size_t>(k - 1)].burst), 0.1f);
  // The wall is complete, so the hand shows the first roof stroke. The praise here stays silent if
  // the drop's voice latch is still held.
  if (k == kBlocks) {
    const Vec2 from = DesignSpace::point(459.95694f, 660.428101f);
    const Vec2 to = DesignSpace::point(501.948059f, 633.514893f);
    OneWayHintAnimation(0.1f, from.x, from.y, to.x, to.y, 1000, 1);
    appreciation_voice();
  }
}

void Phase2_Crain::CrainTouchBegun(float) { IsCraneBusy = 0; }
void Phase2_Crain::cameraTouchOn(float) { IsCameraBusy = 0; }
void Phase2_Crain::fun_soundOn(float) { IsVoiceBusy = 0; }

// --- voices -------------------------------------------------------------------------------------------

void Phase2_Crain::appreciation_voice() {
  // A request made while a line is playing is lost, not kept for later. The pick is the random
  // number modulo 6: 17 gives 5, the last line.
  if (IsVoiceBusy) return;
  const char* line = appreciationLines()[engine::arc4random() % appreciationLines().size()];
  AudioEngine::getInstance().playEffect(line);
  IsVoiceBusy = 1;
  scheduleOnce(schedule_selector(Phase2_Crain::fun_soundOn), kVoiceLatch);
}

void Phase2_Crain::slideFinger(float) {
  if (IsVoiceBusy) return;
  IsVoiceBusy = 1;
  scheduleOnce(schedule_selector(Phase2_Crain::fun_soundOn), kVoiceLatch);
  AudioEngine::getInstance().playEffect(kSlideVoice);
}

// --- camera and hand ---------------------------------------------------------------------------------

void Phase2_Crain::cameraFlash() {
  AudioEngine::getInstance().playEffect(kCameraClick);
  scheduleOnce(schedule_selector(Phase2_Crain::cameraTouchOn), kCameraBusy);
  // Set before the particle is created, so the pause between flashes holds, and ends by its timer,
  // even if no flash could be made.
  IsCameraBusy = 1;
  // Earlier flashes stay where they are; only the newest is the particle member.
  ParticleSystem* flash = ParticleSystem::create("camera.plist");
  if (!flash) return;
  particle_ = flash;
  flash->setScale(3 * DesignSpace::POSX(), DesignSpace::POSY());
  flash->setPosition(DesignSpace::point(758.596558f, 230.221664f));
  flash->setPositionType(ParticleSystem::PositionType::GROUPED);
  addChild(flash, 10000);
  flash->resetSystem();
  if (isIphone5) flash->setPosition(DesignSpace::point(700.80896f, 240.631134f));
}

// The points are screen coordinates, already converted; both ends are moved 50 design units to the
// right. One round is the move plus a 0.2 s pause, so 1000 repeats of 1 s last about 1200 s. The
// hand is hidden while it jumps back, so it seems to move one way only. A negative repeat count is
// treated as 0.
void Phase2_Crain::OneWayHintAnimation(float delay, float x1, float y1, float x2, float y2, int repeats, int seconds) {
  const float dx = 50 * DesignSpace::POSX();
  const Vec2 start(x1 + dx, y1);
  // Drops the loop of the previous hint; otherwise two loops would pull the hand to different
  // places.
  hand_->stopAllActions();
  hand_->setRotation(-50);
  hand_->setPosition(start);
  hand_->runAction(Sequence::create({DelayTime::create(delay), Show::create()}));
  hand_->runAction(Sequence::create({
      DelayTime::create(delay),
      FadeIn::create(0),
      Repeat::create(Sequence::create({
                         MoveTo::create(static_cast<float>(seconds), Vec2(x2 + dx, y2)),
                         Hide::create(),
                         Place::create(start),
                         DelayTime::create(0.2f),
                         Show::create(),
                     }),
                     static_cast<unsigned>(std::max(repeats, 0))),
  }));
}

// --- roof strokes ------------------------------------------------------------------------------------

bool Phase2_Crain::tryStrokeStart(const Vec2& p) {
  // RoofStage equals kRoofStages once the roof is done, and that ends strokes here. A stroke must
  // begin on the first target of its stage: for stage 2 that is target 6, with 7 and 8 to follow.
  const int s = RoofStage;
  if (s < 0 || s >= kRoofStages || PlacedBlockCount <= 4) return false;
  if (!RoofTarget[static_cast<std::size_t>(2 * s + 2)]->getBoundingBox().containsPoint(p)) return false;
  IsRoofDragging = 1;
  RoofBrush->setPosition(p);
  return true;
}

void Phase2_Crain::clearTargetHits() { RoofTargetHit.fill(0); }

void Phase2_Crain::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches);
  log("button====POSX*%f,POSY*%f", touchPoint_.x, touchPoint_.y);
  // Any drag hides the panel, on the roof or not; lifting the finger brings it back.
  HideSettingPanel();
  if (IsRoofDragging != 1) return;
  HideSettingPanel();
  RoofBrush->setPosition(touchPoint_);

  const Rect brush = RoofBrush->getBoundingBox();
  // Leaving the corridor drops the whole stroke, including targets already touched. Going back in
  // with the same finger is not enough: a new touch has to start on the first target.
  if (!brush.intersectsRect(RoofStrip->getBoundingBox())) {
    IsRoofDragging = 0;
    clearTargetHits();
    return;
  }
  // Tests the brush box at each reported position, not along the path between two of them. Hits
  // add up over the stroke, so the three targets need not be touched at the same moment, and their
  // order is not checked.
  for (std::size_t i = 0; i < RoofTarget.size(); ++i)
    if (RoofTarget[i]->getBoundingBox().intersectsRect(brush)) RoofTargetHit[i] = 1;

  const int s = RoofStage;
  if (s < 0 || s >= kRoofStages) return;
  const std::size_t first = static_cast<std::size_t>(2 * s + 2);
  if (RoofTargetHit[first] && RoofTargetHit[first + 1] && RoofTargetHit[first + 2]) finishStage(s);
}

void Phase2_Crain::finishStage(int stage) {
  AudioEngine& audio = AudioEngine::getInstance();
  const RoofRow& row = roofTable()[static_cast<std::size_t>(stage)];
  // Stages 0 to 3 change the picture and show the next hint; stage 4 goes on to the finale below.
  if (stage < kRoofStages - 1) {
    ShowSettingPanel();
    if (stage == 0) {
      // Raised once, after the first stroke. The cabin follows at 6 so that it stays in front of
      // the roof at 5.
      reorderChild(roof_, 5);
      reorderChild(cabin_, 6);
    }
    audio.playEffect(kDrag);
    // Ends the stroke while the finger is still down. Its further moves are ignored, so one long
    // drag cannot run through several stages.
    IsRoofDragging = 0;
    RoofStage = stage + 1;
    roof_->setTexture(TextureCache::getInstance().addImage(row.picture));
    const Vec2 from = DesignSpace::point(row.hintFrom);
    const Vec2 to = DesignSpace::point(row.hintTo);
    OneWayHintAnimation(0.1f, from.x, from.y, to.x, to.y, 1000, 1);
    appreciation_voice();
    return;
  }

  // The last stroke: celebrate and go back to the map by itself.
  ShowSettingPanel();
  audio.playEffect(kDrag);
  // Keeps replay, camera and strokes from being tapped while the return to the map is pending.
  setTouchEnabled(false);
  scheduleOnce(schedule_selector(Phase2_Crain::Level_Screen), kReturnDelay);
  if (par) par->ResetParticle(true, DesignSpace::point(512, 384), 0.1f);
  // Opacity and not visibility, because the hint loop may still be running and its Show step would
  // bring a hidden hand back.
  hand_->setOpacity(0);
  IsRoofDragging = 0;
  RoofStage = kRoofStages;
  if (!IsVoiceBusy) {
    IsVoiceBusy = 1;  // held to the end: nothing speaks after this line
    audio.playEffect(kDoneVoice);
  }
  roof_->setTexture(TextureCache::getInstance().addImage(row.picture));
}

void Phase2_Crain::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches);
  ShowSettingPanel();
  // Targets must be collected within one touch. Without this, hits from a broken-off stroke would
  // count towards the next.
  clearTargetHits();
  if (IsRoofDragging == 1) {
    IsRoofDragging = 0;
    ShowSettingPanel();
  }
}

// A lost finger ends like a lift: the panel comes back and a half-drawn stroke is dropped, so the next
// touch cannot finish the stage from wherever it lands.
void Phase2_Crain::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
  onTouchesEnded(touches, event);
}

// --- exits -------------------------------------------------------------------------------------------

void Phase2_Crain::replayActivity() {
  AudioEngine& audio = AudioEngine::getInstance();
  // Stops the old sounds before the click is played; the other way round the click would be cut
  // off too. The new scene starts from nothing, with no placed blocks or roof stages carried over.
  audio.stopAllEffects();
  audio.playEffect(kClick);
  Director::getInstance()->replaceScene(Phase2_Crain::scene());
}

void Phase2_Crain::onBackKey() {
  AudioEngine::getInstance().stopAllEffects();
  // Keeps a second press from asking for another scene change during this one.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

// Unlike the back key it leaves the effects alone, so the closing line is not cut short by the
// change of scene.
void Phase2_Crain::Level_Screen(float) { Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene()); }

