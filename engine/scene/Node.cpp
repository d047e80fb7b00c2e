/*
 * Implements the scene tree: transforms, child ownership, entering and leaving, and the calls that
 * hand actions and timers to the director's managers. A parent retains its children, while a
 * child's parent_ is a plain back pointer, cleared when the two are separated. Entering and
 * leaving pass down the tree and resume or pause a node's timers and actions; cleanup removes them
 * for good. A change of z order just marks the list dirty, and visit sorts it before drawing.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

namespace engine {

namespace {
// Global, so a reordered child goes last among its new z wherever it came from.
unsigned g_nextArrival = 1;
}  // namespace

Node::Node() = default;

Node* Node::create() {
  Node* node = new (std::nothrow) Node();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

Node::~Node() {
  // Nothing may call back into a node that is gone.
  Director* director = Director::getInstance();
  director->getActionManager()->removeAllActionsFromTarget(this);
  director->getScheduler()->unscheduleAllForTarget(this);
  for (Node* child : children_) {
    // Someone else may still hold the child, so its back pointer is cleared before this parent's
    // memory goes.
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
}

bool Node::init() { return true; }

// --- transform ---------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

AffineTransform Node::getNodeToParentTransform() const {
  const double ax = static_cast<double>(anchor_.x) * contentSize_.width;
  const double ay = static_cast<double>(anchor_.y) * contentSize_.height;
  // The pivot sits at the position, or at the lower-left corner's anchor offset for nodes placed by
  // their corner.
  double px = position_.x, py = position_.y;
  if (ignoreAnchorForPosition_) {
    px += ax;
    py += ay;
  }
  // The factors apply to a point from right to left: anchor to origin, scale, rotate, move to the
  // pivot. For size 100 x 50, anchor 0.5, position (200, 100) and scale 2, the point (0, 0) goes
  // to (-50, -25), then (-100, -50), then (100, 50). When placed by the corner, the pivot is (250,
  // 125) and the same point lands at (150, 75).
  AffineTransform t = AffineTransform::translation(px, py);
  if (rotation_ != 0) t = t * AffineTransform::rotationClockwise(rotation_);
  if (scaleX_ != 1 || scaleY_ != 1) t = t * AffineTransform::scale(scaleX_, scaleY_);
  if (ax != 0 || ay != 0) t = t * AffineTransform::translation(-ax, -ay);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // An ancestor's transform goes on the left, so it is applied after those of the nodes below it.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  if (!touch) return {};
  return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- hierarchy ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) {
    log("addChild: no node given; ignored");
    return;
  }
  if (child->parent_ || child == this) {
    log("addChild: the node already has a parent; ignored");
    return;
  }
  child->retain();
  children_.push_back(child);
  child->parent_ = this;
  child->localZOrder_ = localZOrder;
  child->tag_ = tag;
  child->orderOfArrival_ = g_nextArrival++;
  childrenDirty_ = true;
  // The child enters after it is linked, so its onEnter can already reach its parent and scene.
  if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Exit and cleanup run while the child is still linked, so handlers can reach the parent.
  // Without cleanup its timers and actions stay, paused by onExit, until a later onEnter resumes
  // them.
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // onExit may have changed the list.
  it = std::find(children_.begin(), children_.end(), child);
  // A handler that removed the child has already given up this parent's reference; going on would
  // release it twice.
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
  child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Node*> children;
  // The list is emptied first, so a child that removes itself in its handler is not found by
  // removeChild and is released once, by this loop.
  children.swap(children_);
  for (Node* child : children) {
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
  }
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child || child->parent_ != this) return;
  child->localZOrder_ = localZOrder;
  // Even with an unchanged z the child goes last in its group: of two children at z 0 with
  // arrivals 1 and 2, reordering the first gives it 3, and it then draws over the other.
  child->orderOfArrival_ = g_nextArrival++;
  childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    localZOrder_ = z;
  }
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : children_)
    if (child->tag_ == tag) return child;
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // Null when the topmost node is not a scene, as in a branch that has not been added to one yet.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::sortChildrenIfNeeded() {
  if (!childrenDirty_) return;
  std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
    // std::sort is not stable, so the arrival number settles equal z orders; without it siblings
    // could trade places from one sort to the next.
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenDirty_ = false;
}

// --- life cycle --------------------------------------------------------------------------------

namespace {
// Walks a copy, holding each child, so handlers may change the list while we go.
template <class F>
void forEachChild(const std::vector<Node*>& children, F f) {
  std::vector<Node*> copy = children;
  // The whole copy is retained before the first call, since handling one child may release a
  // sibling later in the list.
  for (Node* c : copy) c->retain();
  for (Node* c : copy) f(c);
  for (Node* c : copy) c->release();
}
}  // namespace

void Node::onEnter() {
  // Set first, so a child that a handler adds to this node enters at once through addChild; the
  // test on c->running_ below then keeps it from entering twice. The test on c->parent_ leaves out
  // children removed meanwhile.
  running_ = true;
  Director* director = Director::getInstance();
  director->getScheduler()->resumeTarget(this);
  director->getActionManager()->resumeTarget(this);
  forEachChild(children_, [this](Node* c) {
    if (c->parent_ == this && !c->running_) c->onEnter();
  });
}

void Node::onExit() {
  running_ = false;
  Director* director = Director::getInstance();
  director->getScheduler()->pauseTarget(this);
  director->getActionManager()->pauseTarget(this);
  forEachChild(children_, [this](Node* c) {
    if (c->parent_ == this && c->running_) c->onExit();
  });
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  forEachChild(children_, [](Node* c) { c->cleanup(); });
}

// --- actions -------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) {
    log("runAction: no action given; ignored");
    return nullptr;
  }
  // On a node that is not running the action is added paused, and onEnter resumes it. The timer
  // calls below pass !running_ for the same reason.
  Director::getInstance()->getActionManager()->addAction(action, this, !running_);
  return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- timers ----------------------------------------------------------------------------------------

void Node::schedule(SEL_SCHEDULE selector, float interval) {
  Director::getInstance()->getScheduler()->schedule(selector, this, interval, false, 0, !running_);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
  Director::getInstance()->getScheduler()->schedule(selector, this, 0, true, delay, !running_);
}

void Node::unschedule(SEL_SCHEDULE selector) { Director::getInstance()->getScheduler()->unschedule(selector, this); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const {
  return Director::getInstance()->getScheduler()->isScheduled(selector, this);
}

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this, !running_); }

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

// --- drawing -------------------------------------------------------------------------------------

void Node::visit(RenderContext& ctx, const AffineTransform& parentToTarget) {
  if (!visible_) return;
  const AffineTransform nodeToTarget = parentToTarget * getNodeToParentTransform();
  sortChildrenIfNeeded();
  std::size_t i = 0;
  // With children at z -1, 0 and 2, this loop draws the first, then the node draws itself, and the
  // second loop carries on from the same index with the other two.
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(ctx, nodeToTarget);
  draw(ctx, nodeToTarget);
  for (; i < children_.size(); ++i) children_[i]->visit(ctx, nodeToTarget);
}

void Node::visit() {
  RenderContext* ctx = RenderContext::current();
  if (!ctx) {
    log("visit: no render target is drawing; nothing drawn");
    return;
  }
  // Starts from the window transform alone: the transforms of this node's ancestors are not
  // applied.
  visit(*ctx, ctx->windowToTarget());
}

}  // namespace engine
