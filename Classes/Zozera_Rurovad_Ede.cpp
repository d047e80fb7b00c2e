/*
 * Builds the scrolling map and turns touches into either map movement or a change of scene. init
 * creates the background layer first, because the scenery builders add their sprites to it and
 * store the six tappable ones that site() later returns. Drags do not move the background
 * directly: they shift Dummy_Follow, and a Follow action started by the first drag makes the
 * background track it. A touch that ends on a site goes through openSite, which shuts off input
 * and schedules one of the Phase callbacks to replace the scene. Level_No, First_Play and
 * isMultiLanguagePopupOpen live outside the object, so they outlast a single map.
 */
#include "Zozera_Rurovad_Ede.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "CCEffects.h"
#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "HelloWorld.h"
#include "LanguageSelection.h"
#include "ParticleSetup.h"
#include "Phase1_PaintView.h"
#include "Phase2_Crain.h"
#include "Phase3_JCB.h"
#include "Phase5_Terrace_View.h"
#include "Phase6_roadClean.h"
#include "RCC_View.h"
#include "demoClass.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

int First_Play = 0;

namespace {

// Two design-space spots per level. layer is where the background itself is put; follow is where
// the hidden target waits, and it starts to matter once the first drag makes the background track
// that target.
struct SitePlaces {
  Vec2 layer, follow;
};

// Index = Level_No; entry 0 is never used.
constexpr SitePlaces kPlaces[7] = {
    {{0, 0}, {512, 384}},        {{37, 267}, {500, 130}},   {{544, 497}, {0, -180}},
    {{505, -229}, {50, 600}},    {{544, -604}, {50, 850}},  {{-497, -143}, {1130, 530}},
    {{-537, -604}, {1530, 960}},
};

// Table values and literals are in design units and have to pass through here before they reach a
// node; the result depends on the screen, so it is worked out at run time.
Vec2 design(float x, float y) { return DesignSpace::point(x, y); }
Vec2 design(const Vec2& p) { return DesignSpace::point(p); }

// Guards the lookups by Level_No: 0 or a number above 6 leaves the default positions in place
// instead of indexing kPlaces with it.
bool validLevel(int level) { return level >= 1 && level <= 6; }

// --- idle recipes: each returns a forever-repeating action --------------------------------------

Action* sway(float a) {
  // RotateTo aims at absolute angles, so the swing stays centred on upright and cannot drift
  // however long it repeats. One full cycle takes 3.4 s.
  return RepeatForever::create(Sequence::create({RotateTo::create(1.7f, -a), RotateTo::create(1.7f, a)}));
}

// The wait is drawn once per sprite and kept for every cycle.
Action* delayedSway() {
  // The random fraction runs from 0 to 1, which gives a wait of 0.2 to 0.9 s. As the wait is part
  // of the repeated sequence, cycles last 3.6 to 4.3 s and neighbouring trees fall out of step.
  const float d = 0.2f + 0.7f * static_cast<float>(static_cast<double>(engine::arc4random()) / 4294967295.0);
  return RepeatForever::create(
      Sequence::create({DelayTime::create(d), RotateTo::create(1.7f, -1), RotateTo::create(1.7f, 1)}));
}

Action* beeSwing() {
  return RepeatForever::create(Sequence::create({RotateTo::create(1, -3), RotateTo::create(1, 3)}));
}

// The targets are absolute scales, so m has to be the same factor the sprite was created with, or
// the first pulse would resize it. With m = 0.6 the sprite swings between 0.6 and 0.61 in x and
// between 0.6 and 0.615 in y, times the screen factors, five times a second.
Action* enginePulse(float m) {
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY();
  return RepeatForever::create(Sequence::create(
      {ScaleTo::create(0.1f, (m + 0.01f) * fx, (m + 0.015f) * fy), ScaleTo::create(0.1f, m * fx, m * fy)}));
}

// Down by k, then back up by k past the start with an overshoot; k is a vertical design distance.
Action* bob(Node* node, float d, float k) {
  // The position is read once, here, so the node must already be placed. Both ends are absolute:
  // from the second cycle on the node travels the full 2k between them rather than starting from
  // its original height.
  const Vec2 p = node->getPosition();
  const float dy = k * DesignSpace::POSY();
  return RepeatForever::create(Sequence::create({DelayTime::create(d), MoveTo::create(3, Vec2(p.x, p.y - dy)),
                                                 EaseBackOut::create(MoveTo::create(3, Vec2(p.x, p.y + dy)))}));
}

Action* frameLoop(const std::vector<std::string>& frames, float perFrame) {
  return RepeatForever::create(Animate::create(Animation::create(frames, perFrame)));
}

// One bee's looped flight in design units and seconds. A startScale of 0 keeps the bee invisible
// until the grow step; wait comes before that step and end comes after the bee has shrunk away.
struct BeeFlight {
  Vec2 start;
  float startScale, wait, grow;
  Vec2 first, second, third;
  float end;
};

// The different wait and end values keep the three bees apart: their cycles last 8.6, 10.0 and
// 11.1 s, so the group does not repeat in unison.
constexpr BeeFlight kRiverBees[3] = {
    {{-420, 765}, 1, 0, 0.8f, {-480, 765}, {-420, 765}, {-445, 760}, 0.8f},
    {{-420, 760}, 0, 1.0f, 0.8f, {-480, 785}, {-420, 755}, {-445, 760}, 1.2f},
    {{-420, 750}, 0, 1.5f, 0.8f, {-480, 735}, {-420, 785}, {-445, 760}, 1.8f},
};
constexpr BeeFlight kCraneBees[3] = {
    {{1000, 1043}, 1, 0, 0.8f, {920, 1083}, {1000, 1043}, {965, 1028}, 0.8f},
    {{1000, 1043}, 0, 0, 1.0f, {920, 1043}, {1000, 1043}, {965, 1028}, 1.2f},
    {{1000, 1043}, 0, 0, 1.2f, {920, 1003}, {1000, 1043}, {965, 1028}, 1.5f},
};

// Start position and start scale are not applied here; the caller gives them to the sprite. They
// matter in the first cycle alone, since later cycles begin at the third point, where the bee
// shrank to nothing.
Action* beeFlight(const BeeFlight& b) {
  std::vector<FiniteTimeAction*> cycle;
  // A zero wait adds no step at all. A positive one is part of the loop, so it is served again in
  // each cycle and not just before the first flight.
  if (b.wait > 0) cycle.push_back(DelayTime::create(b.wait));
  cycle.push_back(ScaleTo::create(b.grow, DesignSpace::POSX(), DesignSpace::POSY()));
  cycle.push_back(MoveTo::create(2, design(b.first)));
  // The picture is mirrored for the leg back and restored before the last one, so the next cycle
  // begins unmirrored.
  cycle.push_back(FlipX::create(true));
  cycle.push_back(MoveTo::create(2, design(b.second)));
  cycle.push_back(FlipX::create(false));
  cycle.push_back(MoveTo::create(2, design(b.third)));
  cycle.push_back(ScaleTo::create(1, 0));
  cycle.push_back(DelayTime::create(b.end));
  return RepeatForever::create(Sequence::create(cycle));
}

// Frames are shown in list order for the time given to frameLoop: at 3 s per frame the street
// light needs 6 s for a round and the traffic light 9 s.
const std::vector<std::string> kStreetLight = {"MAP_light1_ON.png", "MAP_light1.png"};
const std::vector<std::string> kTrafficLight = {"MAP_TLight_2.png", "MAP_TLight_3.png", "MAP_TLight_1.png"};
const std::vector<std::string> kFlag = {"MAP_Flag_1.png", "MAP_Flag_2.png", "MAP_Flag_3.png"};
const std::vector<std::string> kRoller = {"MAP_Roller_4.png", "MAP_Roller_7.png", "MAP_Roller_1.png"};
// The second picture appears twice so that the loop swings 3, 2, 1, 2 and back to 3 instead of
// jumping from 1 to 3.
const std::vector<std::string> kCraneFrames = {"MAP_C_cren3.png", "MAP_C_cren2.png", "MAP_C_cren1.png", "MAP_C_cren2.png"};

// Numbers the names from 1 to 6 without padding, giving MAP_Glass_1.png to MAP_Glass_6.png. At the
// 0.5 s per frame used by create_Cren the loop takes 3 s.
std::vector<std::string> glassFrames() {
  std::vector<std::string> frames;
  char name[32];
  for (int i = 1; i <= 6; ++i) {
    std::snprintf(name, sizeof name, "MAP_Glass_%d.png", i);
    frames.emplace_back(name);
  }
  return frames;
}

const Vec2 kBottom(0.5f, 0.0f);
const Vec2 kTop(0.5f, 1.0f);
const Vec2 kCentre(0.5f, 0.5f);

// A scenery sprite on `parent`: per-axis screen scale m, anchor, design position, z.
Sprite* scenery(Node* parent, const char* file, float x, float y, float m = 1, const Vec2& anchor = kCentre,
                int z = 1) {
  Sprite* s = Sprite::create(file);
  // A picture that cannot be created is left out and the map is built without it. Callers that use
  // the result directly have to test it; the others hand it to run, which accepts null.
  if (!s) return nullptr;
  DesignSpace::setScreenScale(s, m, m);
  s->setAnchorPoint(anchor);
  s->setPosition(design(x, y));
  parent->addChild(s, z);
  return s;
}

// Lets a scenery call be nested directly as the first argument, since a null sprite or null action
// is simply skipped.
void run(Node* node, Action* action) {
  if (node && action) node->runAction(action);
}

}  // namespace

Scene* Zozera_Rurovad_Ede::scene() {
  return Scene::createWithLayer(Zozera_Rurovad_Ede::create());
}

Zozera_Rurovad_Ede::~Zozera_Rurovad_Ede() = default;

bool Zozera_Rurovad_Ede::init() {
  if (!Layer::init()) return false;
  isMainScreen = false;
  GoogleAnalytics::sendScreen("brindlewerks_Zozera_Rurovad_Ede");
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  setBackKeyEnabled(true);

  // Cached textures are dropped before the map creates its first sprite, so the pictures of the
  // scene before it do not stay in the cache next to the large map pictures.
  TextureCache::getInstance().removeAllTextures();
  TextureCache::getInstance().removeUnusedTextures();

  // With the music setting at any value other than 1, the background music is left exactly as the
  // previous scene had it, neither stopped nor restarted.
  if (music == 1) {
    AudioEngine& audio = AudioEngine::getInstance();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic(kMusic, true);
    audio.setBackgroundMusicVolume(1.0f);
  }
  demoClass::KELPromotion_ShowMoreButton();
  scheduleOnce(schedule_selector(Zozera_Rurovad_Ede::Fullad), kAdDelay);

  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY();
  // Everything that scrolls is a child of this layer. The two buttons and the language popup are
  // added to the map scene's own layer with a higher z, so they stay put and lie on top while the
  // map moves.
  Layer_Background = Layer::create();
  Layer_Background->setContentSize(Size(2048 * fx, 1526 * fy));
  addChild(Layer_Background, 5);

  mapPicture_ = Sprite::create("MAP_background.png");
  DesignSpace::setScreenScale(mapPicture_, 1.1f, 1.1f);
  mapPicture_->setPosition(design(512, 384));
  Layer_Background->addChild(mapPicture_);

  // Its z of -1 puts it behind the map picture, which hides it. It is a child of the background,
  // so its position is in map coordinates and does not change when the background moves.
  Dummy_Follow = Sprite::create("MAP_manhole.png");
  Dummy_Follow->setScale(DesignSpace::uniformScale());
  Dummy_Follow->setPosition(design(512, 384));
  Layer_Background->addChild(Dummy_Follow, -1);

  // The builders need Layer_Background to exist, and they fill the site pointers: the excavator
  // and block house come from the river part, the colour house and slab from the RCC part, the
  // crane house and road cleaner from the last one.
  Create_River();
  create_RCC();
  create_Trees();
  create_Cren();

  // Returns a new action per call, because a running action belongs to one node and the two
  // buttons cannot share it. One turn of 0.5 s is followed by a 3 s rest.
  auto spin = [] {
    return RepeatForever::create(Sequence::create({RotateBy::create(0.5f, 360), DelayTime::create(3)}));
  };
  languageButton_ = Sprite::create("Mainscreen_multy.png");
  languageButton_->setScale(DesignSpace::uniformScale());
  languageButton_->setPosition(design(960, 710));
  addChild(languageButton_, 10);
  languageButton_->runAction(spin());

  backItem_ = MenuItemImage::create("back.png", "back.png", [this](Ref* sender) { BackCall(sender); });
  backItem_->setScale(DesignSpace::uniformScale());
  backMenu_ = Menu::create(backItem_);
  backMenu_->setPosition(design(860, 710));
  addChild(backMenu_, 10);
  backItem_->runAction(spin());

  // Fills entries 1 to 6, matching Level_No; the remaining entries of the array stay at zero and
  // are not read here.
  for (int i = 1; i <= 6; ++i) Level_Positions[i] = design(kPlaces[i].layer);
  // Level 6 is where the tour sets out, which is why Intro_Tour has no leg for it. It is also the
  // fallback view on later visits when Level_No is out of range.
  Layer_Background->setPosition(Level_Positions[6]);

  if (First_Play == 0) {
    // Set as soon as the tour starts rather than when it ends, so leaving the map halfway through
    // still counts as having had it.
    First_Play = 1;
    Layer_Background->runAction(Intro_Tour());
    // Touch comes on at 16 s, during the last leg, which runs from 15 s to 18 s.
    scheduleOnce(schedule_selector(Zozera_Rurovad_Ede::set_Touch), kTourTouchDelay);
  } else {
    setTouchEnabled(true);
    if (validLevel(Level_No)) Layer_Background->setPosition(Level_Positions[Level_No]);
  }
  // Placed even though no Follow runs yet: the first drag moves the target on from this spot, so
  // it has to lie near the site in view or the map would jump far away.
  if (validLevel(Level_No)) Dummy_Follow->setPosition(design(kPlaces[Level_No].follow));

  // Lives in the background at z 100, above the scenery. openSite can therefore pass it a point in
  // map coordinates without converting it.
  particleLayer_ = ParticleSetup::create();
  Layer_Background->addChild(particleLayer_, 100);
  return true;
}

FiniteTimeAction* Zozera_Rurovad_Ede::Intro_Tour() {
  struct Leg {
    int level;
    float seconds;
  };
  // Pairs of level and travel time. The order is the reverse of the level numbers, and 3 + 5 + 3 +
  // 4 + 3 gives the 18 s; the zero-length delays between the legs add nothing to it.
  static constexpr Leg kLegs[] = {{5, 3}, {4, 5}, {3, 3}, {2, 4}, {1, 3}};
  std::vector<FiniteTimeAction*> legs;
  for (const Leg& leg : kLegs) {
    legs.push_back(MoveTo::create(leg.seconds, design(kPlaces[leg.level].layer)));
    legs.push_back(DelayTime::create(0));
  }
  return Sequence::create(legs);
}

void Zozera_Rurovad_Ede::set_Touch(float) { setTouchEnabled(true); }

void Zozera_Rurovad_Ede::Fullad(float) { demoClass::ShowFullScreenAd(); }

// Null means an index outside the enum or a site whose picture could not be created, so callers
// must test the result.
Sprite* Zozera_Rurovad_Ede::site(int i) const {
  switch (i) {
    case kCrane: return craneHouse_;
    case kRoadCleaner: return roadCleaner_;
    case kColourHouse: return colourHouse_;
    case kSlab: return slabSite_;
    case kBlockHouse: return blockHouse_;
    case kExcavator: return excavatorSite_;
    default: return nullptr;
  }
}

// --- input ---------------------------------------------------------------------------------------

Vec2 Zozera_Rurovad_Ede::touchLocation(const std::vector<Touch*>& touches, Node* space) const {
  // Reads the first touch without checking it; the three handlers return early on an empty list or
  // a null entry before calling this. Further fingers are ignored.
  return space->convertTouchToNodeSpace(touches[0]);
}

void Zozera_Rurovad_Ede::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches[0]) return;
  touchPoint_ = touchLocation(touches, this);
  // Both references restart at the new finger position; otherwise the first move would include the
  // distance from where the previous drag ended.
  xReference_ = touchPoint_;
  yReference_ = touchPoint_;

  // The button is a child of this layer, so the point is tested in this layer's space. The flag
  // keeps a second tap from stacking another popup on the first.
  if (languageButton_->getBoundingBox().containsPoint(touchPoint_) && !isMultiLanguagePopupOpen) {
    AudioEngine::getInstance().playEffect(kClick, false);
    // Raised when the finger goes down, so the end of this same touch already sees it and cannot
    // open a site lying under the button.
    isMultiLanguagePopupOpen = true;
    logLine("HD");
    CCEffects::BouncingJelly_Circle(languageButton_, 0.2f, 0);
    languagePopup_ = LanguageSelection::create();
    if (languagePopup_) {
      languagePopup_->setTag(kPopupTag);
      addChild(languagePopup_, kPopupZ);
    }
  }
  Tap_Ignore = 0;
}

void Zozera_Rurovad_Ede::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches[0]) return;
  const Vec2 p = touchLocation(touches, this);
  touchPoint_ = p;
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY();

  log("location X=%f", p.x);
  log("BeganLocation X=%f", xReference_.x);
  log("nMoveX=%f,%f,%f", xReference_.x, p.x, p.x - xReference_.x);

  // Moving the target against the finger moves the map with it.
  float nx = Dummy_Follow->getPositionX() - (p.x - xReference_.x);
  log("nextPos=%f", nx);
  log("Layer_Background=%f", Layer_Background->getPositionX());
  log("Dummy_Follow=%f", Dummy_Follow->getPositionX());
  // The limits are design values and are scaled like the position they are compared with. With a
  // factor of 1, a target pushed to 1060 is set to 1048.
  if (nx < kMinX * fx) nx = kClampMinX * fx;
  else if (nx > kMaxX * fx) nx = kClampMaxX * fx;
  Dummy_Follow->setPositionX(nx);
  // Updated even when the target was clamped, so finger travel beyond the edge is not saved up and
  // the map reacts as soon as the finger turns round.
  xReference_ = p;

  float ny = Dummy_Follow->getPositionY() - (p.y - yReference_.y);
  if (ny < kMinY * fy) ny = kClampMinY * fy;
  else if (ny > kMaxY * fy) ny = kClampMaxY * fy;
  Dummy_Follow->setPositionY(ny);
  yReference_ = p;

  // One follow for the rest of the map's life; later steps only move the target.
  if (!following_) {
    // The flag keeps later move events from adding another Follow on the same layer. Until this
    // first one runs, the background stays where init or the tour has put it.
    following_ = true;
    Layer_Background->runAction(Follow::create(Dummy_Follow));
  }

  log("Layer X %3f", Layer_Background->getPositionX());
  log("Layer Y %3f", Layer_Background->getPositionY());
  log("X : %f , Y : %f", p.x, p.y);
}

void Zozera_Rurovad_Ede::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty() || !touches[0]) {
    Tap_Ignore = 0;
    return;
  }
  // Sites are children of the background, so their boxes are in its space and the touch has to be
  // converted there; the scroll offset is then accounted for. The window test below needs the same
  // touch in this layer's space instead.
  const Vec2 p = touchLocation(touches, Layer_Background);
  touchPoint_ = p;

  // Only a touch that ends off the window is ignored: taps and drag ends over a site both open it.
  const Size win = Director::getInstance()->getWinSize();
  const Vec2 inMap = touchLocation(touches, this);
  Tap_Ignore = Rect(0, 0, win.width, win.height).containsPoint(inMap) ? 0 : 1;

  if (Tap_Ignore == 0 && !isMultiLanguagePopupOpen) {
    // The first match in enum order wins where boxes overlap, and the loop stops there so that one
    // touch opens one site. The boxes are read at this moment, which matters for the road cleaner
    // because it keeps driving.
    for (int i = 0; i < kSiteCount; ++i) {
      Sprite* s = site(i);
      if (s && s->getBoundingBox().containsPoint(p)) {
        openSite(i, p);
        break;
      }
    }
  }
  Tap_Ignore = 0;
}

// Expects i from 0 to kSiteCount - 1 and does not check it. p is in background coordinates and
// serves only to place the particles.
void Zozera_Rurovad_Ede::openSite(int i, const Vec2& p) {
  struct SiteOpen {
    const char* line;
    SEL_SCHEDULE callback;
  };
  // Rows must stay in the order of the Site enum, because i indexes them directly. The Phase
  // numbers follow another order: kSlab, index 3, runs Phase4, and kExcavator, index 5, runs
  // Phase3.
  static const SiteOpen kOpen[kSiteCount] = {
      {"Cren View", schedule_selector(Zozera_Rurovad_Ede::Phase2)},
      {"Road Cleaning View", schedule_selector(Zozera_Rurovad_Ede::Phase6)},
      {"Color House View", schedule_selector(Zozera_Rurovad_Ede::Phase1)},
      {"RCC View", schedule_selector(Zozera_Rurovad_Ede::Phase4)},
      {"Terrese View", schedule_selector(Zozera_Rurovad_Ede::Phase5)},
      {"JCB View", schedule_selector(Zozera_Rurovad_Ede::Phase3)},
  };
  AudioEngine::getInstance().playEffect(kClick, false);
  // Touch and the back key go off at once, since the scene lives on for another second and a
  // further tap would schedule a second site on top of this one.
  setTouchEnabled(false);
  setBackKeyEnabled(false);
  demoClass::KELPromotion_HideMoreButton();
  if (particleLayer_) particleLayer_->ResetParticle(false, p, 0);
  logLine(kOpen[i].line);
  scheduleOnce(kOpen[i].callback, kSiteDelay);
}

// Timer targets for openSite, which schedules one of the six per opened site. The time argument is
// unused, and the next scene is built only when the timer fires.
void Zozera_Rurovad_Ede::Phase1(float) { Director::getInstance()->replaceScene(Phase1_PaintView::scene()); }
void Zozera_Rurovad_Ede::Phase2(float) { Director::getInstance()->replaceScene(Phase2_Crain::scene()); }
void Zozera_Rurovad_Ede::Phase3(float) { Director::getInstance()->replaceScene(Phase3_JCB::scene()); }
void Zozera_Rurovad_Ede::Phase4(float) { Director::getInstance()->replaceScene(RCC_View::scene()); }
void Zozera_Rurovad_Ede::Phase5(float) { Director::getInstance()->replaceScene(Phase5_Terrace_View::scene()); }
void Zozera_Rurovad_Ede::Phase6(float) { Director::getInstance()->replaceScene(Phase6_roadClean::scene()); }

void Zozera_Rurovad_Ede::onBackKey() {
  // An open popup takes the key press for itself: the first press closes it and stays on the map,
  // and a second one is needed to leave.
  if (isMultiLanguagePopupOpen) {
    isMultiLanguagePopupOpen = false;
    if (languagePopup_) {
      removeChild(languagePopup_, true);
      // Cleared after removal because the layer may have held the last reference; a stale pointer
      // would otherwise remain visible through languagePopup().
      languagePopup_ = nullptr;
    }
    demoClass::KELPromotion_ShowMoreButton();
    return;
  }
  AudioEngine::getInstance().stopAllEffects();
  // Switched off before the scene is replaced, so a quick second press does not ask for another
  // HelloWorld scene.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(HelloWorld::scene());
}

// Leaves the effects playing and the back key on, unlike the back key.
void Zozera_Rurovad_Ede::BackCall(Ref*) {
  AudioEngine::getInstance().playEffect(kClick, false);
  logLine("HD");
  CCEffects::BouncingJelly_Circle1(backItem_, 0.2f, 0);
  Director::getInstance()->replaceScene(HelloWorld::scene());
}

// --- scenery -------------------------------------------------------------------------------------

void Zozera_Rurovad_Ede::Create_River() {
  Layer* bg = Layer_Background;
  scenery(bg, "MAP_JCB_sand.png", -230, 820);
  excavatorSite_ = scenery(bg, "MAP_jcb01_part.png", -150, 870);
  scenery(bg, "MAP_JCB_stoan.png", -40, 930);
  scenery(bg, "MAP_JCB_stoan.png", -330, 960);
  scenery(bg, "MAP_pipe0.png", -90, 1080);
  scenery(bg, "MAP_tool-box.png", 40, 1010);
  scenery(bg, "MAP_river.png", -407, 590);
  Sprite* shoes = scenery(bg, "MAP_river_shues.png", -407, 550);
  // bob reads the sprite's position, so it is built only after scenery has placed the shoes. After
  // a 3 s wait they sink from 550 to 543 and then rise to 557, in design units.
  if (shoes) run(shoes, bob(shoes, 3, 7));
  blockHouse_ = scenery(bg, "MAP_block_hause.png", 100, 640);

  struct Flower {
    float x, y, m, d;
  };
  // Each flower has its own wait, making cycles of 6.8, 8 and 7.5 s, so they bob independently.
  for (const Flower& f : {Flower{-510, 620, 1, 0.8f}, Flower{-460, 580, 0.9f, 2}, Flower{-500, 540, 0.8f, 1.5f}}) {
    Sprite* s = scenery(bg, "MAP_river_flower.png", f.x, f.y, f.m);
    if (s) run(s, bob(s, f.d, 5));
  }
  scenery(bg, "MAP_Dust_box.png", -300, 700);
  scenery(bg, "MAP_Dust_box.png", -250, 420);
  // The shadow and its tree get the same sway with no random wait, which keeps them moving
  // together; delayedSway would pull them apart.
  run(scenery(bg, "MAP_River_tree_sedow.png", -480, 720, 1, kBottom), sway(1));
  scenery(bg, "MAP_jcb02_part.png", -540, 870, 1, kBottom);
  run(scenery(bg, "MAP_River_tree.png", -500, 670, 1, kBottom), sway(1));
  run(scenery(bg, "MAP_River_honey_bee1.png", -450, 775, 1, kTop), beeSwing());
  for (const BeeFlight& b : kRiverBees)
    run(scenery(bg, "MAP_River_honey_bee2.png", b.start.x, b.start.y, b.startScale), beeFlight(b));

  scenery(bg, "MAP_bus-stoap.png", -300, 400);
  run(scenery(bg, "MAP_light1.png", -420, 340), frameLoop(kStreetLight, 3));
  scenery(bg, "MAP_stop1.png", -180, 380);
  scenery(bg, "MAP_stop1.png", 130, 470);
  run(scenery(bg, "MAP_light1.png", 240, 530), frameLoop(kStreetLight, 3));
  run(scenery(bg, "MAP_light1.png", -210, 1300), frameLoop(kStreetLight, 3));
  run(scenery(bg, "MAP_TLight_1.png", 290, 540), frameLoop(kTrafficLight, 3));
  run(scenery(bg, "MAP_TLight_1.png", 55, 980), frameLoop(kTrafficLight, 3));
  run(scenery(bg, "MAP_Block_truck.png", -30, 480), enginePulse(1));
  run(scenery(bg, "MAP_taxi.png", -160, 630), enginePulse(1));
  // The 0.6 is given twice on purpose: scenery sets the size and enginePulse returns to it after
  // each beat.
  run(scenery(bg, "MAP_Loader_truck.png", -140, 1030, 0.6f, kBottom), enginePulse(0.6f));

  // Runs at a fifth of its normal speed and sits at z 2, above the ordinary scenery at z 1. If the
  // skeleton cannot be created, the map simply goes without it.
  if (SkeletonAnimation* jcb = SkeletonAnimation::createWithFile("FirstJCB.json", "FirstJCB.atlas", 1)) {
    jcb->setAnimation(0, "animation", true);
    jcb->setToSetupPose();
    jcb->setTimeScale(0.2f);
    DesignSpace::setScreenScale(jcb, 0.65f, 0.65f);
    jcb->setPosition(design(-270, 880));
    bg->addChild(jcb, 2);
  }

  run(scenery(bg, "MAP_MAiN_tree.png", -430, 1250, 1, kBottom), delayedSway());
  scenery(bg, "MAP_MAiN_wood.png", -480, 1120);
  scenery(bg, "MAP_MAiN_wood.png", -300, 1160);
  for (const Vec2& p : {Vec2(-335, 1210), Vec2(-570, 1150), Vec2(-570, 1000), Vec2(-370, 1000)})
    run(scenery(bg, "MAP_MAiN_tree.png", p.x, p.y, 1, kBottom), delayedSway());

  scenery(bg, "MAP_siment1.png", 60, 830);
  scenery(bg, "MAP_siment2.png", 135, 790);
  scenery(bg, "MAP_sand_pile.png", -90, 760);
  scenery(bg, "MAP_T_Block.png", 120, 1100);
  scenery(bg, "MAP_T_basket.png", -60, 600);
  scenery(bg, "MAP_block_wood.png", 100, 1200);
  scenery(bg, "MAP_JCB_wood.png", -20, 1180);

  // The cement mixer corner, layered by z.
  scenery(bg, "MAP_raund1.png", 0, 752.5f, 1, kCentre, 1);
  // The mixer picture stays unshown: the corner reads as a mixer without it.
  scenery(bg, "MAP_raund2.png", 0, 752.5f, 1, kCentre, 4);
  scenery(bg, "MAP_siment_basket1.png", 5, 715, 1, kCentre, 4);
  scenery(bg, "MAP_siment_basket.png", 3, 720, 1, kCentre, 4);
  scenery(bg, "MAP_siment_basket_up.png", 5, 715, 1, kCentre, 4);
  scenery(bg, "MAP_cement.png", 0, 740, 1, kCentre, 4);
  scenery(bg, "MAP_cement_mixer_dwon.png", 10, 750, 1, kCentre, 3);
  scenery(bg, "MAP_Flag_Flag_stike.png", -45, 725, 1, kCentre, 3);
  // The z of 7 puts the flag in front of the rest of this corner, which goes up to 4. Three frames
  // of 0.25 s give a wave every 0.75 s.
  run(scenery(bg, "MAP_Flag_1.png", -20, 735, 1, kCentre, 7), frameLoop(kFlag, 0.25f));
}

void Zozera_Rurovad_Ede::create_RCC() {
  Layer* bg = Layer_Background;
  scenery(bg, "MAp_1pipe.png", -420, -450);
  scenery(bg, "MAP_jcb02_part.png", -110, -530, 1, kBottom);
  scenery(bg, "MAP_jcb02_part.png", 110, -520, 1, kBottom);
  scenery(bg, "MAP_MAiN_Wall-(Blue).png", 640, 260);
  scenery(bg, "MAP_MAiN_hause.png", 660, 130);
  scenery(bg, "MAP_sedow.png", 470, -10);
  colourHouse_ = scenery(bg, "MAP_colors_hause.png", 460, 105);
  run(scenery(bg, "MAP_taxi.png", 330, -90), enginePulse(1));
  run(scenery(bg, "MAP_Loader_truck.png", 650, -360, 0.6f, kBottom), enginePulse(0.6f));
  run(scenery(bg, "MAP_loaderTruckBar.png", 300, -440, 0.6f, kBottom), enginePulse(0.6f));
  run(scenery(bg, "MAP_SMALL_jcb.png", 0, -350, 0.6f, kBottom), enginePulse(0.6f));
  scenery(bg, "MAP_RCC_VLC.png", -400, 90);
  slabSite_ = scenery(bg, "MAP_RCC_2.png", -200, -120);
  // Two endless actions run side by side on one sprite. They do not clash, because one changes its
  // scale and the other its picture.
  if (Sprite* roller = scenery(bg, "MAP_Roller_1.png", -300, -40, 0.6f, kBottom)) {
    roller->runAction(enginePulse(0.6f));
    roller->runAction(frameLoop(kRoller, 0.1f));
  }
  scenery(bg, "MAP_stop1.png", 180, 300);
  run(scenery(bg, "MAP_light1.png", 300, 290), frameLoop(kStreetLight, 3));
  run(scenery(bg, "MAP_TLight_1.png", 450, 355), frameLoop(kTrafficLight, 3));
  run(scenery(bg, "MAP_tayer.png", 240, 85, 1, kTop), sway(2));
  run(scenery(bg, "MAP_River_tree.png", 170, -20, 1, kBottom), sway(1));
  run(scenery(bg, "MAP_River_tree.png", -500, -170, 1, kBottom), sway(1));
  scenery(bg, "MAP_RCC_wood.png", -360, -250);
  run(scenery(bg, "MAP_River_tree.png", -460, -310, 1, kBottom), sway(1));
  scenery(bg, "MAP_sand_pile.png", -260, -300);
  scenery(bg, "MAP_R_cementtrolley.png", -130, -240);
  scenery(bg, "MAP_RCC_Stone.png", -440, -30);
  scenery(bg, "MAP_R_siment.png", 70, -200);
  scenery(bg, "MAP_jcb02_part.png", 250, -300, 1, kBottom);
  scenery(bg, "MAP_send.png", 0, -110);
  scenery(bg, "MAP_3wood.png", 160, -340);
  scenery(bg, "MAP_1wood.png", 200, -420);
  scenery(bg, "MAP_block1.png", -190, -430);
  scenery(bg, "MAP_block123.png", -120, -320);
  scenery(bg, "MAP_block1234.png", -30, -340, 0.8f);
  scenery(bg, "MAP_3pipe.png", 420, -300);
  scenery(bg, "MAP_ThankLetterBox_1_SW.png", 580, -220);
  scenery(bg, "MAP_MailBox_1_SW.png", 590, -120);
  scenery(bg, "MAP_wipeSingle-copy-2.png", 370, -180);
  scenery(bg, "MAP_tool_roller.png", 470, -85, 0.5f);
  scenery(bg, "MAP_wipeSingle-copy-2.png", 480, -250);
  scenery(bg, "MAP_color_10.png", 710, -50);

  // Added first, placed afterwards.
  static constexpr float kPots[9][2] = {{655, 0},   {675, -30}, {700, -60}, {720, -90}, {740, -120},
                                        {695, 0},   {720, -30}, {740, -60}, {760, -90}};
  char name[32];
  for (int i = 1; i <= 9; ++i) {
    // The fixed 0 in the name works for single digits only, so the loop ends at 9;
    // MAP_color_10.png is placed separately above.
    std::snprintf(name, sizeof name, "MAP_color_0%d.png", i);
    Sprite* pot = Sprite::create(name);
    // Positions are looked up by pot number, so a missing picture leaves a gap without shifting
    // the pots after it.
    if (!pot) continue;
    DesignSpace::setScreenScale(pot);
    bg->addChild(pot, 1);
    pot->setPosition(design(kPots[i - 1][0], kPots[i - 1][1]));
  }
}

void Zozera_Rurovad_Ede::create_Trees() {
  Layer* bg = Layer_Background;
  scenery(bg, "MAP_MAiN_wood.png", 560, 1350);
  // The size must match the number of rows. Raising it without adding a row would leave a zero
  // entry, and a tree would be planted at design point (0, 0).
  static constexpr float kTrees[33][2] = {
      // north edge
      {220, 1225}, {350, 1225}, {460, 1225}, {410, 1125}, {290, 1125}, {315, 1045}, {1530, 1180},
      // south edge
      {-570, -630}, {-500, -760}, {-450, -800}, {-500, -850}, {-100, -860}, {0, -850}, {-200, -860},
      {-50, -830}, {1530, -510}, {1310, -460}, {1150, -460}, {1010, -500}, {950, -580}, {1150, -580},
      {1410, -550}, {1500, -600}, {1330, -640}, {1030, -650}, {850, -650}, {650, -710}, {770, -740},
      {900, -800}, {1050, -770}, {1200, -730}, {1310, -830}, {1480, -760}};
  for (const auto& t : kTrees) run(scenery(bg, "MAP_MAiN_tree.png", t[0], t[1], 1, kBottom), delayedSway());
}

void Zozera_Rurovad_Ede::create_Cren() {
  Layer* bg = Layer_Background;
  scenery(bg, "MAP_Center_hause.png", 1220, 380);
  scenery(bg, "MAP_CREN_object.png", 850, 220);
  run(scenery(bg, "MAP_River_tree_sedow.png", 910, 980, 0.9f, kBottom), sway(1));
  run(scenery(bg, "MAP_River_tree.png", 900, 950, 0.9f, kBottom), sway(1));
  run(scenery(bg, "MAP_River_honey_bee1.png", 960, 1043, 1, kTop), beeSwing());
  for (const BeeFlight& b : kCraneBees)
    run(scenery(bg, "MAP_River_honey_bee2.png", b.start.x, b.start.y, b.startScale), beeFlight(b));

  // Base points of the shadows; the tree belonging to each stands 10 to the left and 30 lower. The
  // first pair is a shadow at (1490, 280) and a tree at (1480, 250).
  static constexpr float kShadows[5][2] = {{1490, 280}, {1360, 410}, {910, 810}, {530, 810}, {1190, 710}};
  for (const auto& s : kShadows) {
    run(scenery(bg, "MAP_River_tree_sedow.png", s[0], s[1], 0.7f, kBottom), sway(1));
    run(scenery(bg, "MAP_River_tree.png", s[0] - 10, s[1] - 30, 0.7f, kBottom), sway(1));
  }
  scenery(bg, "MAP_bus-stoap.png", 1150, 160);
  run(scenery(bg, "MAP_light1.png", 1310, 130), frameLoop(kStreetLight, 3));
  run(scenery(bg, "MAP_light1.png", 450, 880), frameLoop(kStreetLight, 3));
  scenery(bg, "MAP_stop1.png", 1430, 90);
  if (Sprite* taxi = scenery(bg, "MAP_taxi.png", 1100, 50)) {
    // Mirrored through the flip flag and not through a negative scale, because enginePulse sets
    // absolute positive scales and would turn the taxi back.
    taxi->setFlippedX(true);
    taxi->runAction(enginePulse(1));
  }
  run(scenery(bg, "MAP_taxi.png", 1000, 700), enginePulse(1));
  scenery(bg, "MAP_VLC_1.png", 1250, 560);
  scenery(bg, "MAP_manhole.png", 950, 100);
  craneHouse_ = scenery(bg, "MAP_CREN_hause.png", 970, 520);
  run(scenery(bg, "MAP_Glass_1.png", 975, 610), frameLoop(glassFrames(), 0.5f));
  run(scenery(bg, "MAP_Loaded_truck.png", 740, 330), enginePulse(1));
  scenery(bg, "MAP_cren_stend.png", 700, 550);
  run(scenery(bg, "MAP_C_cren1.png", 770, 650), frameLoop(kCraneFrames, 0.25f));
  scenery(bg, "MAP_VLC_1.png", 1300, 830);
  scenery(bg, "MAP_VLC_1.png", 1420, 760);
  scenery(bg, "MAP_VLC_1.png", 1540, 700);
  for (const Vec2& p : {Vec2(1550, 580), Vec2(1470, 610), Vec2(1390, 640)})
    run(scenery(bg, "MAP_Loader_truck.png", p.x, p.y, 0.6f, kBottom), enginePulse(0.6f));
  scenery(bg, "MAP_send.png", 1520, 440);
  run(scenery(bg, "MAP_loaderTruckBar.png", 1200, 870, 0.6f, kBottom), enginePulse(0.6f));
  scenery(bg, "MAP_Road_drt.png", 1300, 1150, 0.6f);
  scenery(bg, "MAP_Road_drt.png", 1000, 1300, 0.6f);

  // The position is also the end point of the drive below, so the 16 s loop closes without a jump.
  // The 0.8 has to agree with the pulse for the same reason as on the other vehicles.
  roadCleaner_ = scenery(bg, "MAP_Road_cleaner-Truck(ALL).png", 1480, 1050, 0.8f);
  if (roadCleaner_) {
    // The tilt stays for the whole drive. It also widens the truck's bounding box, so the area
    // that reacts to a tap is larger than the picture itself.
    roadCleaner_->setRotation(35);
    roadCleaner_->runAction(enginePulse(0.8f));
    roadCleaner_->runAction(RepeatForever::create(
        Sequence::create({MoveTo::create(8, design(1100, 1300)), FlipX::create(true),
                          MoveTo::create(8, design(1480, 1050)), FlipX::create(false)})));
  }
}
