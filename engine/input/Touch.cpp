/*
 * A new touch has all three positions equal, so its delta is zero until setTouchInfo shifts the
 * current position into the previous one; the start never moves.
 */
#include "engine/input/Touch.h"

#include <new>

#include "engine/scene/Director.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& viewLocation) {
  Touch* t = new (std::nothrow) Touch();
  if (!t) return nullptr;
  t->id_ = id;
  t->point_ = t->previous_ = t->start_ = viewLocation;
  t->autorelease();
  return t;
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(point_); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(previous_); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(start_); }

void Touch::setTouchInfo(int id, const Vec2& viewLocation) {
  id_ = id;
  // Must come before point_ is overwritten, or the delta would be lost.
  previous_ = point_;
  point_ = viewLocation;
}

}  // namespace engine
