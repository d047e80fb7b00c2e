/*
 * Runs a two-stage activity: a truck pours concrete into a slab form, then the player rubs the
 * rough surface away to show the smooth slab. init builds the scene, after which touches and
 * one-shot timers drive it. A touch sets touch_mode to 1 on the truck or 2 on the slab, and later
 * moves act on that mode until the finger lifts. Touching the truck starts the pour and a timer
 * chain, cement_visible to render_call, that reveals the slab and then sets rub_allowed. Rubbing
 * erases slabCanvas_ and marks the cells of rub_grid, and countCells turns their number into a
 * single finale.
 */
#include "RCC_View.h"

#include <cstdio>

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
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kBlocker = "fullBlocker_new.png";
constexpr const char* kHand = "RCC_View_Indication_Hand.png";

// Rub cell progress, kept in the cell's tag.
constexpr int kCellFresh = 1;
// Set by rub when the eraser reaches the cell, and held only until countCells has added it to
// rub_count.
constexpr int kCellRubbed = 2;
// Final state: neither rub nor countCells acts on the cell again, so no cell can count twice.
constexpr int kCellCounted = 3;

// Truck travel, design x.
constexpr float kDriveMin = 130, kDriveMax = 470;
// Tighter than the drive range above, so that a full step still ends inside that range. From x =
// 156 a left step passes, as 156 - 15 = 141 is above 140, and ends at 136, still above 130. A
// truck that left the range could not be driven back.
constexpr float kLeftLimit = 140, kRightLimit = 460;
// The lead is shorter than the step, so a step may end up to 5 units past a limit: the lowest
// landing point is just above 135, the highest just below 465.
constexpr float kStepLead = 15, kStep = 20, kStepTime = 0.1f, kTyreTurn = 30;

// The jiggle the truck, its back part and its pipe share: one unit along x and back, forever.
ActionInterval* jiggle() {
  // Both halves use the same distance, so the motion sums to zero and the truck does not drift.
  // Each call builds a new action because an action instance can run on one node only.
  const float fx = DesignSpace::POSX();
  return RepeatForever::create(Sequence::create({
      MoveBy::create(0.5f, Vec2(fx, 0)),
      MoveBy::create(0.5f, Vec2(-fx, 0)),
  }));
}

// Moves right by the given design units in half seconds and back in the same time. With 400 and
// 2.0 the slab hand, placed at x = 300, sweeps to 700 and back in four seconds.
ActionInterval* sway(float units, float half) {
  const float fx = DesignSpace::POSX();
  return RepeatForever::create(Sequence::create({
      MoveBy::create(half, Vec2(units * fx, 0)),
      MoveBy::create(half, Vec2(-units * fx, 0)),
  }));
}

// Design points of zones 1..4, rub cells 1..40 and blobs 1..13.
const std::array<Vec2, RCC_View::kZoneCount> kZonePoints = {{{575, 455}, {470, 455}, {400, 455}, {310, 455}}};

// Builds the rub grid once, on the first call, as four rows of ten cells stored row after row.
const std::array<Vec2, RCC_View::kCellCount>& cellPoints() {
  static const std::array<Vec2, RCC_View::kCellCount> points = [] {
    std::array<Vec2, RCC_View::kCellCount> p{};
    const float rowY[4] = {193, 290, 380, 450};
    const float firstX[4] = {220, 240, 270, 270};
    const float restX[9] = {288, 350, 400, 450, 500, 550, 600, 650, 700};
    // The first cell of a row has its own x because the left edge slants, while the other nine
    // share theirs. Index 11 is r = 1, c = 0, which gives (288, 290).
    for (std::size_t r = 0; r < 4; ++r) {
      p[r * 10] = Vec2(firstX[r], rowY[r]);
      for (std::size_t c = 0; c < 9; ++c) p[r * 10 + 1 + c] = Vec2(restX[c], rowY[r]);
    }
    return p;
  }();
  return points;
}

// These are the blobs' top right corners, not their centres, because init gives the blobs the
// anchor (1, 1).
const std::array<Vec2, RCC_View::kBlobCount> kBlobPoints = {{
    {754, 321}, {642, 321}, {540, 321}, {467, 321}, {736, 372}, {621, 385}, {510, 411},
    {708, 442}, {584, 481}, {464, 493}, {701, 531}, {615, 541}, {426, 547},
}};

// approsiate_sound draws from exactly five entries, so a change in the length of this list needs
// the same change there.
const std::array<const char*, 5> kPraiseLines = {
    "phase_4_RCC_lovely .mp3",
    "phase_4_RCC_that's so nice .mp3",
    "phase_4_RCC_you did a perfect job.mp3",
    "phase_4_RCC_you going good .mp3",
    "phase_4_RCC_a aw need to put some here also .mp3",
};

}  // namespace

Scene* RCC_View::scene() {
  return Scene::createWithLayer(RCC_View::create());
}

// Gives back the reference that init took with retain. The pointer stays null if the canvas could
// not be created, hence the test.
RCC_View::~RCC_View() {
  if (slabCanvas_) {
    slabCanvas_->release();
    slabCanvas_ = nullptr;
  }
}

bool RCC_View::init() {
  if (!Layer::init()) return false;
  GoogleAnalytics::sendScreen("brindlewerks_RCC_View");

  const float u = DesignSpace::uniformScale();
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();
  auto sprite = [](const char* file, float x, float y) {
    Sprite* s = Sprite::create(file);
    s->setPosition(DesignSpace::point(x, y));
    return s;
  };
  auto uniform = [&](const char* file, float x, float y) {
    Sprite* s = sprite(file, x, y);
    s->setScale(u);
    return s;
  };
  auto screen = [&](const char* file, float x, float y) {
    Sprite* s = sprite(file, x, y);
    DesignSpace::setScreenScale(s);
    return s;
  };

  // 1-3. Keys, touch, flags.
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  setBackKeyEnabled(true);
  Level_No = kLevel;
  setTouchEnabled(true);
  // These flags are plain one-way latches: each is flipped once as the activity advances, except
  // rub_sound_armed, which goes back and forth between rub and its timer. Replay needs no reset
  // code because it builds a new layer.
  slab_done = 0;
  finger_voice_pending = 1;
  finale_pending = 1;
  first_touch_burst = 1;
  first_touch_pour = 1;
  rub_sound_armed = 0;
  rub_allowed = 0;
  demoClass::KELPromotion_HideMoreButton();

  // 4. Background: the tall-phone picture is a 568 x 320 frame stretched over the window.
  if (isIphone5) {
    background_ = sprite("RCC_View_background_iphone.png", 512, 384);
    const Vec2 k = DesignSpace::tallPhoneFrameScale();
    background_->setScale(k.x, k.y);
  } else {
    background_ = screen("RCC_View_background_ipad.png", 512, 384);
  }
  addChild(background_);

  // 5-7. The slab form and its bars.
  lowerForm_ = screen("RCC_View_RCCC_dwon_part.png", 478, 296);
  addChild(lowerForm_, 2);
  steelBars_ = screen("RCC_View_steel_bar.png", 478, 297);
  addChild(steelBars_, 3);
  upperForm_ = screen("RCC_View_RCCC_up_part.png", 478, 296);
  addChild(upperForm_, 3);

  // 8. The truck: at rest it runs exactly these two actions, which the drive step counts on.
  truck_ = uniform("RCC_View_truck1.png", 450, 591);
  addChild(truck_, 1);
  truck_->runAction(jiggle());
  truck_->runAction(RepeatForever::create(Animate::create(Animation::create(
      {"RCC_View_truck2.png", "RCC_View_truck3.png", "RCC_View_truck1.png"}, 0.5f))));

  // 9. Tyres, at raw points of the truck's own space.
  const Vec2 tyrePoints[3] = {{53, 20}, {217, 25}, {420, 25}};
  // As children of the truck the tyres travel with it, so a drive step only has to turn them. The
  // negative order draws them behind the truck body.
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    Sprite* t = Sprite::create("RCC_View_tyre.png");
    t->setPosition(tyrePoints[i]);
    truck_->addChild(t, -1);
    tyres_[i] = t;
  }

  // 10-11. Back part and pipe jiggle with the truck.
  backPart_ = uniform("RCC_View_back_part.png", 451, 595);
  addChild(backPart_, 5);
  backPart_->runAction(jiggle());
  pipe_ = isIphone5 ? uniform("RCC_View_pipe.png", 640, 575) : uniform("RCC_View_pipe.png", 664, 568);
  addChild(pipe_, 4);
  pipe_->runAction(jiggle());

  // 12. Shadow: the truck's uniform scale already carries it, so it keeps the design point and size
  // of the 1024 x 768 layout in the truck's own space; mapping them again would offset and scale it twice.
  shadow_ = Sprite::create("RCC_view_sedow.png");
  shadow_->setPosition(Vec2(292, 114));
  truck_->addChild(shadow_, -1);

  // 13. Tree.
  tree_ = uniform("RCC_View_tree.png", -5, 565);
  addChild(tree_, 1);

  // 14. Pour stream, hidden until the first touch on the truck.
  pourStream_ = isIphone5 ? uniform("RCC_View_pipe-cement-1.png", 625, 455)
                          : uniform("RCC_View_pipe-cement-1.png", 647, 464);
  pourStream_->setVisible(false);
  addChild(pourStream_, 6);

  // 15. Pour zones behind everything.
  for (std::size_t i = 0; i < pour_zone.size(); ++i) {
    Sprite* z = sprite(kBlocker, kZonePoints[i].x, kZonePoints[i].y);
    // The zones stay put while the stream moves with the truck. Only their bounding boxes matter,
    // which pourUnderStream tests against the stream.
    z->setScale(DesignSpace::uniformScale(5));
    addChild(z, -1);
    pour_zone[i] = z;
  }

  // 16. Rub grid: the tag carries each cell's progress.
  for (std::size_t i = 0; i < rub_grid.size(); ++i) {
    Sprite* c = sprite(kBlocker, cellPoints()[i].x, cellPoints()[i].y);
    c->setScale(5 * fx, 10 * fy);
    // Lying under the background, the cells serve through their boxes and tags alone.
    addChild(c, -50);
    c->setTag(kCellFresh);
    c->setOpacity(2);
    rub_grid[i] = c;
  }

  // 17. Blobs, invisible and at scale 0 until they grow.
  for (int n = 1; n <= kBlobCount; ++n) {
    char file[64];
    std::snprintf(file, sizeof file, "RCC_View_part-%d.png", n);
    const Vec2& p = kBlobPoints[static_cast<std::size_t>(n - 1)];
    Sprite* b = sprite(file, p.x, p.y);
    b->setScale(0, 0);
    // With the anchor in the top right corner, a blob spreads left and down from its point as it
    // grows.
    b->setAnchorPoint(Vec2(1, 1));
    b->setVisible(false);
    addChild(b, 3);
    cement_blob[static_cast<std::size_t>(n - 1)] = b;
  }

  // 18. Slab layer, hidden until the pour ends.
  slab_layer = Layer::create();
  slab_layer->setVisible(false);
  addChild(slab_layer, 10);

  // 19. Eraser: drawn into the canvas it cuts the brush's shape out; behind the background otherwise.
  eraser_brush = Sprite::create(kBlocker);
  eraser_brush->setScale(DesignSpace::uniformScale(5));
  // The source adds no colour, and what is already in the canvas is multiplied by one minus the
  // brush's alpha. Alpha 1 leaves nothing, alpha 0.25 leaves three quarters, and the smooth slab
  // beneath shows through.
  eraser_brush->setBlendFunc(BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  eraser_brush->setPosition(DesignSpace::point(512, 300));
  addChild(eraser_brush, -12);

  // 20-21. Smooth slab under the rough concrete.
  smoothSlab_ = screen("RCC_View_cement3new.png", 478, 296);
  slab_layer->addChild(smoothSlab_, 4);
  roughConcrete_ = screen("Phase4_cement2.png", 478, 296);
  slab_layer->addChild(roughConcrete_, 5);

  // 22. The canvas takes the rough concrete once; the hidden sprite's box stays the rub area.
  slabCanvas_ = RenderTexture::create(static_cast<int>(1024 * fx), static_cast<int>(768 * fy));
  if (slabCanvas_) {
    // This reference belongs to the class and is separate from the one the slab layer holds as
    // parent; the destructor releases it.
    slabCanvas_->retain();
    slabCanvas_->setPosition(DesignSpace::point(512, 384));
    slab_layer->addChild(slabCanvas_, 5);
    slabCanvas_->begin();
    roughConcrete_->visit();
    slabCanvas_->end();
  }
  // Must follow the copy into the canvas, because a hidden node draws nothing when visited. Left
  // visible, it would cover the smooth slab however much the player rubbed.
  roughConcrete_->setVisible(false);

  // 23. Finale burst, stopped.
  phaseBurst_ = ParticleSystem::create("PhaseCompleteParticle.plist");
  if (phaseBurst_) {
    phaseBurst_->stopSystem();
    phaseBurst_->setScale(u);
    phaseBurst_->setPosition(DesignSpace::point(512, 384));
    addChild(phaseBurst_, 50);
  }

  // 24-25. Hint hands.
  truckHand_ = uniform(kHand, 518, 622);
  addChild(truckHand_, 20);
  truckHand_->runAction(sway(10, 0.5f));
  slabHand_ = uniform(kHand, 300, 300);
  slabHand_->setVisible(false);
  addChild(slabHand_, 50);
  slabHand_->runAction(sway(400, 2.0f));

  // 26. Replay.
  replayItem_ = MenuItemImage::create("RCC_View_repla_btn.png", "RCC_View_repla_btn.png",
                                      [this](Ref* sender) { menu_Action(sender); });
  replayItem_->setTag(kReplayTag);
  replayItem_->setScale(u);
  replayMenu_ = Menu::create(replayItem_);
  replayMenu_->setPosition(DesignSpace::point(67, 708));
  addChild(replayMenu_, 10);

  // 27-28. Truck marker and the first-touch burst on it.
  truckMarker_ = sprite(kBlocker, 486, 622);
  truckMarker_->setScale(80 * fx, 40 * fy);
  addChild(truckMarker_, -10);
  toolBurst_ = ParticleSystem::create("ToolCompleteParticle.plist");
  if (toolBurst_) {
    // Read once, although the marker later moves with the truck. That is enough, since the burst
    // plays on the first truck touch, before any drive step can run.
    toolBurst_->setPosition(truckMarker_->getPosition());
    toolBurst_->setScale(u);
    toolBurst_->stopSystem();
    addChild(toolBurst_, 50);
  }

  // 29-31. Music, panel, intro voice.
  AudioEngine::getInstance().playBackgroundMusic(kMusic, true);
  SettingPanelConfig config;
  config.replayNode = replayItem_;
  config.replayFollowsPanel = true;
  create_SettingPanel(this, config);
  scheduleOnce(schedule_selector(RCC_View::replay_btn_true), kIntroDelay);
  return true;
}

// --- keys and buttons -------------------------------------------------------------------------------

void RCC_View::onBackKey() {
  AudioEngine::getInstance().stopAllEffects();
  // Keeps a second press from replacing the scene again while the change is under way.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

void RCC_View::menu_Action(Ref* item) {
  // The cast relies on the sender being a node, which holds for the replay item that init wires to
  // this callback.
  const int tag = static_cast<Node*>(item)->getTag();
  log("%d", tag);
  if (tag != kReplayTag) return;
  // Only the two loops: a voice still playing runs on into the new slab.
  stopLoops();
  AudioEngine::getInstance().playEffect(kReplayClick);
  Director::getInstance()->replaceScene(RCC_View::scene());
}

// Ends the truck and pour loops by their stored ids and leaves voices and other effects playing.
// Used by replay and at the end of the pour.
void RCC_View::stopLoops() {
  AudioEngine& audio = AudioEngine::getInstance();
  audio.stopEffect(truck_loop_id);
  audio.stopEffect(pour_loop_id);
}

// Plays the intro voice, once per layer, after the delay set in init.
void RCC_View::replay_btn_true(float) { AudioEngine::getInstance().playEffect(kIntroVoice); }

// --- touches ----------------------------------------------------------------------------------------

void RCC_View::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touch_point = touches.front()->getLocation();
  log(" POSX --> %3.0f , POSY-->%3.0f  ", touch_point.x, touch_point.y);

  if (truck_->getBoundingBox().containsPoint(touch_point)) beganOnTruck();
  // Tested second, so where the two boxes overlap the slab wins, though beganOnTruck has already
  // run. The mode is set even before rubbing is allowed; moves then simply do not erase.
  if (roughConcrete_->getBoundingBox().containsPoint(touch_point)) touch_mode = 2;
}

// Starts a drag on the truck. The truck loop restarts on each such touch, while the burst, the
// pour loop, the stream and the two voices belong to the first one only.
void RCC_View::beganOnTruck() {
  touch_mode = 1;
  AudioEngine& audio = AudioEngine::getInstance();
  audio.playEffect(kTap);
  // A second finger landing on the truck would otherwise orphan the loop the first one started.
  audio.stopEffect(truck_loop_id);
  truck_loop_id = audio.playEffect(kTruckLoop, true);
  if (first_touch_burst) {
    if (toolBurst_) toolBurst_->resetSystem();
    audio.playEffect(kBurstSound);
    pour_loop_id = audio.playEffect(kPourLoop, true);
    first_touch_burst = 0;
  }
  truckHand_->setVisible(false);
  if (first_touch_pour) {
    pourStream_->setVisible(true);
    // The two voices are set two seconds apart, at 2 and 4 seconds after the first touch.
    scheduleOnce(schedule_selector(RCC_View::put_mixture_vocal), 2);
    scheduleOnce(schedule_selector(RCC_View::move_truck_sound), 4);
    first_touch_pour = 0;
  }
  scheduleOnce(schedule_selector(RCC_View::animation_cement), 0.3f);
  scheduleOnce(schedule_selector(RCC_View::cement_visible), 0.2f);
}

void RCC_View::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  const Touch* touch = touches.front();
  touch_point = touch->getLocation();
  log(" POSX --> %3.0f , POSY-->%3.0f  ", touch_point.x, touch_point.y);
  const Vec2 previous = touch->getPreviousLocation();

  if (touch_mode == 1) {
    HideSettingPanel();
    schedule(schedule_selector(RCC_View::approsiate_sound), kPraiseInterval);
    const float x = truck_->getPositionX();
    const float fx = DesignSpace::POSX();
    // Two running actions mean the jiggle and the picture loop alone. A step in progress makes it
    // three, so move events arriving within that 0.1 second start no further step and steps never
    // overlap.
    if (x > kDriveMin * fx && x < kDriveMax * fx && truck_->getNumberOfRunningActions() == 2) {
      // Direction comes from the finger's last movement, not from its place relative to the truck.
      // At the starting x of 450 only left steps pass, as 450 + 15 is not below 460.
      if (previous.x > touch_point.x && x - kStepLead * fx > kLeftLimit * fx) {
        driveStep(-1);
      } else if (previous.x < touch_point.x && x + kStepLead * fx < kRightLimit * fx) {
        driveStep(1);
      }
    }
    // Runs on every move in this mode, also when no step was made, because an earlier step may
    // have carried the stream into a zone since the last event.
    pourUnderStream();
  } else if (touch_mode == 2 && rub_allowed) {
    HideSettingPanel();
    rub(convertToNodeSpace(touch->getLocation()), convertToNodeSpace(touch->getPreviousLocation()));
  }
  // Comes after rub so that cells marked by this same event are counted at once.
  countCells();
}

void RCC_View::driveStep(int direction) {
  const Vec2 delta(static_cast<float>(direction) * kStep * DesignSpace::POSX(), 0);
  // These five are siblings in the layer, so each needs its own move to keep together. A further
  // part that should follow the truck must be added here or made its child.
  for (Sprite* s : {truck_, backPart_, pipe_, pourStream_, truckMarker_}) s->runAction(MoveBy::create(kStepTime, delta));
  for (Sprite* t : tyres_) t->runAction(RotateBy::create(kStepTime, static_cast<float>(direction) * kTyreTurn));
}

void RCC_View::pourUnderStream() {
  struct Grow {
    int blob;
    float delay, duration;
  };
  // Each row lists the blobs of one zone as number, delay and duration, in the order of pour_zone.
  // Blob 2 appears in two rows, so either zone can grow it.
  static const std::vector<Grow> zones[kZoneCount] = {
      {{12, 0, 0}, {6, 1, 0.1f}, {2, 1, 0.1f}, {1, 1, 0}},
      {{10, 0.2f, 0.1f}, {7, 1, 0.1f}, {3, 1, 0.1f}},
      {{9, 0.2f, 0.1f}, {5, 1, 0.1f}, {2, 1, 0.1f}},
      {{13, 0, 0}, {4, 1, 0.1f}},
  };
  const Rect stream = pourStream_->getBoundingBox();
  for (std::size_t z = 0; z < pour_zone.size(); ++z) {
    if (!stream.intersectsRect(pour_zone[z]->getBoundingBox())) continue;
    for (const Grow& g : zones[z]) growBlob(g.blob, g.delay, g.duration);
  }
}

// Shows blob n, counted from 1, at its present scale, then grows it to full size after the delay.
// The target is absolute, so requests from both the zones and the timetable end at the same size.
void RCC_View::growBlob(int n, float delay, float duration) {
  Sprite* b = cement_blob[static_cast<std::size_t>(n - 1)];
  b->setVisible(true);
  b->runAction(Sequence::create({
      DelayTime::create(delay),
      ScaleTo::create(duration, DesignSpace::POSX(), DesignSpace::POSY()),
  }));
}

// Erases along the stroke from previous to current, both in layer space, then marks the fresh
// cells under the brush. Without a canvas it does nothing, so no cell is marked either.
void RCC_View::rub(const Vec2& current, const Vec2& previous) {
  if (!slabCanvas_) return;
  const float d = current.distance(previous);
  // A stroke 3.7 long gives n = 3 and four stamps, at 3, 2, 1 and 0 units back from the current
  // point. A zero length gives one stamp, and the test in the loop avoids dividing by zero.
  const int n = static_cast<int>(d);
  const float left = DesignSpace::point(250, 173).x, bottom = DesignSpace::point(250, 173).y;
  const float right = DesignSpace::point(700, 470).x, top = DesignSpace::point(700, 470).y;
  slabCanvas_->begin();
  for (int i = n; i >= 0; --i) {
    // One unit apart along the stroke, ending on the current point.
    const Vec2 p = d == 0 ? current : current + (previous - current) * (static_cast<float>(i) / d);
    eraser_brush->setPosition(p);
    eraser_brush->visit();
    // Disarming inside the loop limits a long stroke to one sound; rub_sound_call arms it again
    // after the gap. The limits are window points, as is touch_point.
    if (rub_sound_armed && touch_point.x > left && touch_point.x < right && touch_point.y > bottom &&
        touch_point.y < top) {
      AudioEngine::getInstance().playEffect(kRubSound);
      rub_sound_armed = 0;
      scheduleOnce(schedule_selector(RCC_View::rub_sound_call), kRubSoundGap);
    }
  }
  slabCanvas_->end();

  // The loop has left the eraser on the current point, so only cells touching the brush there are
  // marked.
  const Rect brush = eraser_brush->getBoundingBox();
  for (Sprite* c : rub_grid) {
    if (c->getTag() == kCellFresh && brush.intersectsRect(c->getBoundingBox())) {
      // Scaling to zero removes the hint hand from view as soon as the first cell is rubbed.
      slabHand_->setScale(0);
      c->setTag(kCellRubbed);
    }
  }
}

// Moves rubbed cells on to counted and starts the finale when the goal is reached. It is called on
// every move, so most calls find nothing to do.
void RCC_View::countCells() {
  for (Sprite* c : rub_grid) {
    if (c->getTag() != kCellRubbed) continue;
    ++rub_count;
    c->setTag(kCellCounted);
    log("%d", rub_count);
    // The count rises by one at a time, so it cannot jump over the goal, and equality holds only
    // once even if more cells follow. Praise stops here so that it does not talk over the finale.
    if (rub_count == kGoal) {
      unschedule(schedule_selector(RCC_View::approsiate_sound));
      slab_done = 1;
    }
  }
  if (!slab_done) return;
  log("comp");
  // slab_done stays set, so without this latch each later move would replay the burst, the voice
  // and the panel opening.
  if (!finale_pending) return;
  if (phaseBurst_) phaseBurst_->resetSystem();
  AudioEngine& audio = AudioEngine::getInstance();
  audio.playEffect(kFinaleBurstSound);
  audio.playEffect(kFinaleVoice);
  OpenSettingPanel();
  if (settingPanel_) settingPanel_->pulseMapItem(1.2f);
  finale_pending = 0;
}

void RCC_View::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  endDrag(touches.front());
}

// A cancelled drag ends like a lifted finger, so the truck loop never outlives it.
void RCC_View::onTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  endDrag(touches.front());
}

// Shared end of a lifted or cancelled drag: stops the truck loop, clears the mode and brings the
// settings panel back, even if the touch had hit nothing.
void RCC_View::endDrag(const Touch* touch) {
  touch_point = touch->getLocation();
  log(" POSX --> %3.0f , POSY-->%3.0f  ", touch_point.x, touch_point.y);
  if (touch_mode == 1) {
    AudioEngine::getInstance().stopEffect(truck_loop_id);
    touch_mode = 0;
    ShowSettingPanel();
    // Halts a tyre turn in progress; the truck itself still finishes its short step.
    for (Sprite* t : tyres_) t->stopAllActions();
  } else if (touch_mode == 2) {
    // A touch that began on the truck and the slab at once started the truck loop too.
    AudioEngine::getInstance().stopEffect(truck_loop_id);
    touch_mode = 0;
  }
  ShowSettingPanel();
}

// --- pour timers ------------------------------------------------------------------------------------

void RCC_View::cement_visible(float) {
  struct Grow {
    int blob;
    float delay, duration;
  };
  // Fills the whole form even if the player never drives, with delays counted from this call. The
  // order of the rows does not matter: blob 12 starts at once and blob 9 last, after 12 seconds.
  static constexpr Grow timetable[kBlobCount] = {
      {11, 0.3f, 0.1f}, {8, 1, 0.1f},  {12, 0, 0},       {6, 4, 0.1f},  {2, 5, 0.1f},
      {1, 7, 0},        {10, 8, 0.1f}, {7, 9, 0.1f},     {3, 10, 0.1f}, {9, 12, 0.1f},
      {5, 6, 0.1f},     {13, 2, 0.1f}, {4, 7, 0.1f},
  };
  for (const Grow& g : timetable) growBlob(g.blob, g.delay, g.duration);
  for (Sprite* b : cement_blob) {
    if (!b->isVisible()) continue;
    // growBlob has just made all the blobs visible, so counting from zero the first call reaches
    // 13 and schedules the next stage. A later call counts on from there, past 13, and does not
    // schedule it again.
    if (++blob_count == kBlobCount) scheduleOnce(schedule_selector(RCC_View::render_call), 10);
  }
}

// Cycles four stream pictures at 0.3 seconds each, 1.2 seconds a round.
void RCC_View::animation_cement(float) {
  pourStream_->runAction(RepeatForever::create(Animate::create(Animation::create(
      {"RCC_View_pipe-cement-2.png", "RCC_View_pipe-cement-3.png", "RCC_View_pipe-cement-4.png",
       "RCC_View_pipe-cement-5.png"},
      0.3f))));
}

// Staggers the change of stage: the slab appears after 0.2 seconds, while rubbing and its voice
// wait until 2 seconds, so nothing can be erased before the slab is on screen.
void RCC_View::render_call(float) {
  scheduleOnce(schedule_selector(RCC_View::render_check_true), 2);
  scheduleOnce(schedule_selector(RCC_View::finger_move_sound), 2);
  scheduleOnce(schedule_selector(RCC_View::truck_move_false), 0.2f);
}

// Swaps the pour for the slab: both loops end, the stream disappears, and the slab layer and its
// hint hand come into view.
void RCC_View::truck_move_false(float) {
  stopLoops();
  slabHand_->setVisible(true);
  pourStream_->setVisible(false);
  slab_layer->setVisible(true);
}

// Opens the gate that onTouchesMoved checks before it calls rub.
void RCC_View::render_check_true(float) { rub_allowed = 1; }

void RCC_View::rub_sound_call(float) { rub_sound_armed = 1; }

void RCC_View::put_mixture_vocal(float) { AudioEngine::getInstance().playEffect(kMixtureVoice); }

void RCC_View::move_truck_sound(float) { AudioEngine::getInstance().playEffect(kMoveTruckVoice); }

// Speaks the rubbing hint at most once and arms the rub sound for the first time.
void RCC_View::finger_move_sound(float) {
  if (finger_voice_pending) {
    AudioEngine::getInstance().playEffect(kFingerVoice);
    finger_voice_pending = 0;
  }
  rub_sound_armed = 1;
}

void RCC_View::approsiate_sound(float) {
  // The remainder is 0 to 4, so the choice is 1 to 5 and the index one less: a draw of 12 gives 2,
  // choice 3, index 2, the third line.
  praise_choice = static_cast<int>(engine::arc4random() % 5 + 1);
  AudioEngine::getInstance().playEffect(kPraiseLines[static_cast<std::size_t>(praise_choice - 1)]);
}

