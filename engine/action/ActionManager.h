#pragma once
// Runs every node's actions. A node's actions are stepped in the order they were started, so a later
// action on the same property wins. The manager retains each running action; actions may run or stop
// actions on any node (their own included) from inside their step.
#include <cstddef>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts the action on the target at once. Actions of a paused target start but do not step.
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  // Removes without calling stop.
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  // Steps every unpaused action; completed actions are stopped and removed.
  void update(float dt);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace engine
