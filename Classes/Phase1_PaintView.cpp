/*
 * Runs a house-painting scene in which a tinted stamp sprite is drawn into a window-sized canvas
 * along the finger's path, while a mask node above it confines the visible paint to the wall.
 * Hidden marker sprites measure coverage: each one the stamp meets is parked and counted, and
 * crossing kFinaleCount starts the finale. Touch_Enable turns on painting and the buckets after
 * the intro voice. Replay locks the input, fades an unpainted wall over the paint, clears canvas
 * and coverage behind it, and lets Touch_Enable unlock everything again.
 */
#include "Phase1_PaintView.h"

#include <cstdio>

#include "CCMask_For_Nail.h"
#include "CCSoundAction.h"
#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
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
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

const Color3B Phase1_PaintView::kStartTint{254, 254, 254};

namespace {

constexpr const char* kWall = "House_wall2.png";
constexpr const char* kDab = "fire.png";

// The shared place for things out of play: the wash sprites, the rain and the markers already
// taken.
Vec2 parked() { return {Phase1_PaintView::kParkX, Phase1_PaintView::kParkY}; }

}  // namespace

const std::array<Vec2, Phase1_PaintView::kMarkerCount>& Phase1_PaintView::Marker_Positions() {
  // Three markers share (14, 625): one stamp there takes all three.
  static const std::array<Vec2, kMarkerCount> points = {{
      {323, 223}, {344, 228}, {368, 235}, {398, 248}, {427, 257}, {456, 268}, {480, 281}, {508, 289},
      {535, 297}, {563, 309}, {588, 320}, {618, 330}, {654, 342}, {319, 256}, {339, 260}, {363, 270},
      {390, 281}, {418, 293}, {437, 303}, {462, 311}, {497, 322}, {532, 332}, {561, 344}, {584, 351},
      {621, 362}, {640, 373}, {657, 404}, {629, 407}, {601, 400}, {577, 394}, {543, 384}, {516, 372},
      {481, 363}, {446, 354}, {413, 347}, {388, 339}, {345, 328}, {322, 319}, {339, 295}, {342, 297},
      {376, 305}, {411, 320}, {318, 357}, {348, 371}, {379, 380}, {408, 390}, {453, 401}, {487, 412},
      {522, 419}, {551, 430}, {591, 439}, {620, 450}, {649, 458}, {647, 483}, {657, 517}, {663, 540},
      {316, 392}, {349, 405}, {388, 416}, {416, 431}, {458, 442}, {491, 459}, {526, 464}, {556, 481},
      {587, 498}, {616, 520}, {475, 722}, {445, 699}, {425, 671}, {404, 642}, {390, 616}, {372, 588},
      {358, 563}, {339, 533}, {327, 508}, {311, 481}, {504, 722}, {530, 698}, {555, 672}, {579, 649},
      {600, 625}, {628, 596}, {653, 574}, {306, 446}, {308, 422}, {474, 688}, {451, 670}, {424, 635},
      {411, 601}, {398, 570}, {381, 545}, {366, 521}, {357, 497}, {334, 463}, {334, 437}, {359, 440},
      {391, 450}, {423, 456}, {449, 474}, {14, 625},  {14, 625},  {14, 625},  {16, 594},  {23, 559},
      {28, 522},  {33, 491},  {35, 464},  {42, 437},  {44, 434},  {59, 324},  {75, 355},  {102, 386},
      {120, 410}, {137, 429}, {141, 391}, {145, 360}, {151, 331}, {72, 307},  {94, 346},  {114, 371},
      {118, 336}, {108, 315}, {101, 558}, {131, 547}, {155, 537}, {55, 533},  {82, 526},  {101, 497},
      {130, 515}, {130, 484}, {153, 453}, {189, 440}, {240, 450}, {252, 472}, {226, 410}, {253, 406},
      {268, 377}, {271, 425}, {218, 429}, {280, 376}, {293, 320}, {297, 274}, {303, 229}, {404, 499},
      {443, 521}, {429, 551}, {494, 552}, {528, 577}, {547, 613}, {542, 647}, {577, 598}, {598, 562},
      {568, 540}, {538, 550}, {518, 506}, {479, 509}, {469, 543},
  }};
  return points;
}

// Entry i belongs to bucket i + 1, as does entry i of Stamp_Colours, so the two tables must keep
// the same order. Bucket 3 stands at (894, 396) and paints {255, 131, 133}.
const std::array<Vec2, Phase1_PaintView::kBucketCount>& Phase1_PaintView::bucketPositions() {
  static const std::array<Vec2, kBucketCount> points = {{
      {789, 457}, {962, 371}, {894, 396}, {842, 429}, {954, 265},
      {889, 307}, {835, 346}, {778, 377}, {721, 419}, {950, 173},
  }};
  return points;
}

const std::array<Color3B, Phase1_PaintView::kBucketCount>& Phase1_PaintView::Stamp_Colours() {
  static const std::array<Color3B, kBucketCount> colours = {{
      {32, 233, 169}, {158, 156, 255}, {255, 131, 133}, {1, 110, 255}, {163, 255, 181},
      {61, 247, 46}, {205, 179, 4}, {204, 129, 255}, {245, 163, 1}, {255, 255, 255},
  }};
  return colours;
}

const std::array<const char*, 6>& Phase1_PaintView::complimentLines() {
  static const std::array<const char*, 6> lines = {
      "P1_awesome .mp3",          "P1_beautiful .mp3",
      "P1_what a color .mp3",     "P1_such a nice shade.mp3",
      "P1_this will look gorgeous .mp3", "P1_i love this 1 .mp3",
  };
  return lines;
}

// Entries 1 and 4 are the same line, so it is heard in two draws out of six on average. The names
// are passed to the audio engine exactly as written, including the space before the extension.
const std::array<const char*, 6>& Phase1_PaintView::appreciationLines() {
  static const std::array<const char*, 6> lines = {
      "P1_aw it's so colorful .mp3", "P1_very good keep going .mp3", "P1_so proud of you .mp3",
      "P1_that's amazing .mp3",      "P1_very good keep going .mp3", "P1_very impressive .mp3",
  };
  return lines;
}

const std::array<const char*, 3>& Phase1_PaintView::idleLines() {
  static const std::array<const char*, 3> lines = {
      "a aw lot of work is left.mp3", "come back.mp3", "hurry up i need your help.mp3"};
  return lines;
}

Scene* Phase1_PaintView::scene() {
  return Scene::createWithLayer(Phase1_PaintView::create());
}

Phase1_PaintView::~Phase1_PaintView() = default;

// Drawing order carries the effect, so the z values must be changed together. The unpainted wall
// is at 14, the canvas at 15, the mask node also at 15 but added later and so on top, the wash
// overlay at 19 and the window at 20. The overlay can therefore hide the paint without hiding the
// window.
bool Phase1_PaintView::init() {
  if (!Layer::init()) return false;

  // 1. Reports and keys.
  markerIndex_ = kMarkerIndex;
  Level_No = 1;
  GoogleAnalytics::sendScreen("brindlewerks_Phase1_PaintView");
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  setBackKeyEnabled(true);

  const float u = DesignSpace::uniformScale();
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();

  const Size win = Director::getInstance()->getWinSize();

  // 2. Background. The 568 x 320 tall-phone picture is stretched over the whole window, in portrait as
  // well: it is the mask node's first object, and whatever it leaves uncovered would show the paint
  // (and the parked stamp) outside the wall.
  if (isIphone5) {
    background_ = Sprite::create("Phase1_background_iphone5.png");
    background_->setScale(win.width / 568.0f, win.height / 320.0f);
    background_->setPosition(win.width / 2, win.height / 2);
    I5_Width = 44;
  } else {
    background_ = Sprite::create("Phase1_background.png");
    DesignSpace::setScreenScale(background_);
    background_->setPosition(DesignSpace::point(512, 384));
  }
  addChild(background_, 1);

  // 3. Papers.
  paper1_ = Sprite::create("Phase1colors_paper1.png");
  DesignSpace::setScreenScale(paper1_);
  paper1_->setPosition(DesignSpace::point(845, 337));
  addChild(paper1_);
  paper2_ = Sprite::create("Phase1colors_paper2.png");
  DesignSpace::setScreenScale(paper2_);
  paper2_->setPosition(DesignSpace::point(581, 187));
  addChild(paper2_, 20);

  // 4. Taxi: the waits are drawn once per scene; it comes back to (74, 178), not to its start.
  taxiWait1_ = static_cast<float>(engine::arc4random() % 6 + 5);
  taxiWait2_ = static_cast<float>(engine::arc4random() % 6 + 5);
  taxi_ = Sprite::create("taxi.png");
  DesignSpace::setScreenScale(taxi_);
  taxi_->setPosition(DesignSpace::point(54, 178));
  addChild(taxi_, 20);
  // Each wait is 5 to 10 s, from a remainder of 0 to 5 plus 5. With waits of 5 and 10 a lap takes
  // 2 + 5 + 2 + 10 = 19 s.
  taxi_->runAction(RepeatForever::create(Sequence::create({
      MoveTo::create(2.0f, DesignSpace::point(-300, 100)),
      DelayTime::create(taxiWait1_),
      MoveTo::create(2.0f, DesignSpace::point(74, 178)),
      DelayTime::create(taxiWait2_),
  })));

  // 5. Truck, idling.
  truck_ = Sprite::create("truck.png");
  DesignSpace::setScreenScale(truck_);
  // Anchored at the bottom centre, so the idling scale moves the top of the truck while its base
  // stays put. ScaleTo takes absolute scales, which is why both steps carry fx and fy.
  truck_->setAnchorPoint(Vec2(0.5f, 0.0f));
  truck_->setPosition(DesignSpace::point(728.602905f, 609.519958f));
  addChild(truck_, 20);
  truck_->runAction(RepeatForever::create(Sequence::create({
      ScaleTo::create(0.1f, 1.005f * fx, 1.005f * fy),
      ScaleTo::create(0.1f, fx, fy),
  })));

  // 6. Wheel smoke.
  wheelSmoke_ = ParticleSystem::create("Wheel_Smoke_Particle.plist");
  // The particle system can be null, and the scene goes on without it; the rain is checked in the
  // same way wherever it is used.
  if (wheelSmoke_) {
    DesignSpace::setScreenScale(wheelSmoke_);
    wheelSmoke_->setPosition(DesignSpace::point(858.467407f, 684.429382f));
    addChild(wheelSmoke_, 19);
  }

  // 7. The house.
  auto houseSprite = [u](const char* file, float x, float y) {
    Sprite* s = Sprite::create(file);
    s->setScale(u);
    s->setPosition(DesignSpace::point(x, y));
    return s;
  };
  houseShadow_ = houseSprite("House_sedow.png", 404, 547);
  addChild(houseShadow_);
  door_ = houseSprite("House_door1.png", 399, 542);
  addChild(door_);
  Wall_Mask = houseSprite(kWall, 405, 542);
  addChild(Wall_Mask);
  Bare_Wall = houseSprite(kWall, 405, 542);
  addChild(Bare_Wall, 14);
  window_ = houseSprite("House_window3.png", 393, 554);
  addChild(window_, 20);
  // The same picture and scale as the wall, so once it is opaque over the house it looks like a
  // wall without paint. The zero-length fade-out leaves it transparent, ready for the fade-in in
  // ReplayCall.
  Wash_Overlay = Sprite::create(kWall);
  Wash_Overlay->setScale(u);
  Wash_Overlay->setPosition(parked());
  addChild(Wash_Overlay, 19);
  Wash_Overlay->runAction(FadeOut::create(0.0f));

  // 8. Buckets, each in a menu of its own; placed after all ten are made.
  for (int i = 1; i <= kBucketCount; ++i) {
    // Counts from 1 because the picture names and tags do, while the arrays count from 0. The
    // items start disabled and wait for Touch_Enable.
    char file[64];
    std::snprintf(file, sizeof file, "Phase1colors_bucket%d.png", i);
    MenuItemImage* item = MenuItemImage::create(file, file, [this](Ref* sender) { ColorSelected(sender); });
    item->setScale(u);
    item->setTag(kBucketTagBase + i);
    item->setEnabled(false);
    Menu* menu = Menu::create(item);
    log("%f  %f", menu->getPosition().x, menu->getPosition().y);
    addChild(menu, 21);
    bucketItems_[static_cast<std::size_t>(i - 1)] = item;
    bucketMenus_[static_cast<std::size_t>(i - 1)] = menu;
  }
  for (int i = 0; i < kBucketCount; ++i) {
    bucketMenus_[static_cast<std::size_t>(i)]->setPosition(DesignSpace::point(bucketPositions()[static_cast<std::size_t>(i)]));
  }

  // 9. Tools.
  auto tool = [this](const char* file, float x, float y) {
    Sprite* s = Sprite::create(file);
    DesignSpace::setScreenScale(s);
    s->setPosition(DesignSpace::point(x, y));
    addChild(s, 21);
    return s;
  };
  roller_ = tool("Phase_tool_roller.png", 660, 181);
  brush_ = tool("Phase1_brush.png", 540, 135);
  spray_ = tool("Phase1_colors-spry.png", 784, 244);

  // 10. Coverage markers: invisible, but their boxes are what the stamp consumes.
  for (int i = 0; i < kMarkerCount; ++i) {
    Sprite* m = Sprite::create(kDab);
    // This scale sets the size of the marker's box, and so how near a stamp must come to take it.
    // Changing it changes how soon the finale is reached.
    m->setScale(DesignSpace::uniformScale(1.3f));
    m->setColor(Color3B{255, 255, 0});
    addChild(m, 21);
    m->setVisible(false);
    TouchSprite[static_cast<std::size_t>(i)] = m;
  }
  for (int i = 0; i < kMarkerCount; ++i) {
    TouchSprite[static_cast<std::size_t>(i)]->setPosition(DesignSpace::point(Marker_Positions()[static_cast<std::size_t>(i)]));
  }

  // 11. The canvas: the window's size at its centre (in landscape 1024 fx by 768 fy at design (512, 384)).
  // Drawing maps the whole window onto it, so only this size shows each stamp where it was laid; the
  // design-space size would shift and squash the paint on a portrait window.
  Paint_Canvas = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
  Paint_Canvas->setPosition(win.width / 2, win.height / 2);
  addChild(Paint_Canvas, 15);

  // 12. The stamp, parked under the background between strokes.
  Brush_Stamp = Sprite::create(kDab);
  Brush_Stamp->setScale(DesignSpace::uniformScale(1.5f));
  Brush_Stamp->setPosition(Vec2(5454, 456645));
  Brush_Stamp->setColor(kStartTint);
  // At -1 the stamp's ordinary drawing is covered by the background. Paint appears only through
  // the extra visit in stampAt, which draws it into the canvas.
  addChild(Brush_Stamp, -1);
  // The source is added as it is, and the old paint is weighted by one minus the source alpha.
  // Where the dab is opaque it replaces the colour below; where its alpha is 0.5, half of the old
  // paint remains.
  Brush_Stamp->setBlendFunc(BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA});

  // 13. The mask node: the scenery with the wall's shape cut out, over the canvas.
  mask_sprite = CCMask_For_Nail::createMaskForObject(background_, paper1_, houseShadow_, door_, Wall_Mask);
  // The wall sprite is passed last and supplies the shape. It has to exist, placed and scaled,
  // before this call, as do the other four objects.
  if (mask_sprite) {
    addChild(mask_sprite, 15);
    mask_sprite->mask();
  }

  // 14. Setting panel (the replay menu follows its hide and show once it exists).
  create_SettingPanel(this);

  // 15. Replay, enabled from the start.
  replayItem_ = MenuItemImage::create("Common_Replay.png", "Common_Replay.png",
                                      [this](Ref* sender) { ReplayCall(sender); });
  replayItem_->setScale(u);
  replayMenu_ = Menu::create(replayItem_);
  replayMenu_->setPosition(DesignSpace::point(100, 700));
  addChild(replayMenu_, 100);
  if (settingPanel_) settingPanel_->setReplayNode(replayMenu_, true);

  // 16. Rain, parked.
  rain_ = ParticleSystem::create("Rain_Big.plist");
  if (rain_) {
    DesignSpace::setScreenScale(rain_);
    rain_->setPosition(parked());
    addChild(rain_, 22);
  }

  // 17. The brush is the tool at the start.
  brush_->setScale(DesignSpace::uniformScale(1.1f));
  // Together with the stamp scale of 1.5 from step 12, this gives the tool and stamp size that
  // pickTool(2) would set, but without its tap sound.
  Selected_Tool = 2;

  // 18. The burst layer (never fired here).
  particleLayer_ = ParticleSetup::create();
  if (particleLayer_) addChild(particleLayer_);

  // 19. Intro voice; touch comes on when its slot is over.
  runAction(Sequence::create({
      DelayTime::create(kIntroDelay),
      CCSoundAction::create(kIntroVoice, kIntroVoiceLength),
      CallFunc::create([this] { Touch_Enable(); }),
  }));

  // 20. Idle reminder.
  schedule(schedule_selector(Phase1_PaintView::Idle_Sound), kIdleInterval);

  // 21. Wash backdrop, parked.
  Wash_Backdrop = Sprite::create("Complete_PopupBg.png");
  DesignSpace::setScreenScale(Wash_Backdrop);
  Wash_Backdrop->setPosition(parked());
  addChild(Wash_Backdrop, 21);
  return true;
}

// Called from two places: at the end of the intro sequence and by the timer that ReplayCall
// starts. What ReplayCall disables must be enabled again here, or it would stay dead after a wash.
void Phase1_PaintView::Touch_Enable(float) {
  setTouchEnabled(true);
  for (MenuItemImage* item : bucketItems_) item->setEnabled(true);
  replayItem_->setEnabled(true);
}

// Undoes both changes made to a taken marker, its position and its opacity. The markers remain
// invisible, because setVisible(false) from init still holds.
void Phase1_PaintView::Touch_Sprite_Postition() {
  for (int i = 0; i < kMarkerCount; ++i) {
    TouchSprite[static_cast<std::size_t>(i)]->setPosition(DesignSpace::point(Marker_Positions()[static_cast<std::size_t>(i)]));
  }
  for (Sprite* m : TouchSprite) m->setOpacity(255);
}

// --- touches --------------------------------------------------------------------------------------

Vec2 Phase1_PaintView::touchLocation(const Touch* touch, bool previous) const {
  // Everything compared with the touch, from tool boxes to markers, is a child of this layer, so
  // both the current and the previous point are converted to its space.
  return convertToNodeSpace(previous ? touch->getPreviousLocation() : touch->getLocation());
}

void Phase1_PaintView::pickTool(int tool) {
  AudioEngine::getInstance().playEffect(kTap);
  const float u = DesignSpace::uniformScale();
  roller_->setScale(tool == 1 ? 1.1f * u : u);
  brush_->setScale(tool == 2 ? 1.1f * u : u);
  spray_->setScale(tool == 3 ? 1.1f * u : u);
  static constexpr float kStampScale[] = {0, 2.0f, 1.5f, 3.0f};
  Brush_Stamp->setScale(DesignSpace::uniformScale(kStampScale[tool]));
  Selected_Tool = tool;
}

// Moves the stamp but lays no paint, so a tap without any movement leaves the wall as it was. The
// reminder stops here and starts again when the touch ends.
void Phase1_PaintView::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches.front(), false);
  Brush_Stamp->setPosition(touchPoint_);
  unschedule(schedule_selector(Phase1_PaintView::Idle_Sound));

  // Tested in this order, so the roller wins where tool boxes overlap.
  if (roller_->getBoundingBox().containsPoint(touchPoint_)) pickTool(1);
  else if (brush_->getBoundingBox().containsPoint(touchPoint_)) pickTool(2);
  else if (spray_->getBoundingBox().containsPoint(touchPoint_)) pickTool(3);
}

// Call it only between begin and end of Paint_Canvas; visit draws into whatever target is current,
// which would otherwise be the screen.
void Phase1_PaintView::stampAt(const Vec2& p) {
  Brush_Stamp->setPosition(p);
  Brush_Stamp->visit();
}

void Phase1_PaintView::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  const Touch* touch = touches.front();
  touchPoint_ = touchLocation(touch, false);
  HideSettingPanel();
  unschedule(schedule_selector(Phase1_PaintView::Idle_Sound));

  // The loop plays while the finger is over the wall's box; praise runs exactly while it plays.
  AudioEngine& audio = AudioEngine::getInstance();
  if (Wall_Mask->getBoundingBox().containsPoint(touchPoint_)) {
    // The flag lets the first move onto the wall start the loop and the praise timer; later moves
    // skip this, or each would add another loop and lose the id of the one before.
    if (Painting_Sound == 0) {
      schedule(schedule_selector(Phase1_PaintView::Appreciation), kAppreciationInterval);
      Painting_Sound_Id = audio.playEffect(kPaintLoop, true);
      Painting_Sound = 1;
    }
  } else {
    stopPaintingSound();
  }

  // One stamp per point of travel, ending exactly on the current point.
  const Vec2 current = touchPoint_;
  const Vec2 previous = touchLocation(touch, true);
  Paint_Canvas->begin();
  const float d = current.distance(previous);
  // Handled apart because the other branch divides by d.
  if (d == 0) {
    stampAt(current);
  } else {
    // Runs from near the previous point down to n = 0, the current one. For d = 3.5 it starts at n
    // = 3 with t = 0.86 and lays four stamps; for d = 0.5 it lays one, at the current point.
    // Ending there matters, since the coverage probe reads the stamp's box afterwards.
    for (int n = static_cast<int>(d); n >= 0; --n) {
      const float t = static_cast<float>(n) / d;
      stampAt(current + (previous - current) * t);
    }
  }
  Paint_Canvas->end();

  // Coverage is tested at the end point only.
  const int before = count_touch;
  const Rect probe = Brush_Stamp->getBoundingBox();
  for (Sprite* m : TouchSprite) {
    if (!probe.intersectsRect(m->getBoundingBox())) continue;
    // Out of the probe's reach, so a marker is counted once until a wash puts it back.
    m->setOpacity(0);
    m->setPosition(parked());
    ++count_touch;
    log("count_touch==%d", count_touch);
  }
  // One move can take several markers, so the count may jump past the threshold and a test for
  // equality could miss it. Comparing the values before and after the move fires on the crossing
  // itself and not on later moves.
  if (before < kFinaleCount && count_touch >= kFinaleCount) runFinale();
}

// Silences everything first, so that the voice and burst started below are not cut off with the
// old sounds. Touch input stays on, and the child can go on painting.
void Phase1_PaintView::runFinale() {
  AudioEngine& audio = AudioEngine::getInstance();
  audio.stopAllEffects();
  runAction(CCSoundAction::create(kFinaleVoice, 4.0f));
  log("Complete View");
  audio.playEffect(kFinaleBurst);

  if (ParticleSystem* burst = ParticleSystem::create("PhaseCompleteParticle.plist")) {
    DesignSpace::setScreenScale(burst);
    burst->setPosition(DesignSpace::point(512, 384));
    addChild(burst, ParticleSetup::kBurstZ);
  }

  // With the flag back at 0, the next move over the wall starts the loop and the praise afresh.
  Painting_Sound = 0;
  audio.stopEffect(Painting_Sound_Id);
  count_touch = 126;
  unschedule(schedule_selector(Phase1_PaintView::Appreciation));

  OpenSettingPanel();
  if (settingPanel_) settingPanel_->pulseMapItem(1.2f);
}

// Timer, flag and loop have to end together, because onTouchesMoved looks at the flag alone to
// decide whether to start them. It is called on each move outside the wall's box too, even if
// nothing is playing.
void Phase1_PaintView::stopPaintingSound() {
  unschedule(schedule_selector(Phase1_PaintView::Appreciation));
  Painting_Sound = 0;
  AudioEngine::getInstance().stopEffect(Painting_Sound_Id);
}

void Phase1_PaintView::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  touchPoint_ = touchLocation(touches.front(), false);
  endStroke();
}

void Phase1_PaintView::onTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
  // Otherwise the loop, the praise and the hidden panel would last until some later touch ends.
  if (touches.empty()) return;
  endStroke();
}

// The common end of a lifted and a cancelled touch. It lays no paint; the last stamp is the one
// from the last move.
void Phase1_PaintView::endStroke() {
  ShowSettingPanel();
  stopPaintingSound();
  log("TouchSprite[%d]->setPosition(ccp(POSX*%2.0f,POSY*%2.0f));", markerIndex_, touchPoint_.x, touchPoint_.y);
  // Afresh: a full 10 s from this lift.
  unschedule(schedule_selector(Phase1_PaintView::Idle_Sound));
  schedule(schedule_selector(Phase1_PaintView::Idle_Sound), kIdleInterval);
}

void Phase1_PaintView::onBackKey() { leaveForMap(); }

void Phase1_PaintView::leaveForMap() {
  AudioEngine::getInstance().stopAllEffects();
  // Turned off before the scene change, so a second press cannot ask for another replacement. The
  // effects are stopped first because the looping paint sound would not end by itself.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

// --- colours and voices -----------------------------------------------------------------------------

void Phase1_PaintView::ColorSelected(Ref* sender) {
  auto* item = static_cast<MenuItemImage*>(sender);
  // Not restarted here: the next touch end on the layer does that.
  unschedule(schedule_selector(Phase1_PaintView::Idle_Sound));
  AudioEngine::getInstance().playEffect(kTap);
  // Picks made while the latch is set still change the colour but bring no further compliment;
  // Color_Selection reopens it after kComplimentLatch.
  if (!Compliment_Latch) {
    Color_Selection_Appreciation();
    Compliment_Latch = 1;
    scheduleOnce(schedule_selector(Phase1_PaintView::Color_Selection), kComplimentLatch);
  }
  const float u = DesignSpace::uniformScale();
  for (MenuItemImage* b : bucketItems_) b->setScale(u);
  item->setScale(1.1f * u);
  // Reverses the tag given in init: bucket 9 gives index 8 and the tint {245, 163, 1}. Paint
  // already on the canvas keeps its colour, because the tint applies only to stamps drawn from now
  // on.
  const int index = item->getTag() - kBucketTagBase - 1;
  if (index >= 0 && index < kBucketCount) Brush_Stamp->setColor(Stamp_Colours()[static_cast<std::size_t>(index)]);
}

void Phase1_PaintView::Color_Selection(float) { Compliment_Latch = 0; }

void Phase1_PaintView::Color_Selection_Appreciation() {
  AudioEngine::getInstance().playEffect(complimentLines()[engine::arc4random() % complimentLines().size()]);
}

void Phase1_PaintView::Appreciation(float) {
  AudioEngine::getInstance().playEffect(appreciationLines()[engine::arc4random() % appreciationLines().size()]);
}

void Phase1_PaintView::Idle_Sound(float) {
  AudioEngine::getInstance().playEffect(idleLines()[engine::arc4random() % idleLines().size()]);
}

// --- rain wash --------------------------------------------------------------------------------------

void Phase1_PaintView::ReplayCall(Ref*) {
  // Existing sounds are stopped before the click and the rain begin, otherwise those would be
  // stopped as well.
  AudioEngine& audio = AudioEngine::getInstance();
  audio.stopAllEffects();
  audio.playEffect(kReplayClick);
  // Blocks a second wash while this one runs; the Touch_Enable timer below makes the button usable
  // again.
  replayItem_->setEnabled(false);

  runAction(CCSoundAction::create(kRainSound, kRainLength));
  scheduleOnce(schedule_selector(Phase1_PaintView::Touch_Enable), kWashTouchDelay);

  Wash_Overlay->setPosition(DesignSpace::point(405, 542));
  if (rain_) rain_->setPosition(DesignSpace::point(512, 750));
  // The canvas is cleared only after the fade is complete, so the paint seems to wash away
  // gradually although it vanishes in one step.
  Wash_Overlay->runAction(Sequence::create({
      FadeIn::create(kWashFade),
      CallFunc::create([this] { ClearTexture(); }),
  }));

  setTouchEnabled(false);
  const float u = DesignSpace::uniformScale();
  for (MenuItemImage* b : bucketItems_) {
    b->setEnabled(false);
    b->setScale(u);
  }
  Wash_Backdrop->setPosition(DesignSpace::point(512, 384));
  if (rain_) {
    // Parks the rain after kRainStop. ClearTexture parks it too, so it is gone at the earlier of
    // the two moments.
    rain_->runAction(Sequence::create({
        DelayTime::create(kRainStop),
        MoveTo::create(0.0f, parked()),
    }));
  }
}

void Phase1_PaintView::ClearTexture() {
  Wash_Backdrop->setPosition(parked());
  // The overlay is hidden before it moves, or it would be seen sliding away for 0.2 s. Show and
  // the fade-out then run at the parking point and leave it visible but transparent; without Show,
  // the next wash would fade in a sprite that is still hidden.
  Wash_Overlay->runAction(Sequence::create({
      Hide::create(),
      CallFunc::create([this] { ClearTexture1(); }),
      MoveTo::create(0.2f, parked()),
      Show::create(),
      FadeOut::create(0.1f),
  }));
  if (rain_) rain_->setPosition(parked());
}

void Phase1_PaintView::ClearTexture1() {
  // Zero alpha makes the canvas fully transparent, so the unpainted wall at z 14 shows through.
  // The rest returns tool, tint and stamp size to their values from init.
  Paint_Canvas->clear(0, 0, 0, 0);
  Brush_Stamp->setColor(kStartTint);
  const float u = DesignSpace::uniformScale();
  brush_->setScale(1.1f * u);
  roller_->setScale(u);
  spray_->setScale(u);
  Selected_Tool = 2;
  // ReplayCall has already set all buckets to normal size, so only the last one, whose white is
  // one step from kStartTint, needs enlarging.
  bucketItems_[kBucketCount - 1]->setScale(1.1f * u);
  // The count and the markers must be reset together: a zero count with the markers still parked
  // would leave too little to collect, and the finale could not be earned again.
  count_touch = 0;
  Touch_Sprite_Postition();
  Brush_Stamp->setScale(DesignSpace::uniformScale(1.5f));
}
