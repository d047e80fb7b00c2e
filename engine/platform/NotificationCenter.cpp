/*
 * Keeps one list of observers, each with an owner and a name, and calls those matching a posted
 * name in the order they were added.
 */
#include "engine/platform/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Observer observer) {
  // An empty function is dropped here, since calling one during a post would throw.
  if (!observer) return;
  // Duplicates are kept: adding the same observer twice makes it run twice per post.
  entries_.push_back(Entry{owner, name, std::move(observer)});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.owner == owner && e.name == name; }),
                 entries_.end());
}

void NotificationCenter::removeAllObservers(const void* owner) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; }),
                 entries_.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  // A copy: observers may add or remove observers while they run.
  std::vector<Observer> observers;
  // The copied functions stay valid even if an observer's changes reallocate the list.
  for (const Entry& e : entries_)
    if (e.name == name) observers.push_back(e.observer);
  for (auto& o : observers) o(object);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace engine
