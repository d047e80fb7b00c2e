/*
 * Moves, turns, scales, fades and tints nodes over time, and runs other actions in order, together
 * or repeatedly. A simple action notes the node's state in startWithTarget and works out the new
 * state from the progress in update(). The composites retain their members and cut their own time
 * into slices to step them with; step() feeds that time from frames and update() from a wrapping
 * action's progress. cursor_ marks the time already handed on. generation_ counts starts, so a
 * pass that finds it changed after calling a member knows the composite was restarted and returns
 * without touching the new run's state.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// The arguments pick T's own initWithDuration. The result is autoreleased, so whoever keeps it
// must retain it, as the composites do with their members.
template <class T, class... Args>
T* make(Args&&... args) {
  T* a = new (std::nothrow) T();
  if (a && a->initWithDuration(std::forward<Args>(args)...)) {
    a->autorelease();
    return a;
  }
  delete a;
  return nullptr;
}

// Hands a member the last slice of its time and makes sure it ends in its final state, then stops it.
// Float sums of frame times can leave a member a hair short of its duration; its slot's end decides.
void completeMember(FiniteTimeAction* member, float dt) {
  // Only finishes the member; stopping it is left to the caller, which must first check whether
  // the step restarted or halted the composite.
  member->step(dt);
  // An instant action is done after its step, so its update() does not run a second time here.
  if (!member->isDone()) member->update(1.0f);
}

// An overshooting ease can push a value out of range: fading from 200 to 255 at progress 1.1 gives
// 260.5, which would wrap to 5 without the clamp.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// A null clone stays in this list; initWithActions leaves it out.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& in) {
  std::vector<FiniteTimeAction*> out;
  out.reserve(in.size());
  for (FiniteTimeAction* a : in) out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return out;
}

}  // namespace

// --- MoveBy --------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return make<MoveBy>(duration, delta); }

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
  delta_ = delta;
  return ActionInterval::initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Each start begins with nothing applied, so a repeated move adds its whole delta again from
  // wherever the node then is.
  applied_ = 0;
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Only the change since the previous update: other actions may move the node meanwhile.
  target_->setPosition(target_->getPosition() + delta_ * (t - applied_));
  // With a delta of 100, progress 0.25 and then 0.6 adds 25 and then 35. Progress falling back
  // from an overshoot, 1.1 to 1, adds -10, so the sum still comes to the delta.
  applied_ = t;
}

// --- MoveTo --------------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) { return make<MoveTo>(duration, position); }

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
  end_ = position;
  return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (!target_) return;
  // Sets the end directly, because the interpolation below could miss it by a rounding error.
  if (t == 1.0f) {
    target_->setPosition(end_);
    return;
  }
  // An absolute position counted from the start: unlike MoveBy, this overwrites what other actions
  // did to the position in the meantime.
  target_->setPosition(start_ + (end_ - start_) * t);
}

// --- RotateTo / RotateBy -------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) { return make<RotateTo>(duration, degrees); }

bool RotateTo::initWithDuration(float duration, float degrees) {
  dst_ = degrees;
  return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(duration_, dst_); }

// Brings the turn into (-180, 180], so an exact half turn goes the positive way. From 350 to 10
// the raw difference is -340, which becomes 20: the node turns through 360 and ends with a
// rotation of 370, not 10. A start of 730 is first reduced to 10, which looks the same on screen.
void RotateTo::shortestTurn(float from, float to, float& start, float& diff) {
  start = std::fmod(from, 360.0f);
  diff = std::fmod(to - start, 360.0f);
  if (diff > 180.0f) diff -= 360.0f;
  if (diff <= -180.0f) diff += 360.0f;
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) shortestTurn(target->getRotation(), dst_, start_, diff_);
}

void RotateTo::update(float t) {
  if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) { return make<RotateBy>(duration, deltaDegrees); }

bool RotateBy::initWithDuration(float duration, float deltaDegrees) {
  delta_ = deltaDegrees;
  return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getRotation();
}

// The delta is not reduced to the shortest way, so 720 makes two full turns.
void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- ScaleTo / ScaleBy ---------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return make<ScaleTo>(duration, s, s); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return make<ScaleTo>(duration, sx, sy); }

bool ScaleTo::initWithDuration(float duration, float sx, float sy) {
  endX_ = sx;
  endY_ = sy;
  return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) {
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
  }
}

void ScaleTo::update(float t) {
  if (!target_) return;
  if (t == 1.0f) {
    target_->setScaleX(endX_);
    target_->setScaleY(endY_);
    return;
  }
  target_->setScaleX(startX_ + (endX_ - startX_) * t);
  target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  ScaleBy* a = new (std::nothrow) ScaleBy();
  if (a && a->initWithDuration(duration, sx, sy)) {
    // The inherited init stores the factors as if they were end scales, and startWithTarget
    // overwrites those. The factors need their own fields so that clone(), reverse() and later
    // starts still find them.
    a->byX_ = sx;
    a->byY_ = sy;
    a->autorelease();
    return a;
  }
  delete a;
  return nullptr;
}

ScaleBy* ScaleBy::clone() const { return create(duration_, byX_, byY_); }

ScaleBy* ScaleBy::reverse() const {
  // A factor of 0 cannot be undone; keep it as it is rather than divide by zero.
  const float rx = byX_ != 0 ? 1.0f / byX_ : byX_;
  const float ry = byY_ != 0 ? 1.0f / byY_ : byY_;
  // The inverse factors undo the scaling: a factor of 4 is reversed by 0.25.
  return create(duration_, rx, ry);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Must follow ScaleTo::startWithTarget, which reads the current scale into startX_ and startY_.
  // Each start multiplies anew: a factor of 2 repeated three times takes a scale of 1 to 2, 4 and
  // 8.
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

// --- fades and tint ------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return make<FadeTo>(duration, opacity); }

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
  to_ = opacity;
  return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (target_) target_->setOpacity(toByte(from_ + (static_cast<float>(to_) - from_) * t));
}

// Fixes only the end value; the fade begins at the opacity the node has when it starts, so a node
// already at 255 shows no change.
FadeIn* FadeIn::create(float duration) { return make<FadeIn>(duration, uint8_t{255}); }
FadeIn* FadeIn::clone() const { return create(duration_); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) { return make<FadeOut>(duration, uint8_t{0}); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  return make<TintTo>(duration, Color3B{r, g, b});
}

bool TintTo::initWithDuration(float duration, const Color3B& to) {
  to_ = to;
  return ActionInterval::initWithDuration(duration);
}

TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) from_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  // Each channel is mixed and rounded by itself: from 0 to 255 at progress 0.5 gives 127.5,
  // rounded to 128.
  auto mix = [t](uint8_t a, uint8_t b) { return toByte(a + (static_cast<float>(b) - a) * t); };
  target_->setColor(Color3B{mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
}

// --- DelayTime -----------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return make<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(duration_); }

// --- Sequence ------------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  Sequence* s = new (std::nothrow) Sequence();
  if (s && s->initWithActions(actions)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sequence::~Sequence() {
  for (FiniteTimeAction* a : actions_) a->release();
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  float total = 0;
  for (FiniteTimeAction* a : actions) {
    // Null members are skipped, so actions_ and ends_ stay in step. With no members left the
    // sequence has a duration of 0 and counts as done at once.
    if (!a) continue;
    a->retain();
    actions_.push_back(a);
    total += a->getDuration();
    // ends_ holds running totals: members of 1, 0 and 2 seconds end at 1, 1 and 3. A member begins
    // where the one before it ends.
    ends_.push_back(total);
  }
  return ActionInterval::initWithDuration(total);
}

Sequence* Sequence::clone() const { return create(cloneAll(actions_)); }

// Both the order and the members are reversed: move right, then wait becomes wait, then move left.
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> rev;
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
    rev.push_back(static_cast<FiniteTimeAction*>((*it)->reverse()));
  return create(rev);
}

// Starts no member yet. advanceTo starts each one when its turn comes, so a MoveTo takes its start
// position from where the members before it left the node.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
  cursor_ = 0;
  ++generation_;
}

void Sequence::stop() {
  // Only the member in progress needs a stop: finished ones were stopped by advanceTo and later
  // ones have not started.
  if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::setHalted(bool halted) {
  ActionInterval::setHalted(halted);
  for (FiniteTimeAction* a : actions_) a->setHalted(halted);
}

// Time alone is not enough: a sequence halted in its last frame has used up its time but may have
// members left to run once it is resumed.
bool Sequence::isDone() const { return ActionInterval::isDone() && current_ >= actions_.size(); }

void Sequence::step(float dt) {
  firstTick_ = false;
  elapsed_ += dt;
  // Within the margin the time snaps to the full duration, so the last member is completed rather
  // than left a hair short.
  advanceTo(elapsed_ + kTimeEpsilon >= duration_ ? duration_ : elapsed_);
}

// Turns progress back into seconds: 0.25 of a 2 second sequence is 0.5. This is the way in when an
// ease wraps the sequence.
void Sequence::update(float t) { advanceTo(t >= 1.0f ? duration_ : t * duration_); }

// One call may cross several members. With two members of 0.5 seconds, going from 0.4 to 0.6 gives
// the first its last 0.1 and stops it, then starts the second and steps it by 0.1. A zero-length
// member met on the way is started, stepped by 0 and stopped in the same pass.
void Sequence::advanceTo(float time) {
  const unsigned gen = generation_;
  Node* target = target_;
  // A member may restart this sequence (generation) or remove it or pause its node (halted): either
  // way the rest of this call's time goes to no later member.
  while (current_ < actions_.size() && !halted_) {
    FiniteTimeAction* member = actions_[current_];
    const float begin = current_ == 0 ? 0.0f : ends_[current_ - 1];
    const float end = ends_[current_];
    // Marked before the start call, so a stop() made from inside it reaches the member, and a
    // resumed sequence does not start it again.
    if (!currentStarted_) {
      currentStarted_ = true;
      member->startWithTarget(target);
      if (gen != generation_ || halted_) return;
    }
    if (time + kTimeEpsilon < end) {
      // The member before may have ended within the margin, leaving time just under begin: 0.49995
      // against 0.5. The slice is then 0 instead of negative. When an ease runs backwards the
      // slice is negative, but goes no further back than this member's beginning.
      const float to = std::max(time, begin);
      const float d = to - cursor_;
      // Stored before the step: a member that restarts the sequence resets cursor_, and storing it
      // afterwards would spoil the new run.
      cursor_ = to;
      member->step(d);
      return;
    }
    const float d = std::max(0.0f, end - cursor_);
    cursor_ = end;
    completeMember(member, d);
    if (gen != generation_) return;
    // The finished member stops before the next one starts. A halted sequence was removed early,
    // which calls no stop; if it is resumed later it goes on with the next member.
    currentStarted_ = false;
    // Moves on before member->stop(), so a stop() of the whole sequence from in there does not
    // stop this member a second time.
    ++current_;
    if (halted_) return;
    member->stop();
    if (gen != generation_) return;
  }
}

// --- Spawn ---------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  Spawn* s = new (std::nothrow) Spawn();
  if (s && s->initWithActions(actions)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Spawn::~Spawn() {
  for (FiniteTimeAction* a : actions_) a->release();
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    a->retain();
    actions_.push_back(a);
    // Members run side by side, so the longest one sets the duration: 0.5 and 1 give 1, not 1.5.
    longest = std::max(longest, a->getDuration());
  }
  running_.assign(actions_.size(), false);
  return ActionInterval::initWithDuration(longest);
}

Spawn* Spawn::clone() const { return create(cloneAll(actions_)); }

// Keeps the order, as the members run at the same time; only each member itself is reversed.
Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> rev;
  for (FiniteTimeAction* a : actions_) rev.push_back(static_cast<FiniteTimeAction*>(a->reverse()));
  return create(rev);
}

// Starts the members before any of them is stepped, so they note the node's state before the spawn
// changes it.
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  cursor_ = 0;
  const unsigned gen = ++generation_;
  running_.assign(actions_.size(), false);
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    running_[i] = true;
    actions_[i]->startWithTarget(target);
    if (gen != generation_ || halted_) return;
  }
}

void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    // Members that finished earlier were stopped by advanceTo and are passed over here.
    if (!running_[i]) continue;
    running_[i] = false;
    actions_[i]->stop();
  }
  ActionInterval::stop();
}

void Spawn::setHalted(bool halted) {
  ActionInterval::setHalted(halted);
  for (FiniteTimeAction* a : actions_) a->setHalted(halted);
}

// Needs both the time to be up and no member to be running, so a spawn halted in its last frame is
// not taken for finished while members are left.
bool Spawn::isDone() const {
  return ActionInterval::isDone() && std::none_of(running_.begin(), running_.end(), [](bool r) { return r; });
}

void Spawn::step(float dt) {
  firstTick_ = false;
  elapsed_ += dt;
  advanceTo(elapsed_ + kTimeEpsilon >= duration_ ? duration_ : elapsed_);
}

void Spawn::update(float t) { advanceTo(t >= 1.0f ? duration_ : t * duration_); }

void Spawn::advanceTo(float time) {
  const unsigned gen = generation_;
  const float from = cursor_;
  // Moved before the loop, since a member that restarts the spawn resets cursor_. The loop
  // measures from the saved value: with members of 0.5 and 1 second, going from 0.4 to 0.6 gives
  // the first 0.1 and stops it, and gives the second 0.2.
  cursor_ = time;
  for (std::size_t i = 0; i < actions_.size() && !halted_; ++i) {
    if (!running_[i]) continue;
    FiniteTimeAction* member = actions_[i];
    const float end = member->getDuration();
    if (time + kTimeEpsilon < end) {
      member->step(time - from);
    } else {
      completeMember(member, std::max(0.0f, end - from));
      // After a restart running_ belongs to the new run, and clearing the flag would drop a member
      // that has just started.
      if (gen != generation_) return;
      running_[i] = false;
      if (halted_) return;
      member->stop();
    }
    if (gen != generation_) return;
  }
}

// --- Repeat --------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  Repeat* r = new (std::nothrow) Repeat();
  if (r && r->initWithAction(action, times)) {
    r->autorelease();
    return r;
  }
  delete r;
  return nullptr;
}

Repeat::~Repeat() {
  if (inner_) inner_->release();
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
  if (!action) return false;
  action->retain();
  inner_ = action;
  times_ = times;
  // Three rounds of 0.5 seconds last 1.5. Zero times gives a duration of 0, and the inner action
  // is never started.
  return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_); }
Repeat* Repeat::reverse() const { return create(static_cast<FiniteTimeAction*>(inner_->reverse()), times_); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  cycle_ = 0;
  cursor_ = 0;
  innerRunning_ = false;
  ++generation_;
  // With no rounds to run, isDone() holds from the start.
  if (times_ == 0) return;
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void Repeat::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void Repeat::setHalted(bool halted) {
  ActionInterval::setHalted(halted);
  inner_->setHalted(halted);
}

// The rounds are counted as well as the time, so a repeat halted in its last frame still owes the
// rounds it has not run.
bool Repeat::isDone() const { return ActionInterval::isDone() && cycle_ >= times_; }

void Repeat::step(float dt) {
  firstTick_ = false;
  elapsed_ += dt;
  advanceTo(elapsed_ + kTimeEpsilon >= duration_ ? duration_ : elapsed_);
}

void Repeat::update(float t) { advanceTo(t >= 1.0f ? duration_ : t * duration_); }

// Works like Sequence::advanceTo with one member used again and again. Three rounds of 0.2 seconds
// stepped straight to 0.5 complete two rounds and give the third its first 0.1.
void Repeat::advanceTo(float time) {
  const unsigned gen = generation_;
  Node* target = target_;
  const float each = inner_->getDuration();
  while (cycle_ < times_ && !halted_) {
    if (!innerRunning_) {
      innerRunning_ = true;
      inner_->startWithTarget(target);
      if (gen != generation_ || halted_) return;
    }
    const float begin = each * static_cast<float>(cycle_);
    // The last round ends at duration_ itself, the value step() snaps the time to, so it is sure
    // to be completed.
    const float end = cycle_ + 1 == times_ ? duration_ : each * static_cast<float>(cycle_ + 1);
    if (time + kTimeEpsilon < end) {
      const float to = std::max(time, begin);
      const float d = to - cursor_;
      cursor_ = to;
      inner_->step(d);
      return;
    }
    const float d = std::max(0.0f, end - cursor_);
    cursor_ = end;
    completeMember(inner_, d);
    if (gen != generation_) return;
    innerRunning_ = false;
    // Counted before the halt check, so a repeat resumed later goes on with the next round instead
    // of running this one twice.
    ++cycle_;
    if (halted_) return;
    inner_->stop();
    if (gen != generation_) return;
  }
}

// --- RepeatForever -------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  RepeatForever* r = new (std::nothrow) RepeatForever();
  if (r && r->initWithAction(action)) {
    r->autorelease();
    return r;
  }
  delete r;
  return nullptr;
}

RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}

bool RepeatForever::initWithAction(ActionInterval* action) {
  if (!action) return false;
  action->retain();
  inner_ = action;
  // There is no total length to give; step() measures against the inner action's duration instead.
  return ActionInterval::initWithDuration(0);
}

RepeatForever* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }
RepeatForever* RepeatForever::reverse() const {
  return create(static_cast<ActionInterval*>(inner_->reverse()));
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Raised before the inner action starts, so that a step() already under way sees the restart and
  // returns.
  ++generation_;
  cycleTime_ = 0;
  cursor_ = 0;
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void RepeatForever::setHalted(bool halted) {
  ActionInterval::setHalted(halted);
  inner_->setHalted(halted);
}

void RepeatForever::step(float dt) {
  // A giant frame must not spin through millions of short cycles; the backlog beyond this is dropped.
  constexpr int kMaxCyclesPerStep = 10000;
  const unsigned gen = generation_;
  Node* target = target_;
  const float each = inner_->getDuration();
  firstTick_ = false;
  // cycleTime_ is the time into the current cycle and cursor_ the part of it the inner action has
  // received. With cycles of 0.5 seconds and both at 0.4, a frame of 0.3 gives the inner action
  // its last 0.1, restarts it and then steps it by the remaining 0.2.
  cycleTime_ += dt;
  int cycles = 0;
  if (halted_) return;
  while (cycleTime_ + kTimeEpsilon >= each) {
    if (!innerRunning_) {
      innerRunning_ = true;
      inner_->startWithTarget(target);
      if (gen != generation_ || halted_) return;
    }
    completeMember(inner_, std::max(0.0f, each - cursor_));
    if (gen != generation_) return;
    innerRunning_ = false;
    // A cycle may end within the margin, before its time is quite up: 0.49995 - 0.5 is held at 0
    // rather than carried on as a debt.
    cycleTime_ = std::max(0.0f, cycleTime_ - each);
    cursor_ = 0;
    if (halted_) return;
    inner_->stop();
    if (gen != generation_ || halted_) return;
    innerRunning_ = true;
    inner_->startWithTarget(target);
    if (gen != generation_ || halted_) return;
    // With no length to use up, the loop condition would go on holding, so the pass ends here and
    // the restarted inner action waits for the next frame.
    if (each <= 0) {
      // A zero-length cycle: one per frame.
      cycleTime_ = 0;
      return;
    }
    if (++cycles >= kMaxCyclesPerStep) {
      cycleTime_ = 0;
      break;
    }
  }
  const float d = cycleTime_ - cursor_;
  // Stored before the step for the same reason as elsewhere: a restart from inside it resets
  // cursor_, and that value must stand.
  cursor_ = cycleTime_;
  inner_->step(d);
}

}  // namespace engine
