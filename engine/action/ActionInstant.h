#pragma once
// Instant actions: they act at their first step (in a sequence: when the sequence reaches them) and
// are done at once. Show, Hide and Place set the node's own visible flag and position; FlipX mirrors a
// sprite's picture (other nodes have no flip and are left alone). A CallFunc may run or stop actions on
// any node, the one running it included.
#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  CallFunc* clone() const override;
  CallFunc* reverse() const override { return clone(); }
  void update(float t) override;

 private:
  std::function<void()> fn_;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override { return create(); }
  ActionInstant* reverse() const override;
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override { return create(); }
  ActionInstant* reverse() const override;
  void update(float t) override;
};

class FlipX : public ActionInstant {
 public:
  static FlipX* create(bool flipped);
  FlipX* clone() const override { return create(flipped_); }
  FlipX* reverse() const override { return create(!flipped_); }
  void update(float t) override;

 private:
  bool flipped_ = false;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override { return create(position_); }
  Place* reverse() const override { return clone(); }
  void update(float t) override;

 private:
  Vec2 position_;
};

}  // namespace engine
