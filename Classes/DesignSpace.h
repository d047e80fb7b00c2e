#pragma once
// Maps the 1024 x 768 design space onto the window. The window size is read from the director at every
// call, never cached. Landscape windows map 1024 x 768 design points onto the whole window, portrait
// windows 768 x 1024; a square window uses W / 1024 and H / 1024.
#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

class DesignSpace {
 public:
  // Horizontal factor: W / 768 when W < H, else W / 1024.
  static float POSX();
  // Vertical factor: H / 768 when W > H, else H / 1024.
  static float POSY();

  // The window point of design point (x, y); offsets map the same way.
  static engine::Vec2 point(float x, float y);
  static engine::Vec2 point(const engine::Vec2& p) { return point(p.x, p.y); }
  // k times the mean of the two factors.
  static float uniformScale(float k = 1.0f);
  // Per-axis screen scale: x scale kx * POSX, y scale ky * POSY.
  static void setScreenScale(engine::Node* node, float kx = 1.0f, float ky = 1.0f);

  // Tall-phone pictures were drawn for a 568 x 320 window (320 x 568 in portrait). Drawn "unscaled"
  // they take this scale instead, so they fill the window; raw tall-phone points scale the same way.
  static engine::Vec2 tallPhoneFrameScale();
  static engine::Vec2 tallPhonePoint(float x, float y);

  // Exact match against the tall-phone window classes, either orientation.
  static bool isTallPhoneWindow(float w, float h);
  // Sets isIphone5 and I5_Width from the current window; leaves them as they are without a match.
  static void classifyWindow();
};
