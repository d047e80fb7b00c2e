#pragma once
// One finger. Locations are kept in view coordinates (origin top left, y down, window points); the
// GL accessors convert through the director. The previous location is the one at the touch's previous
// event (equal to the location on began).
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& viewLocation);

  int getID() const { return id_; }
  Vec2 getLocationInView() const { return point_; }
  Vec2 getPreviousLocationInView() const { return previous_; }
  Vec2 getStartLocationInView() const { return start_; }
  Vec2 getLocation() const;
  Vec2 getPreviousLocation() const;
  Vec2 getStartLocation() const;
  Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

  // Moves the touch: the current location becomes the previous one.
  void setTouchInfo(int id, const Vec2& viewLocation);

 private:
  Touch() = default;
  int id_ = 0;
  Vec2 point_, previous_, start_;
};

// What a touch or key handler was called for.
class Event {
 public:
  enum class Type { TouchesBegan, TouchesMoved, TouchesEnded, TouchesCancelled, BackKey };
  explicit Event(Type type) : type_(type) {}
  Type getType() const { return type_; }

 private:
  Type type_;
};

}  // namespace engine
