#pragma once
// The host's drawing surface. The frame size is the surface in pixels; the design resolution is the
// window size the game works in (window points). The host converts surface pixels into design points
// with frameToDesign before handing touches to the director.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class GLView : public Ref {
 public:
  static GLView* create(const std::string& name);

  const std::string& getViewName() const { return name_; }
  void setFrameSize(float width, float height);
  Size getFrameSize() const { return frameSize_; }
  // Until one is set, the design resolution follows the frame size.
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const;
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // Scale from design points to frame pixels, and the viewport (in frame pixels) the design area fills.
  float getScaleX() const;
  float getScaleY() const;
  Rect getViewPortRect() const;
  // A point on the surface (pixels, origin top left) in design points (origin top left).
  Vec2 frameToDesign(const Vec2& framePoint) const;

 private:
  GLView() = default;
  std::string name_;
  Size frameSize_;
  Size designSize_;
  bool designSet_ = false;
  ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
};

}  // namespace engine
