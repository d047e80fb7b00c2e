#pragma once
// The pictures of bench_render's scene, shared with its GL counterpart so that both draw the same
// pixels: a soft-edged blob with a gradient (translucent edges, opaque middle), or the same gradient
// fully opaque. Premultiplied a8r8g8b8 words, rows top to bottom.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

inline std::vector<uint32_t> blobPixels(int w, int h, uint32_t seed, bool opaque) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      const uint32_t a = opaque ? 255u : static_cast<uint32_t>(std::clamp((1.0 - r) * 3.0, 0.0, 1.0) * 255);
      const uint32_t cr = (x * 255 / w + seed * 40) & 0xff, cg = (y * 255 / h) & 0xff, cb = (seed * 90) & 0xff;
      px[static_cast<size_t>(y) * w + x] = (a << 24) | ((cr * a / 255) << 16) | ((cg * a / 255) << 8) | (cb * a / 255);
    }
  return px;
}

}  // namespace bench
