#pragma once
// Per-node timers. Rules the game depends on:
// - A timer is identified by its node and its callback; scheduling a callback that is already pending
//   or running changes nothing (a pending one-shot keeps its remaining delay, a repeating one its rhythm).
// - Each node keeps one list in scheduling order (every-frame, repeating and one-shot mixed); a frame
//   walks it once, so timers due in the same frame fire in that order, at most once each.
// - A timer scheduled during a frame (while actions or timers step) waits for the next frame: a delay
//   of 0 fires on the next frame, never inside the scheduling call.
// - A fired one-shot is gone at once; scheduling it again makes a new timer.
// - Callbacks may unschedule themselves and others. Nodes fire in the order they first got a timer.
// - Timers of a paused target (a node that is not running) do not count time.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // interval 0 fires every frame; `once` fires a single time after `delay` seconds (interval unused).
  void schedule(SEL_SCHEDULE selector, Node* target, float interval, bool once, float delay, bool paused);
  // Same rules for a function identified by (target, key); for engine parts that are not member functions.
  void schedule(std::function<void(float)> callback, Node* target, const std::string& key, float interval,
                bool once, float delay, bool paused);
  // An entry in the target's list that calls target->update(dt) every frame.
  void scheduleUpdate(Node* target, bool paused);

  void unschedule(SEL_SCHEDULE selector, Node* target);
  void unschedule(const std::string& key, Node* target);
  void unscheduleUpdate(Node* target);
  void unscheduleAllForTarget(Node* target);
  void unscheduleAll();

  bool isScheduled(SEL_SCHEDULE selector, const Node* target) const;
  bool isScheduled(const std::string& key, const Node* target) const;
  // Number of live timers of the target (the update entry included).
  std::size_t timerCount(const Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  // While held, new timers wait for the next frame's pass (the director holds them from the start of
  // the action step to the end of the timer pass).
  void holdNewTimers(bool hold) { hold_ = hold; }

  // Fires the due timers; ends with new timers armed and held timers released.
  void update(float dt);

 private:
  struct Timer;
  struct Target;
  Target* find(const Node* target) const;
  Target& obtain(Node* target, bool paused);
  void add(Node* target, bool paused, Timer timer);
  void compact();

  std::vector<std::unique_ptr<Target>> targets_;       // in order of their first timer
  std::unordered_map<const Node*, Target*> byNode_;
  bool hold_ = false;
  bool updating_ = false;
};

}  // namespace engine
