#pragma once
// Post by name to observers. Observers are keyed by an owner pointer so they can be removed together;
// an observer added or removed during a post takes effect from the next post.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class NotificationCenter {
 public:
  static NotificationCenter& getInstance();

  using Observer = std::function<void(Ref* object)>;
  void addObserver(const void* owner, const std::string& name, Observer observer);
  void removeObserver(const void* owner, const std::string& name);
  void removeAllObservers(const void* owner);
  void postNotification(const std::string& name, Ref* object = nullptr);
  std::size_t observerCount(const std::string& name) const;

 private:
  struct Entry {
    const void* owner;
    std::string name;
    Observer observer;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
