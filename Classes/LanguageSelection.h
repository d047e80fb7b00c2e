#pragma once
// The language popup: eleven language buttons over a backdrop that swallows every other tap. A choice
// is stored and rebuilds the title screen; the close button only parks the popup out of sight.
// A popup that leaves its scene while still open clears isMultiLanguagePopupOpen, so the next scene
// never inherits a flag for a popup it does not have.
#include <array>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Menu;
class MenuItemImage;
class Ref;
class Touch;
class Event;
}  // namespace engine

class LanguageSelection : public engine::Layer {
 public:
  ENGINE_CREATE_FUNC(LanguageSelection)
  ~LanguageSelection() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onExit() override;

  // The one callback of all thirteen items, told apart by tag.
  void Button_TouchMethod(engine::Ref* sender);

  static constexpr int kBackdropTag = 1000;
  static constexpr int kCloseTag = 1001;
  static constexpr int kLanguageCount = 11;
  // Where a closed or chosen popup is parked (raw point).
  static constexpr float kParkX = 564654592.0f;
  static constexpr float kParkY = 56456456.0f;

  // Design positions of the language menus (before fx, fy and the tall-phone lift).
  static engine::Vec2 landscapeSlot(int index);
  static engine::Vec2 portraitSlot(int index);

  bool isOpen() const { return open_; }
  float factorX() const { return fx_; }
  float factorY() const { return fy_; }
  engine::MenuItemImage* backdropItem() const { return backdropItem_; }
  engine::MenuItemImage* closeItem() const { return closeItem_; }
  engine::MenuItemImage* languageItem(int i) const { return languageItems_[i]; }
  engine::Menu* closeMenu() const { return closeMenu_; }
  engine::Menu* languageMenu(int i) const { return languageMenus_[i]; }

 protected:
  LanguageSelection() = default;

 private:
  void park();
  // Ends the popup's claim on the shared state; safe to call more than once.
  void releaseShared();
  void recordTouch(const std::vector<engine::Touch*>& touches);

  engine::Size win_;
  engine::Vec2 touchPoint_;
  float fx_ = 1, fy_ = 1;
  bool open_ = false;
  engine::MenuItemImage* backdropItem_ = nullptr;
  engine::Menu* backdropMenu_ = nullptr;
  engine::MenuItemImage* closeItem_ = nullptr;
  engine::Menu* closeMenu_ = nullptr;
  std::array<engine::MenuItemImage*, kLanguageCount> languageItems_{};
  std::array<engine::Menu*, kLanguageCount> languageMenus_{};
};

// 44 on the tall-phone window classes, else 0; set at each creation of the popup.
extern int I5_Height;
// The popup the title screen opened last, or null; cleared when that popup leaves its scene.
extern LanguageSelection* language;
