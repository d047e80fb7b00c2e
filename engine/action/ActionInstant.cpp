#include "engine/action/ActionInstant.h"

#include <new>
#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
template <class T>
T* autoreleased(T* a) {
  if (a) a->autorelease();
  return a;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new (std::nothrow) CallFunc();
  if (a) a->fn_ = std::move(fn);
  return autoreleased(a);
}

CallFunc* CallFunc::clone() const { return create(fn_); }

void CallFunc::update(float) {
  if (!fn_) return;
  // Callers keep this action alive during the step (the manager holds removed actions until its pass
  // ends); the copy keeps the callable intact should the call-back reach back into it.
  std::function<void()> fn = fn_;
  fn();
}

Show* Show::create() { return autoreleased(new (std::nothrow) Show()); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new (std::nothrow) Hide()); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

FlipX* FlipX::create(bool flipped) {
  auto* a = new (std::nothrow) FlipX();
  if (a) a->flipped_ = flipped;
  return autoreleased(a);
}

void FlipX::update(float) {
  if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedX(flipped_);
}

Place* Place::create(const Vec2& position) {
  auto* a = new (std::nothrow) Place();
  if (a) a->position_ = position;
  return autoreleased(a);
}

void Place::update(float) {
  if (target_) target_->setPosition(position_);
}

}  // namespace engine
