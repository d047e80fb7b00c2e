/*
 * Reshapes the progress of a wrapped interval action. The wrapper keeps the time: its inherited
 * step() turns frame time into progress, and update() passes that through ease() to the inner
 * action's update(), so the inner action's own step() is not used. Starts, stops and halts are
 * handed on to the inner action, which is retained until the wrapper dies.
 */
#include "engine/action/ActionEase.h"

#include <cmath>
#include <new>

namespace engine {

namespace {

// The usual overshoot of the back easings (about 10%).
constexpr float kBack = 1.70158f;

// A null inner action makes initWithAction fail, so create() returns null, as do clone() and
// reverse() when the inner action's copy comes back null.
template <class T, class... Args>
T* make(ActionInterval* inner, Args... args) {
  T* a = new (std::nothrow) T();
  if (a && a->initWithAction(inner, args...)) {
    a->autorelease();
    return a;
  }
  delete a;
  return nullptr;
}

ActionInterval* cloneOf(const ActionInterval* a) { return static_cast<ActionInterval*>(a->clone()); }
ActionInterval* reverseOf(const ActionInterval* a) { return static_cast<ActionInterval*>(a->reverse()); }

}  // namespace

ActionEase::~ActionEase() {
  if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* inner) {
  if (!inner) return false;
  inner->retain();
  inner_ = inner;
  // The duration is copied once, so a later setDuration() on the inner action does not change the
  // wrapper's.
  return ActionInterval::initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void ActionEase::setHalted(bool halted) {
  ActionInterval::setHalted(halted);
  inner_->setHalted(halted);
}

// At the end the curve is bypassed: its rounding could give a value just under 1, and an inner
// MoveTo lands exactly on its end only for a progress of exactly 1.
void ActionEase::update(float t) { inner_->update(t >= 1.0f ? 1.0f : ease(t)); }

// --- back ----------------------------------------------------------------------------------------

EaseBackIn* EaseBackIn::create(ActionInterval* inner) { return make<EaseBackIn>(inner); }
EaseBackIn* EaseBackIn::clone() const { return create(cloneOf(inner_)); }
ActionEase* EaseBackIn::reverse() const { return EaseBackOut::create(reverseOf(inner_)); }
// Halfway, 0.25 * (2.70158 * 0.5 - 1.70158) is about -0.088: the inner action first runs slightly
// backwards.
float EaseBackIn::ease(float t) const { return t * t * ((kBack + 1) * t - kBack); }

EaseBackOut* EaseBackOut::create(ActionInterval* inner) { return make<EaseBackOut>(inner); }
EaseBackOut* EaseBackOut::clone() const { return create(cloneOf(inner_)); }
ActionEase* EaseBackOut::reverse() const { return EaseBackIn::create(reverseOf(inner_)); }
// The mirror image of EaseBackIn: halfway gives about 1.088, past the end, before settling on 1.
float EaseBackOut::ease(float t) const {
  t -= 1;
  return t * t * ((kBack + 1) * t + kBack) + 1;
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* inner) { return make<EaseBackInOut>(inner); }
EaseBackInOut* EaseBackInOut::clone() const { return create(cloneOf(inner_)); }
EaseBackInOut* EaseBackInOut::reverse() const { return create(reverseOf(inner_)); }
float EaseBackInOut::ease(float t) const {
  constexpr float s = kBack * 1.525f;
  t *= 2;
  if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
  t -= 2;
  return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

// --- rate ----------------------------------------------------------------------------------------

bool EaseRateAction::initWithAction(ActionInterval* inner, float rate) {
  rate_ = rate;
  return ActionEase::initWithAction(inner);
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) { return make<EaseIn>(inner, rate); }
EaseIn* EaseIn::clone() const { return create(cloneOf(inner_), rate_); }
EaseRateAction* EaseIn::reverse() const { return EaseOut::create(reverseOf(inner_), rate_); }
float EaseIn::ease(float t) const { return std::pow(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* inner, float rate) { return make<EaseOut>(inner, rate); }
EaseOut* EaseOut::clone() const { return create(cloneOf(inner_), rate_); }
EaseRateAction* EaseOut::reverse() const { return EaseIn::create(reverseOf(inner_), rate_); }
// The inverse of EaseIn's power: rate 2 turns 0.25 into 0.5. Rate 0 would divide by zero and gives
// the end value instead.
float EaseOut::ease(float t) const { return rate_ != 0 ? std::pow(t, 1.0f / rate_) : 1.0f; }

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) { return make<EaseInOut>(inner, rate); }
EaseInOut* EaseInOut::clone() const { return create(cloneOf(inner_), rate_); }
EaseInOut* EaseInOut::reverse() const { return create(reverseOf(inner_), rate_); }
// Two halves meet at 0.5: with rate 2, progress 0.25 gives 0.125 and 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate_);
  return 1.0f - 0.5f * std::pow(2.0f - t, rate_);
}

}  // namespace engine
