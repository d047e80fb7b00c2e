/*
 * Builds a modal language chooser scaled to the window and handles its taps through one tagged
 * callback. The tag decides the path: close parks the layer, a language index is stored and then
 * replaces the scene with a new title, and other tags do nothing. While open, the popup holds the
 * global flag isMultiLanguagePopupOpen; releaseShared gives it back once, whether the popup ends
 * by a tap or by leaving its scene.
 */
#include "LanguageSelection.h"

#include <cstdio>
#include <string>

#include "Globals.h"
#include "HelloWorld.h"
#include "demoClass.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

using namespace engine;

int I5_Height = 0;
LanguageSelection* language = nullptr;

namespace {
constexpr const char* kClick = "Phase1_Other button.mp3";

// Rows of four, four and three in a 1024 x 768 space. The row index is also the button's tag, its
// picture number and the language index stored on a tap, so the order must not change alone.
constexpr float kLandscape[LanguageSelection::kLanguageCount][2] = {
    {269, 594}, {440, 594}, {605, 594}, {765, 594}, {269, 393}, {440, 393},
    {605, 393}, {765, 393}, {269, 201}, {440, 201}, {605, 201},
};
// The same eleven indices in rows of three, three, three and two, in a 768 x 1024 space.
constexpr float kPortrait[LanguageSelection::kLanguageCount][2] = {
    {180, 740}, {380, 740}, {580, 740}, {180, 570}, {380, 570}, {580, 570},
    {180, 400}, {380, 400}, {580, 400}, {180, 240}, {380, 240},
};
}  // namespace

Vec2 LanguageSelection::landscapeSlot(int i) { return {kLandscape[i][0], kLandscape[i][1]}; }
Vec2 LanguageSelection::portraitSlot(int i) { return {kPortrait[i][0], kPortrait[i][1]}; }

LanguageSelection::~LanguageSelection() {
  // Never leave the title holding a pointer to a popup that is gone.
  if (language == this) language = nullptr;
}

bool LanguageSelection::init() {
  if (!Layer::init()) return false;

  isMultiLanguagePopupOpen = true;
  open_ = true;
  demoClass::KELPromotion_ShowHomeScreenPopup(false);
  demoClass::KELPromotion_HideMoreButton();
  setTouchEnabled(true);

  win_ = Director::getInstance()->getWinSize();
  I5_Height = isIphone5 ? 44 : 0;

  // The design space turns with the window. A 1536 x 2048 window is portrait and gives fx_ = fy_ =
  // 2; a square one counts as portrait too.
  const bool landscape = win_.width > win_.height;
  if (landscape) {
    fx_ = win_.width / 1024.0f;
    fy_ = win_.height / 768.0f;
  } else {
    fx_ = win_.width / 768.0f;
    fy_ = win_.height / 1024.0f;
  }
  const float s = (fx_ + fy_) / 2.0f;
  const float lift = static_cast<float>(I5_Height);
  auto callback = [this](Ref* sender) { Button_TouchMethod(sender); };

  // The backdrop is a menu item so that it claims every tap the buttons above it leave.
  backdropItem_ = MenuItemImage::create("Complete_PopupBg.png", "Complete_PopupBg.png", callback);
  backdropItem_->setScaleX(fx_);
  backdropItem_->setScaleY(fy_);
  backdropItem_->setTag(kBackdropTag);
  backdropMenu_ = Menu::create(backdropItem_);
  backdropMenu_->setPosition(win_.width / 2, win_.height / 2);
  addChild(backdropMenu_);

  Sprite* box = Sprite::create("PopUp_Box.png");
  // The box is a child of the backdrop item, so it is placed in the item's unscaled content size
  // and takes fx_ and fy_ from its parent.
  const Size item = backdropItem_->getContentSize();
  if (landscape) {
    box->setPosition(item.width / 2, item.height / 2);
    box->setRotation(90);
  } else {
    box->setPosition(item.width / 2, item.height / 2 + lift);
  }
  backdropItem_->addChild(box);

  closeItem_ = MenuItemImage::create("PopUp_Close.png", "PopUp_Close.png", callback);
  closeItem_->setScale(s);
  closeItem_->setTag(kCloseTag);
  closeMenu_ = Menu::create(closeItem_);
  if (!landscape) closeMenu_->setPosition(675 * fx_, 850 * fy_ + lift);
  else if (isIphone5) closeMenu_->setPosition(860 * fx_, 691 * fy_);
  else closeMenu_->setPosition(880 * fx_, 691 * fy_);
  addChild(closeMenu_);

  // Each button has a menu of its own, and the menu is what gets positioned. With fx_ = fy_ = 2 in
  // landscape, button 4 lands at (538, 786).
  for (int i = 0; i < kLanguageCount; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "Language_%d.png", i);
    MenuItemImage* button = MenuItemImage::create(file, file, callback);
    button->setScale(0.6f * s);
    button->setTag(i);
    Menu* menu = Menu::create(button);
    const Vec2 slot = landscape ? landscapeSlot(i) : portraitSlot(i);
    menu->setPosition(slot.x * fx_, slot.y * fy_ + (landscape ? 0.0f : lift));
    addChild(menu);
    languageItems_[i] = button;
    languageMenus_[i] = menu;
  }
  return true;
}

void LanguageSelection::park() { setPosition(kParkX, kParkY); }

void LanguageSelection::releaseShared() {
  // Without this guard, a popup closed earlier could clear the flag of a newer open one when it
  // finally leaves the scene.
  if (open_) {
    open_ = false;
    isMultiLanguagePopupOpen = false;
  }
}

void LanguageSelection::Button_TouchMethod(Ref* sender) {
  auto* item = dynamic_cast<MenuItem*>(sender);
  if (!item) return;
  const int t = item->getTag();
  AudioEngine& audio = AudioEngine::getInstance();

  if (t == kCloseTag) {
    demoClass::KELPromotion_ShowMoreButton();
    releaseShared();
    audio.playEffect(kClick);
    if (isMainScreen) demoClass::KELPromotion_ShowHomeScreenPopup(true);
    park();
    return;
  }
  if (t < 0 || t >= kLanguageCount) return;  // the backdrop: swallow the tap

  // Released before the scene change, so the later call from onExit finds open_ false and does
  // nothing.
  releaseShared();
  audio.playEffect(kClick);
  CurrentLanguageIndex = t;
  SettingsStore& settings = SettingsStore::getInstance();
  settings.setBoolForKey("IsLocalAppLanguage", true);
  settings.flush();
  settings.setIntegerForKey("MyMultiLanguageID", t);
  settings.flush();
  park();
  demoClass::KELPromotion_ShowMoreButton();
  if (isMainScreen) demoClass::KELPromotion_ShowHomeScreenPopup(true);
  demoClass::My_LanguageCodeIs(t);
  Director::getInstance()->replaceScene(HelloWorld::scene());
}

void LanguageSelection::onExit() {
  // Leaving the scene while open (its scene replaced, or removed by a back key) ends the popup.
  releaseShared();
  // The pointer may already belong to another popup, so it is cleared only when it is this one.
  if (language == this) language = nullptr;
  Layer::onExit();
}

void LanguageSelection::recordTouch(const std::vector<Touch*>& touches) {
  if (touches.empty()) return;
  touchPoint_ = Director::getInstance()->convertToGL(touches[0]->getLocationInView());
}

void LanguageSelection::onTouchesBegan(const std::vector<Touch*>& touches, Event*) { recordTouch(touches); }

void LanguageSelection::onTouchesMoved(const std::vector<Touch*>& touches, Event*) { recordTouch(touches); }

void LanguageSelection::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  recordTouch(touches);
  log("X==%f ,%f", touchPoint_.x, touchPoint_.y);
}
