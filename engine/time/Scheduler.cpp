/*
 * Keeps a list of timers for each node and fires the due ones from update(). Scheduling finds or
 * creates the node's Target and appends a Timer; unscheduling marks timers as removed, and
 * compact() erases them at once or, during a pass, when the pass ends. targets_ owns the entries
 * and sets the firing order, while byNode_ only points into them, so an entry must leave the
 * lookup before compact() destroys it. Nothing here locks, so calls must not overlap from
 * different threads.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Frame steps of 1/60 s in float do not sum to whole seconds exactly; this keeps a 1 s timer on frame 60.
constexpr double kEpsilon = 1e-6;
}  // namespace

// One record serves all three kinds: `selector` is used by Selector, `key` and `function` by
// Function, and Update needs neither.
struct Scheduler::Timer {
  enum class Kind { Selector, Function, Update };
  Kind kind = Kind::Selector;
  SEL_SCHEDULE selector = nullptr;
  std::string key;
  std::function<void(float)> function;
  double interval = 0;  // 0: every frame
  double delay = 0;     // one-shot delay
  bool once = false;
  // Seconds counted so far: since arming for a one-shot, since the last due time for a repeating
  // timer.
  double elapsed = 0;
  bool armed = true;    // false until the pass of the frame it was scheduled in is over
  bool removed = false;

  // Compares identity only, not interval or delay. A probe holding just a kind and its selector or
  // key can thus find a timer, and a target has at most one live Update entry.
  bool sameAs(const Timer& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
      case Kind::Selector: return selector == o.selector;
      case Kind::Function: return key == o.key;
      case Kind::Update: return true;
    }
    return false;
  }
};

// Held by unique_ptr, so the pointers in byNode_ stay valid when targets_ grows. The node is not
// retained here; it must be unscheduled before it dies.
struct Scheduler::Target {
  Node* node = nullptr;
  bool paused = false;
  bool removed = false;
  std::vector<Timer> timers;

  // Skipping removed timers lets a callback be scheduled anew while its old record still waits for
  // compact().
  Timer* findLive(const Timer& probe) {
    for (Timer& t : timers)
      if (!t.removed && t.sameAs(probe)) return &t;
    return nullptr;
  }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Target* Scheduler::find(const Node* target) const {
  auto it = byNode_.find(target);
  return it == byNode_.end() ? nullptr : it->second;
}

Scheduler::Target& Scheduler::obtain(Node* target, bool paused) {
  // A known node keeps its place and its own paused flag; `paused` counts only when the entry is
  // created.
  if (Target* t = find(target)) return *t;
  auto entry = std::make_unique<Target>();
  entry->node = target;
  entry->paused = paused;
  Target* raw = entry.get();
  targets_.push_back(std::move(entry));
  byNode_[target] = raw;
  return *raw;
}

void Scheduler::add(Node* target, bool paused, Timer timer) {
  if (!target) return;
  Target& t = obtain(target, paused);
  if (t.findLive(timer)) return;  // already pending or running: nothing changes
  timer.armed = !(hold_ || updating_);
  // This can move the whole list in memory, so a Timer pointer must not be used after a callback
  // has run.
  t.timers.push_back(std::move(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Node* target, float interval, bool once, float delay,
                         bool paused) {
  if (!selector) return;
  Timer t;
  t.kind = Timer::Kind::Selector;
  t.selector = selector;
  // A negative interval becomes 0, which means every frame.
  t.interval = std::max(0.0f, interval);
  t.once = once;
  t.delay = std::max(0.0f, delay);
  add(target, paused, std::move(t));
}

void Scheduler::schedule(std::function<void(float)> callback, Node* target, const std::string& key,
                         float interval, bool once, float delay, bool paused) {
  if (!callback) return;
  Timer t;
  t.kind = Timer::Kind::Function;
  t.key = key;
  t.function = std::move(callback);
  t.interval = std::max(0.0f, interval);
  t.once = once;
  t.delay = std::max(0.0f, delay);
  add(target, paused, std::move(t));
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
  Timer t;
  t.kind = Timer::Kind::Update;
  add(target, paused, std::move(t));
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Node* target) {
  Target* t = find(target);
  if (!t) return;
  // A fresh Timer is of kind Selector, so only the selector has to be filled in.
  Timer probe;
  probe.selector = selector;
  if (Timer* timer = t->findLive(probe)) timer->removed = true;
  // During a pass nothing may be erased, because update() walks both lists by index.
  if (!updating_) compact();
}

void Scheduler::unschedule(const std::string& key, Node* target) {
  Target* t = find(target);
  if (!t) return;
  Timer probe;
  probe.kind = Timer::Kind::Function;
  probe.key = key;
  if (Timer* timer = t->findLive(probe)) {
    timer->removed = true;
    // Frees whatever the function captured without waiting for compact(); a running callback is
    // unharmed because update() calls a copy.
    timer->function = nullptr;
  }
  if (!updating_) compact();
}

void Scheduler::unscheduleUpdate(Node* target) {
  Target* t = find(target);
  if (!t) return;
  Timer probe;
  probe.kind = Timer::Kind::Update;
  if (Timer* timer = t->findLive(probe)) timer->removed = true;
  if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  auto it = byNode_.find(target);
  if (it == byNode_.end()) return;
  Target* t = it->second;
  // The entry leaves the lookup at once, so a node built later at the same address starts afresh.
  byNode_.erase(it);
  t->removed = true;
  t->node = nullptr;
  for (Timer& timer : t->timers) timer.removed = true;
  if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
  byNode_.clear();
  for (auto& t : targets_) {
    t->removed = true;
    t->node = nullptr;
    for (Timer& timer : t->timers) timer.removed = true;
  }
  if (!updating_) compact();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Node* target) const {
  Target* t = find(target);
  if (!t) return false;
  Timer probe;
  probe.selector = selector;
  return t->findLive(probe) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
  Target* t = find(target);
  if (!t) return false;
  Timer probe;
  probe.kind = Timer::Kind::Function;
  probe.key = key;
  return t->findLive(probe) != nullptr;
}

std::size_t Scheduler::timerCount(const Node* target) const {
  Target* t = find(target);
  if (!t) return 0;
  return static_cast<std::size_t>(
      std::count_if(t->timers.begin(), t->timers.end(), [](const Timer& x) { return !x.removed; }));
}

// Has no effect on a node without an entry; its first schedule call passes the paused state
// instead.
void Scheduler::pauseTarget(Node* target) {
  if (Target* t = find(target)) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
  if (Target* t = find(target)) t->paused = false;
}

bool Scheduler::isTargetPaused(const Node* target) const {
  Target* t = find(target);
  return t && t->paused;
}

void Scheduler::update(float dtf) {
  const double dt = dtf;
  updating_ = true;
  // Indices, not iterators: callbacks may add targets and timers while we walk.
  for (std::size_t ti = 0; ti < targets_.size(); ++ti) {
    Target* target = targets_[ti].get();
    if (target->removed || target->paused) continue;
    const std::size_t count = target->timers.size();  // timers added during the pass wait anyway
    for (std::size_t i = 0; i < count && i < target->timers.size(); ++i) {
      // Checked before each timer, because the previous callback may have paused or unscheduled
      // this target.
      if (target->removed || target->paused) break;
      Timer* timer = &target->timers[i];
      if (timer->removed || !timer->armed) continue;
      timer->elapsed += dt;
      float fireDt = 0;
      if (timer->once) {
        if (timer->elapsed + kEpsilon < timer->delay) continue;
        timer->removed = true;  // gone before the callback runs, so it can be scheduled anew
        fireDt = static_cast<float>(timer->elapsed);
      } else if (timer->interval <= 0) {
        fireDt = dtf;
      } else {
        if (timer->elapsed + kEpsilon < timer->interval) continue;
        fireDt = static_cast<float>(timer->elapsed);
        // The excess carries over to keep the rhythm. At interval 0.1, a frame of 0.35 s fires
        // once with 0.35 and leaves 0.25, so the next frame fires again. The floor of 0 covers a
        // timer that fired within kEpsilon before its time.
        timer->elapsed = std::max(0.0, timer->elapsed - timer->interval);
      }
      // A local copy, since unscheduling everything from the callback sets target->node to null
      // while release() still needs the node.
      Node* node = target->node;
      // Keep the node alive through its own callback (it may remove itself from the tree).
      node->retain();
      switch (timer->kind) {
        case Timer::Kind::Selector: {
          SEL_SCHEDULE sel = timer->selector;
          (static_cast<Ref*>(node)->*sel)(fireDt);
          break;
        }
        case Timer::Kind::Function: {
          auto fn = timer->function;  // the callback may unschedule (and clear) itself
          fn(fireDt);
          break;
        }
        case Timer::Kind::Update:
          node->update(fireDt);
          break;
      }
      node->release();
    }
  }
  // Both flags drop before compact() and the arming, so timers scheduled during the frame start
  // counting with the next pass.
  updating_ = false;
  hold_ = false;
  compact();
  for (auto& t : targets_)
    for (Timer& timer : t->timers) timer.armed = true;
}

// Erases only targets marked as removed. One whose timers are all gone stays, keeping its firing
// position and paused flag for later timers.
void Scheduler::compact() {
  for (auto& t : targets_) {
    t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(), [](const Timer& x) { return x.removed; }),
                    t->timers.end());
  }
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const std::unique_ptr<Target>& t) { return t->removed; }),
                 targets_.end());
}

}  // namespace engine
