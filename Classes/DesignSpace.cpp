/*
 * Turns design points and scales into window units, using two factors worked out from the
 * director's window size, or their 568 x 320 counterparts for tall-phone pictures. Classification
 * compares the same size with a table and writes two globals, so it needs the window to be set up
 * first.
 */
#include "DesignSpace.h"

#include "Globals.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace {
engine::Size window() { return engine::Director::getInstance()->getWinSize(); }

struct WindowClass {
  float w, h;  // landscape form
};
constexpr WindowClass kTallPhones[] = {
    {568, 320}, {1136, 640}, {1334, 750}, {1704, 960}, {2208, 1242},
};
}  // namespace

// A 1334 x 750 window gives about 1.30 here and 0.98 in POSY.
float DesignSpace::POSX() {
  const engine::Size s = window();
  return s.width < s.height ? s.width / 768.0f : s.width / 1024.0f;
}

float DesignSpace::POSY() {
  const engine::Size s = window();
  return s.width > s.height ? s.height / 768.0f : s.height / 1024.0f;
}

engine::Vec2 DesignSpace::point(float x, float y) { return {x * POSX(), y * POSY()}; }

// One value for both axes keeps a picture's proportions: factors 1.30 and 0.98 give 1.14.
float DesignSpace::uniformScale(float k) { return k * (POSX() + POSY()) / 2.0f; }

void DesignSpace::setScreenScale(engine::Node* node, float kx, float ky) {
  if (!node) return;
  node->setScaleX(kx * POSX());
  node->setScaleY(ky * POSY());
}

engine::Vec2 DesignSpace::tallPhoneFrameScale() {
  const engine::Size s = window();
  if (s.width < s.height) return {s.width / 320.0f, s.height / 568.0f};
  return {s.width / 568.0f, s.height / 320.0f};
}

engine::Vec2 DesignSpace::tallPhonePoint(float x, float y) {
  const engine::Vec2 k = tallPhoneFrameScale();
  return {x * k.x, y * k.y};
}

bool DesignSpace::isTallPhoneWindow(float w, float h) {
  const bool portrait = w < h;
  for (const WindowClass& c : kTallPhones) {
    // The table holds landscape sizes, so a portrait window swaps each pair: 750 x 1334 matches
    // {1334, 750}.
    const float cw = portrait ? c.h : c.w;
    const float ch = portrait ? c.w : c.h;
    if (w == cw && h == ch) return true;
  }
  return false;
}

void DesignSpace::classifyWindow() {
  const engine::Size s = window();
  if (isTallPhoneWindow(s.width, s.height)) {
    isIphone5 = true;
    I5_Width = 44;
  }
}
