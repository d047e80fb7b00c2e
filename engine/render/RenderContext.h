#pragma once
// What nodes draw through. A context draws into one target (the window's frame buffer or a render
// texture) whose pixel space has its origin at the bottom left, y up; nodes hand in the transform that
// maps their content space onto those pixels. The colour mask applies to the draws issued while it is set.
#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

class RenderContext {
 public:
  virtual ~RenderContext() = default;

  // Draws `source` (a rectangle of the texture in its pixels, origin top left) as a quad of
  // `quadSize` points whose content space (origin bottom left, y up) `quadToTarget` maps onto the
  // target. `modulate` multiplies the colour channels (tint) and alpha (opacity), straight 0-255.
  // flipX / flipY mirror the picture inside the quad.
  virtual void drawTexture(const Texture2D& texture, const Rect& source, const Size& quadSize,
                           const AffineTransform& quadToTarget, Color4B modulate, BlendFunc blend,
                           bool flipX = false, bool flipY = false) = 0;
  // Fills a rectangle of `size` points in the space that `nodeToTarget` maps.
  virtual void fillRect(const Size& size, const AffineTransform& nodeToTarget, Color4B color, BlendFunc blend) = 0;
  virtual void setColorMask(bool red, bool green, bool blue, bool alpha) = 0;

  // The transform from window points (GL) to the target's pixels.
  const AffineTransform& windowToTarget() const { return windowToTarget_; }
  void setWindowToTarget(const AffineTransform& t) { windowToTarget_ = t; }

 // The target that Node::visit() draws into: the innermost render texture between begin and end.
  static RenderContext* current();
  static void push(RenderContext* ctx);
  static void pop();
  // Takes `ctx` off the stack wherever it is (a target ended out of order).
  static void remove(RenderContext* ctx);

 protected:
  AffineTransform windowToTarget_;
};

// Limits the colour channels that the current render target's later draws write (GL's colour mask).
void setColorMask(bool red, bool green, bool blue, bool alpha);

}  // namespace engine
