/*
 * Runs the title screen, where a crane, birds and a title group move in and touches start the
 * game, replay the title voice, switch the music or open the language popup. The set-up order
 * matters: the language is settled before the title picks its pictures. Positions are design
 * points converted by DesignSpace. Animation is driven by actions, some ending in a callback that
 * starts the next stage, while timers handle the voice, the blinking and the delayed change to the
 * map.
 */
#include "HelloWorld.h"

#include <cstdio>

#include "AppDelegate.h"
#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "LanguageSelection.h"
#include "Zozera_Rurovad_Ede.h"
#include "demoClass.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/storage/SettingsStore.h"

using namespace engine;

namespace {
constexpr int kBirdFrames = 10;

Vec2 design(float x, float y) { return DesignSpace::point(x, y); }

// The ten wing pictures, looping forever at `frameTime` per picture.
Action* wingLoop(float frameTime) {
  // The names run from MainScreen_Bird1_1.png to MainScreen_Bird1_10.png; at 0.03 s a picture, one
  // loop lasts 0.3 s.
  std::vector<std::string> files;
  for (int i = 1; i <= kBirdFrames; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "MainScreen_Bird1_%d.png", i);
    files.emplace_back(name);
  }
  return RepeatForever::create(Animate::create(Animation::create(files, frameTime)));
}

// 1 to 5 whole seconds.
float randomPause() { return static_cast<float>(1 + engine::arc4random() % 5); }

// Rotate to -deg then +deg, `times` times.
ActionInterval* rocking(float degrees, unsigned times) {
  // One round takes 1 s and ends at +degrees, so a caller that wants the node level must turn it
  // back.
  return Repeat::create(Sequence::create({RotateTo::create(0.5f, -degrees), RotateTo::create(0.5f, degrees)}),
                        times);
}

// What sets the birds apart: resting place, facing, rest and wing speed. In the table below the
// two mirror values of a bird are opposite, so its first trip turns it round.
struct BirdSpec {
  float homeX, homeY;
  bool mirroredAtStart;
  bool mirrorOnTrip;  // the flip each trip sets: bird 1 unmirrors, birds 2 and 3 mirror
  bool longRest;      // waits 5 s before the random pause
  float frameTime;
};
constexpr BirdSpec kBirds[3] = {
    {100, 200, true, false, true, 0.03f},
    {600, 196, false, true, false, 0.04f},
    {812, 196, false, true, true, 0.06f},
};

// One flight to `out` and home, then the bird's rest, then `next`.
Action* birdTrip(const BirdSpec& b, const Vec2& out, std::function<void()> next) {
  // Two seconds out, set the facing, two seconds home. FlipX sets a fixed value and does not
  // toggle, so later trips keep the facing of the first.
  std::vector<FiniteTimeAction*> steps = {
      MoveTo::create(2.0f, out),
      FlipX::create(b.mirrorOnTrip),
      MoveTo::create(2.0f, design(b.homeX, b.homeY)),
  };
  if (b.longRest) steps.push_back(DelayTime::create(5.0f));
  // Drawn when the trip is built, so rests vary from round to round. A long-rest bird takes 10 to
  // 14 s a round (4 + 5 + 1 to 5), the other one 5 to 9 s.
  steps.push_back(DelayTime::create(randomPause()));
  // Last in the sequence, so the next trip starts from home; an earlier call would have two moves
  // pulling at one bird.
  steps.push_back(CallFunc::create(std::move(next)));
  return Sequence::create(steps);
}

// The later flights: anywhere in x 100..1200, y 100..800.
Vec2 randomFlightTarget() {
  // The remainder of 1101 runs from 0 to 1100, so both 100 and 1200 can occur. In a landscape
  // window an x above 1024 lies past the right edge.
  const float x = 100.0f + static_cast<float>(engine::arc4random() % 1101);
  const float y = 100.0f + static_cast<float>(engine::arc4random() % 701);
  return design(x, y);
}

// Builds a new trip with a new target at each call. The wing loop is left alone, as it runs on
// from CreateBirds.
void runBirdLoop(Sprite* bird, int i, std::function<void()> next) {
  if (!bird) return;
  const Vec2 target = randomFlightTarget();
  bird->runAction(birdTrip(kBirds[i], target, std::move(next)));
}
}  // namespace

Scene* HelloWorld::scene() {
  return Scene::createWithLayer(HelloWorld::create());
}

HelloWorld::~HelloWorld() = default;

// Reduces a device index to a row of the title art. The case numbers are positions in
// AppDelegate::LanguageCodeTable, so reordering that table means changing them here. "en", at 13,
// has no case and takes the default, 10.
int HelloWorld::compactLanguageIndex(int deviceIndex) {
  switch (deviceIndex) {
    case 54: return 0;  // zh
    case 19: return 1;  // fr
    case 10: return 2;  // de
    case 15: return 3;  // es
    case 41: return 4;  // ru
    case 29: return 5;  // ko
    case 26: return 6;  // ja
    case 34: return 7;  // nl
    case 2: return 8;   // ar
    case 21: return 9;  // hi
    default: return 10;
  }
}

std::pair<std::string, std::string> HelloWorld::titleArtFor(int index) {
  static const char* const kArt[11][2] = {
      {"ChineseT1.png", "ChineseT2.png"},   {"FrenchT1.png", "FrenchT2.png"},   {"GermanT1.png", "GermanT2.png"},
      {"SpanishT1.png", "SpanishT2.png"},   {"RussianT1.png", "RussianT2.png"}, {"KoreanT1.png", "KoreanT2.png"},
      {"JapaneseT1.png", "JapaneseT2.png"}, {"DutchT1.png", "DutchT2.png"},     {"ArabicT1.png", "ArabicT2.png"},
      {"HindiT1.png", "HindiT2.png"},       {"EnglishT1.png", "EnglishT2.png"},
  };
  // Values outside 0 to 9, such as a negative number or an unexpected stored id, take the English
  // row, which keeps the array index in range.
  const int row = (index >= 0 && index <= 9) ? index : 10;
  return {kArt[row][0], kArt[row][1]};
}

int HelloWorld::settleLanguageIndex() {
  SettingsStore& settings = SettingsStore::getInstance();
  // A choice stored in the settings wins over the device and skips the conversion below. If its id
  // is missing the result is 0, the row with ChineseT1.png.
  if (settings.getBoolForKey("IsLocalAppLanguage", false)) {
    const int id = settings.getIntegerForKey("MyMultiLanguageID", 0);
    log("LanguageID IsLocalAppLanguage true %d", id);
    return id;
  }
  // The title asks the application's second lookup; without a delegate the same table lookup.
  auto* app = dynamic_cast<AppDelegate*>(Application::getInstance());
  const int device = app ? app->getCurrentLanguageIndex() : AppDelegate::deviceLanguageIndex();
  // A device set to "fr" gives 19 from the lookup and 1 here, the row with FrenchT1.png.
  const int id = compactLanguageIndex(device);
  log("LanguageID IsLocalAppLanguage false %d", id);
  return id;
}

bool HelloWorld::init() {
  if (!Layer::init()) return false;

  isMainScreen = true;
  demoClass::KELPromotion_ShowMoreButton();
  demoClass::KELPromotion_ShowHomeScreenPopup(true);
  setTouchEnabled(true);

  CurrentLanguageIndex = settleLanguageIndex();
  demoClass::My_LanguageCodeIs(CurrentLanguageIndex);
  GoogleAnalytics::sendScreen("brindlewerks_HelloWorld");
  setBackKeyEnabled(true);

  if (music == 1) {
    AudioEngine& audio = AudioEngine::getInstance();
    // Ends the track that may still be playing, such as the one begun at launch. With the music
    // off the whole block is skipped and no new track starts.
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic(kMusic, true);
    audio.setBackgroundMusicVolume(1.0f);
  }

  if (isIphone5) {
    // Drawn for a 568 x 320 window: shown in that frame scaled to the window.
    background_ = Sprite::create("MainScreen_BG_Iphone.png");
    const Vec2 k = DesignSpace::tallPhoneFrameScale();
    background_->setScaleX(k.x);
    background_->setScaleY(k.y);
  } else {
    background_ = Sprite::create("MainScreen_BG_Ipad.png");
    DesignSpace::setScreenScale(background_);
  }
  background_->setPosition(design(512, 384));
  addChild(background_);

  CreateCrane();
  CreateBirds();
  CreateTitle();

  // The voice comes in after 1 s, while the crane and the title are still moving; the arms arrive
  // at 3.5 s.
  scheduleOnce(schedule_selector(HelloWorld::first_sound), 1.0f);
  return true;
}

void HelloWorld::CreateCrane() {
  const float uniform = DesignSpace::uniformScale();

  leftArm_ = Sprite::create("MainScreen_CranLeft1.png");
  leftArm_->setScale(uniform);
  leftArm_->setPosition(design(-276.687f, 173.398f));
  addChild(leftArm_);
  // Starts at a negative x and 500 points low, then moves up and in between 0.5 s and 3.5 s.
  leftArm_->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(3.0f, design(76.687f, 673.398f))}));

  rightArm_ = Sprite::create("MainScreen_CraneRight1.png");
  rightArm_->setScale(uniform);
  rightArm_->setPosition(design(1095.270f, 171.453f));
  addChild(rightArm_);
  // The callback runs once the arm has arrived. By then init has also run CreateTitle, which makes
  // the group and the arrow that buttons_effetct animates.
  rightArm_->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(3.0f, design(895.270f, 671.453f)),
                                         CallFunc::create([this] { buttons_effetct(); })}));

  // The menus are children of the arm, so they travel and scale with it and are placed by its
  // unscaled size: on an arm 300 wide the language button sits at x 70 (300 / 3 * 0.7).
  const Size arm = rightArm_->getContentSize();

  languageItem_ = MenuItemImage::create("Mainscreen_multy.png", "Mainscreen_multy.png",
                                        [this](Ref* sender) { MultiLangCall(sender); });
  languageItem_->setScale(1.0f);
  languageMenu_ = Menu::create(languageItem_);
  languageMenu_->setPosition(arm.width / 3 * 0.7f, arm.height / 3 * 1.8f);
  rightArm_->addChild(languageMenu_);

  // Read from the global, so a player who comes back with the music off sees the matching picture.
  const char* soundPicture = music == 1 ? "Mainscreen_sound-on.png" : "Mainscreen_sound-off.png";
  soundItem_ = MenuItemImage::create(soundPicture, soundPicture, [this](Ref* sender) { SoundCall(sender); });
  soundItem_->setScale(1.0f);
  soundMenu_ = Menu::create(soundItem_);
  soundMenu_->setPosition(arm.width * 0.5f * 0.85f, arm.height * 0.5f * 0.8f);
  rightArm_->addChild(soundMenu_);
}

void HelloWorld::CreateBirds() {
  for (int i = 0; i < 3; ++i) {
    const BirdSpec& b = kBirds[i];
    Sprite* bird = Sprite::create("MainScreen_Bird1_1.png");
    DesignSpace::setScreenScale(bird);
    bird->setPosition(design(b.homeX, b.homeY));
    bird->setFlippedX(b.mirroredAtStart);
    addChild(bird);
    birds_[i] = bird;

    // The first flight has a random x but a fixed height of 1000; later ones draw both from
    // randomFlightTarget.
    const Vec2 out = design(100.0f + static_cast<float>(engine::arc4random() % 1101), 1000.0f);
    std::function<void()> next;
    if (i == 0) next = [this] { Bird1_Effects(); };
    else if (i == 1) next = [this] { Bird2_Effects(); };
    else next = [this] { Bird3_Effects(); };
    bird->runAction(birdTrip(b, out, std::move(next)));
    // A separate action beside the trip, so the wings keep beating while the bird rests.
    bird->runAction(wingLoop(b.frameTime));
  }
}

// The function passes itself on as the follow-up, so one call keeps the bird flying. The next
// round starts from an action callback, so the calls do not nest.
void HelloWorld::Bird1_Effects() { runBirdLoop(birds_[0], 0, [this] { Bird1_Effects(); }); }
void HelloWorld::Bird2_Effects() { runBirdLoop(birds_[1], 1, [this] { Bird2_Effects(); }); }
void HelloWorld::Bird3_Effects() { runBirdLoop(birds_[2], 2, [this] { Bird3_Effects(); }); }

// Entrance shared by the title group and the play arrow, 4 s in all. The rocking lasts as long as
// the move (3 rounds of 1 s) and stops at +5 degrees, hence the final turn to 0.
void HelloWorld::runDropIn(Node* node, const Vec2& to) {
  node->runAction(Sequence::create({
      DelayTime::create(0.5f),
      Spawn::create({MoveTo::create(3.0f, to), rocking(5.0f, 3)}),
      RotateTo::create(0.5f, 0.0f),
  }));
}

void HelloWorld::CreateTitle() {
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();
  const float uniform = DesignSpace::uniformScale();
  auto screenScaled = [](Sprite* s) {
    DesignSpace::setScreenScale(s);
    return s;
  };

  // A transparent layer used as a moving frame: one action on it carries the wheels, stand, title
  // pictures and boy together. Their positions are relative to this group, which comes to rest at
  // (-55, -30).
  titleGroup_ = LayerColor::create(Color4B(0, 0, 0, 0), 1024 * fx, 768 * fy);
  titleGroup_->setPosition(design(0, 768));
  addChild(titleGroup_);

  const Vec2 wheelAt[2] = {design(459.645f, 752.283f), design(518.896f, 747.030f)};
  for (int i = 0; i < 2; ++i) {
    wheels_[i] = Sprite::create("Mainscreen_CranWheel.png");
    wheels_[i]->setScale(uniform);
    wheels_[i]->setPosition(wheelAt[i]);
    titleGroup_->addChild(wheels_[i]);
    // RotateBy is relative, so a round adds one full turn and the loop shows no jump.
    wheels_[i]->runAction(RepeatForever::create(RotateBy::create(3.0f, 360.0f)));
  }

  cranePart_ = screenScaled(Sprite::create("Mainscreen_CranPart.png"));
  cranePart_->setPosition(design(487.032f, 746.275f));
  titleGroup_->addChild(cranePart_);
  craneStand_ = screenScaled(Sprite::create("MainScreen_CranStand.png"));
  craneStand_->setPosition(design(472.117f, 463.767f));
  titleGroup_->addChild(craneStand_);

  const int index = CurrentLanguageIndex;
  const auto art = titleArtFor(index);
  if (index >= 0 && index <= 9) log("%d", index);
  // The English layout places the upper picture 20 points lower (485.735 against 505.735) and the
  // bird 80 points higher (497.733 against 417.733).
  const bool english = index == 10;
  titleT1_ = screenScaled(Sprite::create(art.first));
  titleT1_->setPosition(english ? design(544.912f, 485.735f) : design(544.912f, 505.735f));
  titleGroup_->addChild(titleT1_);
  titleT2_ = screenScaled(Sprite::create(art.second));
  titleT2_->setPosition(design(539.886f, 360.978f));
  titleGroup_->addChild(titleT2_);

  titleBird_ = screenScaled(Sprite::create("MainScreen_Bird1_1.png"));
  titleBird_->setPosition(english ? design(823.448f, 497.733f) : design(823.448f, 417.733f));
  titleGroup_->addChild(titleBird_);
  titleBird_->runAction(wingLoop(0.05f));

  cranePart2_ = screenScaled(Sprite::create("Mainscreen_CranPart2.png"));
  cranePart2_->setPosition(design(487.032f, 749.274f));
  titleGroup_->addChild(cranePart2_);

  boy_ = SkeletonAnimation::createWithFile("boy_char_set.json", "boy_char_set.atlas", 1.0f);
  // The boy is optional: without the skeleton the title still builds, and EyeBlinking checks the
  // same pointer.
  if (boy_) {
    boy_->setAnimation(0, "Ideal", true);
    boy_->setScale(uniform);
    boy_->setSlotsToSetupPose();
    boy_->setTimeScale(1.0f);
    boy_->setPosition(design(172.504f, 330.011f));
    titleGroup_->addChild(boy_);
  } else {
    logLine("title: the boy skeleton boy_char_set could not be loaded");
  }

  runDropIn(titleGroup_, design(-55, -30));
  schedule(schedule_selector(HelloWorld::EyeBlinking), 3.0f);

  playArrow_ = screenScaled(Sprite::create("MainScreenPlayArrow.png"));
  playArrow_->setPosition(design(621, 1156));
  // A child of the layer and not of the group, so it needs a drop-in of its own. It falls 490
  // points, from 1156 to 666.
  addChild(playArrow_);
  runDropIn(playArrow_, design(621, 666));
}

void HelloWorld::EyeBlinking(float) {
  if (!boy_) return;
  boy_->addEmptyAnimation(0, 0.0f, 0.0f);
  // One play of the blink, followed by the looping idle. The loop must be queued last, so that the
  // boy returns to it until the next timer call 3 s later.
  boy_->addAnimation(0, "Ideal_EB", false, 0.0f);
  boy_->addAnimation(0, "Ideal", true, 0.0f);
}

void HelloWorld::buttons_effetct() {
  // The lambda builds a new action per button, because a running action belongs to one node. A
  // round is one turn in 0.5 s and a 3 s rest.
  auto spin = [] {
    return RepeatForever::create(Sequence::create({RotateBy::create(0.5f, 360.0f), DelayTime::create(3.0f)}));
  };
  languageItem_->runAction(spin());
  soundItem_->runAction(spin());
  auto sway = [](float degrees) {
    return RepeatForever::create(
        Sequence::create({RotateTo::create(0.5f, -degrees), RotateTo::create(0.5f, degrees)}));
  };
  titleGroup_->runAction(sway(1.0f));
  playArrow_->runAction(sway(3.0f));
}

void HelloWorld::first_sound(float) {
  AudioEngine::getInstance().playEffect(kTitleVoice);
  // Holds off taps on the title for 2 s, so the voice is not started over itself.
  titleBusy_ = 1;
  scheduleOnce(schedule_selector(HelloWorld::fun_resetTitle), 2.0f);
}

void HelloWorld::fun_resetTitle(float) { titleBusy_ = 0; }

// Stores the first touch in group and layer coordinates for the hit tests. Callers must check for
// an empty list first, because touches[0] is read at once.
void HelloWorld::trackTouch(const std::vector<Touch*>& touches) {
  // View coordinates count y from the top and GL ones from the bottom, so this conversion comes
  // before those into node space.
  const Vec2 gl = Director::getInstance()->convertToGL(touches[0]->getLocationInView());
  groupPoint_ = titleGroup_->convertToNodeSpace(gl);
  layerPoint_ = convertToNodeSpace(gl);
  // The tall-phone shift is raw points, kept as the layout was tuned.
  if (isIphone5) layerPoint_.x -= kTallPhoneTouchShift;
}

void HelloWorld::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  trackTouch(touches);

  // A bounding box is given in the parent's space: the arrow is tested with the layer point, the
  // title pictures with the group point. It is worked out at the touch, so it follows a moving
  // arrow.
  if (playArrow_->getBoundingBox().containsPoint(layerPoint_)) {
    // Stops further taps during the 0.4 s in which the burst shows, so one scene change is
    // scheduled.
    setTouchEnabled(false);
    AudioEngine& audio = AudioEngine::getInstance();
    audio.playEffect("particle.mp3");
    audio.playEffect("play button1.mp3");
    ParticleSystem* burst = ParticleSystem::create("Play_Tap_Particle.plist");
    if (burst) {
      DesignSpace::setScreenScale(burst);
      burst->setPosition(playArrow_->getPositionX(), playArrow_->getPositionY() - 40 * DesignSpace::POSY());
      addChild(burst, 100);
    } else {
      logLine("title: Play_Tap_Particle.plist could not be loaded");
    }
    scheduleOnce(schedule_selector(HelloWorld::Level_Screen), 0.4f);
    return;
  }

  if (titleT1_->getBoundingBox().containsPoint(groupPoint_) ||
      titleT2_->getBoundingBox().containsPoint(groupPoint_)) {
    // Dropped while the voice has its 2 s; the timer set below opens the title again.
    if (titleBusy_) return;
    titleBusy_ = 1;
    AudioEngine::getInstance().playEffect(kTitleVoice);
    const float fx = DesignSpace::POSX();
    const float fy = DesignSpace::POSY();
    // The pictures swell by a tenth and return to fx and fy, the scale CreateTitle gave them.
    // Another end value would leave them resized after a tap. The 0.4 s fit within the busy time.
    for (Sprite* art : {titleT1_, titleT2_})
      art->runAction(Sequence::create({ScaleTo::create(0.2f, 1.1f * fx, 1.1f * fy), ScaleTo::create(0.2f, fx, fy)}));
    scheduleOnce(schedule_selector(HelloWorld::fun_resetTitle), 2.0f);
  }
}

// Just refreshes the stored points, so dragging a finger onto the arrow does not start the game.
void HelloWorld::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  if (!touches.empty()) trackTouch(touches);
}

void HelloWorld::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (touches.empty()) return;
  trackTouch(touches);
  log("POSX*%f2,POSY*%f2", groupPoint_.x, groupPoint_.y);
}

void HelloWorld::Level_Screen(float) { Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene()); }

void HelloWorld::SoundCall(Ref*) {
  AudioEngine& audio = AudioEngine::getInstance();
  audio.playEffect(kClick);
  // Both pictures change, so the button shows the new state also while it is held.
  const char* picture;
  if (music == 1) {
    // The choice lives in the global, which AppDelegate reads on return to the foreground; nothing
    // here writes it to the settings.
    music = 0;
    // The track runs on silently, so switching the music on again takes no more than a volume
    // change.
    audio.setBackgroundMusicVolume(0.0f);
    picture = "Mainscreen_sound-off.png";
  } else {
    music = 1;
    audio.setBackgroundMusicVolume(1.0f);
    picture = "Mainscreen_sound-on.png";
  }
  // Two sprites are made from the same picture because a node can have just one parent.
  soundItem_->setNormalImage(Sprite::create(picture));
  soundItem_->setSelectedImage(Sprite::create(picture));
}

void HelloWorld::MultiLangCall(Ref*) {
  isMainScreen = true;
  AudioEngine::getInstance().playEffect(kClick);
  isMultiLanguagePopupOpen = true;
  LanguageSelection* popup = LanguageSelection::create();
  // Kept so that onBackKey can find the popup. It is null when creation fails, which both the next
  // line and the back key check.
  language = popup;
  if (popup) addChild(popup, 100);
}

void HelloWorld::onBackKey() {
  if (isMultiLanguagePopupOpen) {
    // Only a popup that is really ours is removed; without one the key just clears the flag.
    LanguageSelection* popup = language;
    // Worked out before the removal, since the popup has no parent afterwards. The result also
    // decides whether the promotion calls are made again.
    const bool ours = popup && popup->getParent() == this;
    if (ours) removeChild(popup, true);
    language = nullptr;
    isMultiLanguagePopupOpen = false;
    if (ours) {
      demoClass::KELPromotion_ShowHomeScreenPopup(true);
      demoClass::KELPromotion_ShowMoreButton();
    }
    // A press that closes the popup ends here; the call below is for a press with no popup open.
    return;
  }
  demoClass::getInstance();
}
