#pragma once
// Base classes of every action. The action manager calls startWithTarget when the action is run (a
// lone action starts during Node::runAction), then step(dt) once per frame, and stop() when the action
// completes. A sequence starts each member when it reaches it and stops the finished member before the
// next one starts. Removing actions early (stopAllActions, the node leaving the tree) does not call stop.
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  virtual Action* clone() const = 0;
  virtual Action* reverse() const = 0;
  virtual bool isDone() const;
  virtual void startWithTarget(Node* target);
  virtual void stop();
  // Advances the action by dt seconds.
  virtual void step(float dt);
  // Applies progress t in [0, 1] (beyond for eased overshoot).
  virtual void update(float t) {}

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  // The action manager halts an action when it removes it or pauses its target, so that a composite
  // stepping at that moment (a call-back inside it stopped its own node) hands no more of the frame to
  // its later members. Composites pass it on to their members; starting an action clears it.
  virtual void setHalted(bool halted) { halted_ = halted; }
  bool isHalted() const { return halted_; }

 protected:
  Action() = default;
  Node* target_ = nullptr;  // not retained: a node's actions die with it
  Node* originalTarget_ = nullptr;
  int tag_ = INVALID_TAG;
  bool halted_ = false;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }

 protected:
  float duration_ = 0;
};

// Timed actions. Done when the elapsed time reaches the duration; a zero duration completes on its
// first step. Frame times summed in float fall a hair short (60 steps of 1/60 s may add up to just
// under 1 s), so an action within kTimeEpsilon of its end counts as ended: a 1 s action ends on frame 60.
class ActionInterval : public FiniteTimeAction {
 public:
  static constexpr float kTimeEpsilon = 1e-4f;

  bool initWithDuration(float duration);
  float getElapsed() const { return elapsed_; }
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;

 protected:
  float elapsed_ = 0;
  bool firstTick_ = true;
};

// Instant actions act when stepped (or when their sequence reaches them).
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;

 protected:
  bool done_ = false;
};

}  // namespace engine
