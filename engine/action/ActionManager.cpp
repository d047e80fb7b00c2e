#include "engine/action/ActionManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
struct Record {
  Action* action = nullptr;  // retained
  bool removed = false;
  bool fresh = false;  // added during this update: steps from the next frame on
};

struct TargetEntry {
  Node* node = nullptr;
  bool paused = false;
  bool removed = false;
  std::vector<Record> records;  // in start order
};
}  // namespace

struct ActionManager::Impl {
  std::vector<std::unique_ptr<TargetEntry>> targets;  // in order of their first action
  std::unordered_map<const Node*, TargetEntry*> byNode;
  bool updating = false;
  std::vector<Action*> graveyard;  // removed while stepping; released after the pass

  TargetEntry* find(const Node* n) const {
    auto it = byNode.find(n);
    return it == byNode.end() ? nullptr : it->second;
  }

  void drop(Record& r) {
    if (r.removed) return;
    r.removed = true;
    // A composite stepping right now (its call-back removed it) must hand no more time on.
    r.action->setHalted(true);
    // An action may be removed from inside its own step: keep it alive until the pass ends.
    if (updating) {
      graveyard.push_back(r.action);
    } else {
      r.action->release();
    }
  }

  void compact() {
    for (auto& t : targets) {
      auto& rs = t->records;
      rs.erase(std::remove_if(rs.begin(), rs.end(), [](const Record& r) { return r.removed; }), rs.end());
    }
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [](const std::unique_ptr<TargetEntry>& t) { return t->removed; }),
                  targets.end());
  }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
  removeAllActions();
  delete impl_;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  TargetEntry* entry = impl_->find(target);
  if (!entry) {
    auto e = std::make_unique<TargetEntry>();
    e->node = target;
    e->paused = paused;
    entry = e.get();
    impl_->targets.push_back(std::move(e));
    impl_->byNode[target] = entry;
  }
  for (const Record& r : entry->records)
    if (r.action == action && !r.removed) return;  // already running
  action->retain();
  entry->records.push_back(Record{action, false, impl_->updating});
  // The start hook may run or stop actions itself; the record is in place before it runs.
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (auto& t : impl_->targets) {
    if (t->removed) continue;
    for (Record& r : t->records) {
      if (r.action == action && !r.removed) {
        impl_->drop(r);
        if (!impl_->updating) impl_->compact();
        return;
      }
    }
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  TargetEntry* entry = impl_->find(target);
  if (!entry) return;
  for (Record& r : entry->records) {
    if (!r.removed && r.action->getTag() == tag) {
      impl_->drop(r);
      break;
    }
  }
  if (!impl_->updating) impl_->compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = impl_->byNode.find(target);
  if (it == impl_->byNode.end()) return;
  TargetEntry* entry = it->second;
  impl_->byNode.erase(it);
  entry->removed = true;
  entry->node = nullptr;
  for (Record& r : entry->records) impl_->drop(r);
  if (!impl_->updating) impl_->compact();
}

void ActionManager::removeAllActions() {
  impl_->byNode.clear();
  for (auto& t : impl_->targets) {
    t->removed = true;
    t->node = nullptr;
    for (Record& r : t->records) impl_->drop(r);
  }
  if (!impl_->updating) impl_->compact();
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  TargetEntry* entry = impl_->find(target);
  if (!entry) return 0;
  return static_cast<std::size_t>(std::count_if(entry->records.begin(), entry->records.end(),
                                                [](const Record& r) { return !r.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
  if (TargetEntry* e = impl_->find(target)) {
    e->paused = true;
    for (Record& r : e->records)
      if (!r.removed) r.action->setHalted(true);
  }
}

void ActionManager::resumeTarget(Node* target) {
  if (TargetEntry* e = impl_->find(target)) {
    e->paused = false;
    for (Record& r : e->records)
      if (!r.removed) r.action->setHalted(false);
  }
}

void ActionManager::update(float dt) {
  const bool outer = !impl_->updating;
  impl_->updating = true;
  for (std::size_t ti = 0; ti < impl_->targets.size(); ++ti) {
    TargetEntry* entry = impl_->targets[ti].get();
    if (entry->removed || entry->paused) continue;
    Node* node = entry->node;
    // The node stays alive while its actions step, even if one of them removes it from the tree.
    node->retain();
    for (std::size_t i = 0; i < entry->records.size(); ++i) {
      if (entry->removed || entry->paused) break;
      Record rec = entry->records[i];
      if (rec.removed || rec.fresh) continue;
      rec.action->step(dt);
      // The step may have appended records (reallocating) or removed this one.
      Record& now = entry->records[i];
      if (!now.removed && now.action->isDone()) {
        now.action->stop();
        impl_->drop(entry->records[i]);
      }
    }
    node->release();
  }
  if (!outer) return;
  impl_->updating = false;
  impl_->compact();
  for (auto& t : impl_->targets)
    for (Record& r : t->records) r.fresh = false;
  std::vector<Action*> dead;
  dead.swap(impl_->graveyard);
  for (Action* a : dead) a->release();
}

}  // namespace engine
