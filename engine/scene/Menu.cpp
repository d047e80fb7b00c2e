/*
 * Tracks one finger at a time over a menu's items and runs the callback of the item it is lifted
 * from. onTouchBegan claims the touch and notes its id; moves and the end repeat the hit test and
 * pass the result to select, which keeps a retain on the selected item. MenuItem stores the state
 * and the callback, and MenuItemImage mirrors that state in which of its child pictures is
 * visible.
 */
#include "engine/scene/Menu.h"

#include <new>

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- Menu ------------------------------------------------------------------------------------------

Menu::Menu() {
  ignoreAnchorForPosition_ = true;
  anchor_ = Vec2(0.5f, 0.5f);
}

Menu::~Menu() {
  // A menu destroyed in mid-touch still owes this release; the references it holds on its items as
  // children are given up separately by ~Node.
  if (selected_) selected_->release();
}

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(MenuItem* item) {
  std::vector<MenuItem*> items;
  if (item) items.push_back(item);
  return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  Menu* menu = new (std::nothrow) Menu();
  if (menu && menu->initWithArray(items)) {
    menu->autorelease();
    return menu;
  }
  delete menu;
  return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  const Size win = Director::getInstance()->getWinSize();
  setContentSize(win);
  // In a 1024 x 768 window the menu's corner stands at (512, 384), so an item at (0, 0) with the
  // default anchor is centred in the window.
  setPosition(win.width / 2, win.height / 2);
  for (MenuItem* item : items)
    if (item) addChild(item);
  return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) {
  sortAllChildren();
  const Vec2 location = touch->getLocation();
  // Topmost first: the reverse of drawing order.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    // Testing in the item's own space lets a plain rectangle serve for scaled or rotated items. An
    // unscaled 100 x 40 item at (0, 0) in a menu at (512, 384) has its corner at (462, 364), so a
    // touch at (500, 380) becomes (38, 16), a hit.
    const Vec2 local = item->convertToNodeSpace(location);
    const Size s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
  }
  return nullptr;
}

void Menu::select(MenuItem* item) {
  if (item == selected_) return;
  if (selected_) {
    MenuItem* old = selected_;
    // Cleared before unselected() runs, so a handler that calls back into the menu does not find
    // the old item still selected. The local pointer carries the retain until the release below.
    selected_ = nullptr;
    old->unselected();
    old->release();
  }
  if (item) {
    item->retain();
    selected_ = item;
    item->selected();
  }
}

bool Menu::onTouchBegan(Touch* touch) {
  // While tracking_ is set a second finger is turned away, until the first ends, is cancelled or
  // the menu exits.
  if (tracking_ || !enabled_ || !visible_ || !running_) return false;
  for (Node* p = parent_; p; p = p->getParent())
    if (!p->isVisible()) return false;
  MenuItem* item = itemForTouch(touch);
  if (!item) return false;
  tracking_ = true;
  trackingId_ = touch->getID();
  select(item);
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracking_ || touch->getID() != trackingId_) return;
  // The finger may slide onto another item, or off them all, which selects null. Tracking goes on,
  // so coming back selects an item again.
  select(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch) {
  if (!tracking_ || touch->getID() != trackingId_) return;
  tracking_ = false;
  // The end point counts like a last move: the item fires only when the finger is still on it,
  // whether or not moves came first.
  select(itemForTouch(touch));
  MenuItem* item = selected_;
  if (!item) return;
  // Hold the item and the menu through the callback: it may remove either.
  item->retain();
  retain();
  // This gives up the retain that select() held, hence the extra one above, and the item is
  // already unselected when its callback runs.
  select(nullptr);
  item->activate();
  // The menu may be destroyed here, so what follows uses just the local item pointer.
  release();
  item->release();
}

void Menu::onTouchCancelled(Touch* touch) {
  if (!tracking_ || touch->getID() != trackingId_) return;
  tracking_ = false;
  select(nullptr);
}

void Menu::onExit() {
  if (tracking_) {
    // With tracking off, later moves or the end of this touch are ignored and run no callback.
    tracking_ = false;
    select(nullptr);
  }
  Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
  if (child && child == selected_) select(nullptr);
  Node::removeChild(child, cleanup);
}

// --- MenuItem --------------------------------------------------------------------------------------

MenuItem::MenuItem() { anchor_ = Vec2(0.5f, 0.5f); }

MenuItem* MenuItem::create(Callback callback) {
  MenuItem* item = new (std::nothrow) MenuItem();
  if (item && item->initWithCallback(std::move(callback))) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItem::initWithCallback(Callback callback) {
  callback_ = std::move(callback);
  return true;
}

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }
void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  Callback cb = callback_;  // the callback may replace itself
  cb(this);
}

// --- MenuItemImage -------------------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
  return createWithNodes(Sprite::create(normalFile), selectedFile.empty() ? nullptr : Sprite::create(selectedFile),
                         nullptr, std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
  return createWithNodes(Sprite::create(normalFile), selectedFile.empty() ? nullptr : Sprite::create(selectedFile),
                         disabledFile.empty() ? nullptr : Sprite::create(disabledFile), std::move(callback));
}

MenuItemImage* MenuItemImage::createWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback) {
  MenuItemImage* item = new (std::nothrow) MenuItemImage();
  if (item && item->initWithNodes(normal, selected, disabled, std::move(callback))) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItemImage::initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback) {
  if (!initWithCallback(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemImage::replaceImage(Node*& slot, Node* image, int z) {
  if (image == slot) return;
  if (image) {
    // addChild refuses a node that has a parent. Detaching without cleanup keeps the picture's
    // actions and timers.
    if (image->getParent()) image->removeFromParentAndCleanup(false);
    // The pictures fill the item from its lower-left corner.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(0, 0);
    addChild(image, z);
  }
  if (slot) removeChild(slot, true);
  slot = image;
}

void MenuItemImage::setNormalImage(Node* image) {
  replaceImage(normal_, image, 0);
  // The size is read here, not followed, and is also the item's touch area. If the picture is
  // resized later, calling this again with the same picture takes the new size.
  setContentSize(normal_ ? normal_->getContentSize() : Size());
  updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(Node* image) {
  replaceImage(selectedImage_, image, 0);
  updateImagesVisibility();
}

void MenuItemImage::setDisabledImage(Node* image) {
  replaceImage(disabled_, image, 0);
  updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

void MenuItemImage::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemImage::updateImagesVisibility() {
  bool showNormal = true, showSelected = false, showDisabled = false;
  // A disabled item without a disabled picture falls through to the normal one, even if it is
  // still selected; enabling it again then brings back the selected picture.
  if (!enabled_ && disabled_) {
    showNormal = false;
    showDisabled = true;
  } else if (enabled_ && selected_ && selectedImage_) {
    showNormal = false;
    showSelected = true;
  }
  if (normal_) normal_->setVisible(showNormal);
  if (selectedImage_) selectedImage_->setVisible(showSelected);
  if (disabled_) disabled_->setVisible(showDisabled);
}

}  // namespace engine
