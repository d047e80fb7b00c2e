/*
 * Runs the clock under the timed and instant actions: starting one rewinds it, and each step hands
 * update() the progress so far, or simply 1 for an instant action.
 */
#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) {
  originalTarget_ = target_ = target;
  halted_ = false;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

bool ActionInterval::initWithDuration(float duration) {
  duration_ = std::max(duration, 0.0f);
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

// For a duration of 1, an elapsed 0.99995 already counts as the end; step() uses the same margin
// to pass exactly 1.
bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::step(float dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  }
  elapsed_ += dt;
  // A zero duration completes at its first step.
  const float t = elapsed_ + kTimeEpsilon >= duration_ ? 1.0f : elapsed_ / duration_;
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  update(1);
  done_ = true;
}

}  // namespace engine
