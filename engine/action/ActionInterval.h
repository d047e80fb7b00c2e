#pragma once
// Timed actions: moves, turns, scales, fades, tint, delay and the composites.
// - Start values (position, angle, scale, opacity, colour) are read when an action starts, so each
//   cycle of a repeat and each member reached by a sequence starts from where the node is then.
// - MoveBy is relative: it adds the delta since its previous update, so concurrent moves add up.
// - RotateTo turns the short way; a difference of exactly 180 degrees turns clockwise (+180).
// - Composites drive their members by time. A sequence starts a member when it reaches it (the first
//   one on the sequence's first frame) and stops the finished member before the next one starts;
//   members that one long frame skips over are still started, completed and stopped in order. A
//   spawn starts every member at once, lasts as long as its longest member and stops each member when
//   it completes. Repeats restart their inner action each cycle (stop, then start again).
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  bool initWithDuration(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 delta_;
  float applied_ = 0;  // fraction of the delta already added to the node
};

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  bool initWithDuration(float duration, const Vec2& position);
  MoveTo* clone() const override;
  // A move to an absolute point has no true reverse.
  MoveTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 end_, start_;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  bool initWithDuration(float duration, float degrees);
  RotateTo* clone() const override;
  RotateTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  // The turn from `from` to `to`: the start is reduced modulo 360 (keeping its sign), the difference
  // lands in (-180, 180].
  static void shortestTurn(float from, float to, float& start, float& diff);

 protected:
  float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  bool initWithDuration(float duration, float deltaDegrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float delta_ = 0, start_ = 0;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  bool initWithDuration(float duration, float sx, float sy);
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Scales by a factor of the scale at its start.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  float byX_ = 1, byY_ = 1;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool initWithDuration(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  FadeTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t to_ = 255, from_ = 255;
};

// Fades from the opacity at its start to 255.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

// Fades from the opacity at its start to 0.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  bool initWithDuration(float duration, const Color3B& to);
  TintTo* clone() const override;
  TintTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Color3B to_, from_;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override { return clone(); }
};

class Sequence : public ActionInterval {
 public:
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  ~Sequence() override;
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void setHalted(bool halted) override;
  // Done when its time is up and every member was reached (a halted one may still have members left).
  bool isDone() const override;
  void step(float dt) override;
  void update(float t) override;
  const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

 private:
  void advanceTo(float time);

  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<float> ends_;                 // each member's end time within the sequence
  std::size_t current_ = 0;
  bool currentStarted_ = false;
  float cursor_ = 0;  // time already handed to the members
  unsigned generation_ = 0;  // bumped by each start: a member's call-back may restart this action
};

class Spawn : public ActionInterval {
 public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void setHalted(bool halted) override;
  bool isDone() const override;
  void step(float dt) override;
  void update(float t) override;
  const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

 private:
  void advanceTo(float time);

  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<bool> running_;               // started and not yet stopped
  float cursor_ = 0;
  unsigned generation_ = 0;
};

class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  bool initWithAction(FiniteTimeAction* action, unsigned times);
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void setHalted(bool halted) override;
  bool isDone() const override;
  void step(float dt) override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return inner_; }
  unsigned getTimes() const { return times_; }

 private:
  void advanceTo(float time);

  FiniteTimeAction* inner_ = nullptr;  // retained
  unsigned times_ = 0;
  unsigned cycle_ = 0;
  bool innerRunning_ = false;
  float cursor_ = 0;
  unsigned generation_ = 0;
};

// Never done; each cycle restarts the inner action. A zero-length inner action runs one cycle per
// frame.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;
  bool initWithAction(ActionInterval* action);
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void setHalted(bool halted) override;
  void step(float dt) override;
  ActionInterval* getInnerAction() const { return inner_; }

 private:
  ActionInterval* inner_ = nullptr;  // retained
  bool innerRunning_ = false;
  float cycleTime_ = 0;  // time into the current cycle
  float cursor_ = 0;     // part of it already handed to the inner action
  unsigned generation_ = 0;
};

}  // namespace engine
