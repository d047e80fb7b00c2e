/*
 * Maps between surface pixels and the design area. The scale functions derive from the frame size,
 * design size and policy; the viewport centres the scaled area, and frameToDesign undoes both
 * steps for a point.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <new>

namespace engine {

GLView* GLView::create(const std::string& name) {
  GLView* view = new (std::nothrow) GLView();
  if (!view) return nullptr;
  view->name_ = name;
  view->autorelease();
  return view;
}

void GLView::setFrameSize(float width, float height) { frameSize_ = Size(width, height); }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  // A non-positive size is ignored, leaving the previous resolution and policy in force.
  if (width <= 0 || height <= 0) return;
  designSize_ = Size(width, height);
  designSet_ = true;
  policy_ = policy;
}

Size GLView::getDesignResolutionSize() const { return designSet_ ? designSize_ : frameSize_; }

float GLView::getScaleX() const {
  const Size d = getDesignResolutionSize();
  if (d.width <= 0 || d.height <= 0) return 1;
  const float sx = frameSize_.width / d.width, sy = frameSize_.height / d.height;
  // For a 1920x1080 frame and a 960x640 design the ratios are 2 and 1.6875: NO_BORDER takes 2 and
  // crops, SHOW_ALL takes 1.6875 and leaves bars.
  switch (policy_) {
    case ResolutionPolicy::EXACT_FIT: return sx;
    case ResolutionPolicy::NO_BORDER: return std::max(sx, sy);
    case ResolutionPolicy::SHOW_ALL: break;
  }
  return std::min(sx, sy);
}

float GLView::getScaleY() const {
  const Size d = getDesignResolutionSize();
  if (d.width <= 0 || d.height <= 0) return 1;
  const float sx = frameSize_.width / d.width, sy = frameSize_.height / d.height;
  // Differs from getScaleX only for EXACT_FIT; the other policies need equal scales on both axes.
  switch (policy_) {
    case ResolutionPolicy::EXACT_FIT: return sy;
    case ResolutionPolicy::NO_BORDER: return std::max(sx, sy);
    case ResolutionPolicy::SHOW_ALL: break;
  }
  return std::min(sx, sy);
}

Rect GLView::getViewPortRect() const {
  const Size d = getDesignResolutionSize();
  const float w = d.width * getScaleX(), h = d.height * getScaleY();
  // The example under SHOW_ALL gives 1620x1080 at x 150. Under NO_BORDER the y origin is -100.
  return Rect((frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h);
}

Vec2 GLView::frameToDesign(const Vec2& p) const {
  const Rect vp = getViewPortRect();
  const float sx = getScaleX(), sy = getScaleY();
  // An empty frame gives scale 0, so the point is returned unchanged instead of dividing by zero.
  if (sx <= 0 || sy <= 0) return p;
  return Vec2((p.x - vp.origin.x) / sx, (p.y - vp.origin.y) / sy);
}

}  // namespace engine
