#pragma once
// The scene graph node. Transform rules:
// - position is in the parent's space; the anchor point is a fraction of the content size; scale and
//   rotation (degrees, positive turns clockwise) pivot on the anchor.
// - nodes that ignore the anchor for their position (scenes, layers, menus) are placed by the lower-left
//   corner of their content but still scale and rotate about the anchor.
// - the bounding box is the content rectangle through the node-to-parent transform, as the upright
//   rectangle that encloses it; visibility, opacity and flip do not change it.
// Children draw sorted by z, ties in the order of adding (a reordered child goes last among its new z);
// children with z < 0 draw before the node itself. Hidden nodes skip their whole subtree.
// A node that leaves the running tree stops its actions and timers before it is released.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class RenderContext;
class Scene;
class Touch;

// Timer callbacks are member functions identified by their pointer: one timer per (node, callback).
using SEL_SCHEDULE = void (Ref::*)(float);
#define schedule_selector(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)

class Node : public Ref {
 public:
  static Node* create();
  ~Node() override;
  virtual bool init();

  // --- transform -----------------------------------------------------------------------------
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }

  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

  void setScale(float s) { setScaleX(s); setScaleY(s); }
  void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  float getScale() const { return scaleX_; }  // the x scale, as when both are set together

  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }

  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
  // Includes every ancestor, the scene's own transform among them.
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
  Vec2 convertToNodeSpace(const Vec2& world) const;
  Vec2 convertToWorldSpace(const Vec2& local) const;
  // The touch's GL location in this node's space.
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  Rect getBoundingBox() const;

  // --- appearance ------------------------------------------------------------------------------
  virtual void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  // An exact byte, read back as set; it does not cascade to children.
  virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  // A tint of the node's own picture; it does not cascade to children.
  virtual void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }

  // --- hierarchy -------------------------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  // With cleanup the child's actions and timers end before it is released.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  virtual void reorderChild(Node* child, int localZOrder);
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  const std::vector<Node*>& getChildren() const { return children_; }
  std::size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  Node* getChildByTag(int tag) const;
  // The scene this node is part of, or null.
  Scene* getScene() const;
  // Puts the children in drawing order (z, then order of adding); getChildren() then reads that order.
  void sortAllChildren() { sortChildrenIfNeeded(); }
  unsigned getOrderOfArrival() const { return orderOfArrival_; }

  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }

  // --- life cycle --------------------------------------------------------------------------------
  // onEnter runs when the node joins the running scene (timers and actions then run), onExit when it
  // leaves; cleanup removes its actions and timers (and its children's).
  virtual void onEnter();
  virtual void onExit();
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- actions -----------------------------------------------------------------------------------
  // Starts the action at once (its start hook runs during this call); returns it.
  Action* runAction(Action* action);
  // Removes the node's actions without calling their stop.
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  // Actions attached and not finished; a composite counts once.
  std::size_t getNumberOfRunningActions() const;

  // --- timers --------------------------------------------------------------------------------------
  // Repeating: first firing one interval after scheduling; interval 0 fires every frame. Scheduling a
  // callback that is already pending or running changes nothing.
  void schedule(SEL_SCHEDULE selector, float interval = 0);
  // One-shot after `delay` seconds; 0 fires on the next frame, never inside this call.
  void scheduleOnce(SEL_SCHEDULE selector, float delay);
  void unschedule(SEL_SCHEDULE selector);
  void unscheduleAllCallbacks();
  bool isScheduled(SEL_SCHEDULE selector) const;
  // Calls update(dt) every frame, in the node's timer list like any other timer.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // --- drawing -------------------------------------------------------------------------------------
  // Draws the subtree (skipped when hidden): `parentToTarget` maps the parent's space onto the target's
  // pixels.
  virtual void visit(RenderContext& ctx, const AffineTransform& parentToTarget);
  // Draws the subtree now into the current render target (a render texture between begin and end),
  // with the node's own transform only: its parent's transform is not applied.
  void visit();
  // Draws the node's own picture; `nodeToTarget` maps its content space onto the target's pixels.
  virtual void draw(RenderContext& ctx, const AffineTransform& nodeToTarget) {}

 protected:
  Node();
  void sortChildrenIfNeeded();

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool ignoreAnchorForPosition_ = false;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  int localZOrder_ = 0;
  unsigned orderOfArrival_ = 0;
  int tag_ = -1;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;  // retained
  bool childrenDirty_ = false;
  bool running_ = false;
};

}  // namespace engine
