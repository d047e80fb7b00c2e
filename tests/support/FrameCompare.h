#pragma once
// Helpers of the renderer tests that compare drawn frames.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace testing_support {

// Quad placement: the picture's centre at (cx, cy) of the target (y up), scaled by (sx, sy) and
// turned by `degrees` counter-clockwise.
inline engine::AffineTransform placed(double cx, double cy, double sx, double sy, double degrees,
                                      const engine::Size& quad) {
  const double r = degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
  const engine::AffineTransform turn{cs * sx, sn * sx, -sn * sy, cs * sy, cx, cy};
  return turn * engine::AffineTransform::translation(-quad.width / 2.0, -quad.height / 2.0);
}

// "" when two frames of `width` pixels a row are equal; otherwise the first pixel that differs.
inline std::string firstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width) {
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "pixel (%zu, %zu): %08x, want %08x", i % w, i / w, got[i], want[i]);
      return buf;
    }
  return "";
}

}  // namespace testing_support
