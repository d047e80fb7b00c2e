#pragma once
// Menus and their items. A menu takes touches by itself, whatever its layer's touch switch: an enabled,
// visible menu whose ancestors are visible claims a touch that begins on one of its enabled, visible
// items (hit-tested in the item's own space, topmost item first). A claimed touch goes to that menu
// only: the item under the finger is selected, and its callback runs (with the item) when the touch
// ends over it: the end point is hit-tested like a move, so a finger that comes up off the item fires
// nothing, whether or not moves came first. A cancelled touch just unselects. A new menu stands at the window centre and, like a
// layer, is placed by its lower-left corner.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem;
class Touch;

class Menu : public Node {
 public:
  static Menu* create();
  static Menu* create(MenuItem* item);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  ~Menu() override;
  bool init() override;
  bool initWithArray(const std::vector<MenuItem*>& items);

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  // Called by the touch dispatcher. onTouchBegan returns whether the menu claims the touch.
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled(Touch* touch);
  bool isTracking() const { return tracking_; }

  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;

 protected:
  Menu();
  // The topmost enabled, visible item under the touch, or null.
  MenuItem* itemForTouch(const Touch* touch);
  void select(MenuItem* item);

 private:
  bool enabled_ = true;
  bool tracking_ = false;
  int trackingId_ = 0;
  MenuItem* selected_ = nullptr;  // retained while selected
};

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;
  static MenuItem* create(Callback callback = nullptr);
  bool initWithCallback(Callback callback);

  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  virtual void selected();
  virtual void unselected();
  // Runs the callback with this item (when enabled).
  virtual void activate();
  void setCallback(Callback callback) { callback_ = std::move(callback); }
  // The item's rectangle in its parent's space.
  Rect rect() const { return getBoundingBox(); }

 protected:
  MenuItem();
  bool enabled_ = true;
  bool selected_ = false;
  Callback callback_;
};

// An item that shows a picture for each state: normal, selected (while held) and disabled (when set).
// Its content size is the normal picture's.
class MenuItemImage : public MenuItem {
 public:
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               Callback callback = nullptr);
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile, Callback callback);
  // An item built from nodes the caller made (sprites usually).
  static MenuItemImage* createWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback);
  bool initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback);

  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImage_; }
  Node* getDisabledImage() const { return disabled_; }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;

 protected:
  MenuItemImage() = default;

 private:
  void replaceImage(Node*& slot, Node* image, int z);
  void updateImagesVisibility();
  Node* normal_ = nullptr;  // children of the item
  Node* selectedImage_ = nullptr;
  Node* disabled_ = nullptr;
};

}  // namespace engine
