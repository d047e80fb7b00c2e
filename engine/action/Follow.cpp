/*
 * Shifts a node against another node's movement, holding one reference to the followed node from
 * create until stop or destruction; after stop, isDone is true and clone returns null.
 */
#include "engine/action/Follow.h"

#include <new>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

Follow* Follow::create(Node* target) {
  if (!target) return nullptr;
  auto* f = new (std::nothrow) Follow();
  if (!f) return nullptr;
  target->retain();
  f->followed_ = target;
  f->autorelease();
  return f;
}

Follow::~Follow() { releaseFollowed(); }

void Follow::releaseFollowed() {
  if (followed_) followed_->release();
  followed_ = nullptr;
}

Follow* Follow::clone() const { return followed_ ? create(followed_) : nullptr; }

bool Follow::isDone() const { return !followed_ || followed_->getReferenceCount() <= 1; }

void Follow::stop() {
  releaseFollowed();
  Action::stop();
}

void Follow::step(float) {
  if (!target_ || isDone()) return;
  const Size win = Director::getInstance()->getWinSize();
  // In an 800 by 600 window, a followed node at (500, 300) puts the target at (-100, 0).
  target_->setPosition(Vec2(win.width / 2, win.height / 2) - followed_->getPosition());
}

}  // namespace engine
