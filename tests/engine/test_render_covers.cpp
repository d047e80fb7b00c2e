// What a picture knows of its rows' opaque runs: the texels of alpha 255 that a later draw may hide
// what lies under with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/PixmanRenderContext.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

const BlendFunc kOver{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
const Color4B kPlain{255, 255, 255, 255};

uint32_t premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | ((r & 255u) * a / 255u << 16) | ((g & 255u) * a / 255u << 8) | (b & 255u) * a / 255u;
}

// What lies under: no texel transparent, many translucent, so it shows wherever it is drawn.
RefPtr<Texture2D> underPicture(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] =
          premultiplied(160 + (x * 7 + y * 13 + seed) % 96, x * 11 + seed, y * 17, (x + y) * 5 + seed);
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::move(px)));
}

// A picture drawn as text, one string a row: '.' transparent black, '+' alpha 128, 'o' alpha 254,
// '#' alpha 255.
RefPtr<Texture2D> sketch(const std::vector<std::string>& rows) {
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      const uint32_t a = c == '#' ? 255u : c == 'o' ? 254u : c == '+' ? 128u : 0u;
      px[static_cast<size_t>(y) * w + x] = premultiplied(a, 30 + x * 13, 220 - y * 19, 120);
    }
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::move(px)));
}

TEST(RenderCovers, OpaqueRunsAreTheLongestRunOfFullAlphaInEachRow) {
  struct Row {
    const char* texels;
    int lo, hi;  // the run; lo > hi: none
  };
  const Row rows[] = {
      {"#####################################", 0, 36},
      {".....................................", 1, 0},
      {"+++++++++++++++++++++++++++++++++++++", 1, 0},
      {"ooooooooooooooooooooooooooooooooooooo", 1, 0},  // 254 is not opaque
      {"..######..###########################", 10, 36},
      {"################..#######............", 0, 15},
      {"+#########o#####+..........#######...", 1, 9},
      {".....################.......#####....", 5, 20},  // across whole groups of eight
      {"........#............................", 8, 8},
      {"oooooooooooo#oooooooooooooooooooooooo", 12, 12},
      {"...............................######", 31, 36},
      {"++++++++########++++++++###++++++++++", 8, 15},  // a group of eight exactly
  };
  std::vector<std::string> texels;
  for (const Row& r : rows) texels.emplace_back(r.texels);
  const RefPtr<Texture2D> tex = sketch(texels);
  const int32_t* runs = tex->opaqueRuns();
  ASSERT_NE(runs, nullptr);
  for (size_t y = 0; y < std::size(rows); ++y) {
    const Row& r = rows[y];
    if (r.lo > r.hi) {
      EXPECT_GT(runs[2 * y], runs[2 * y + 1]) << r.texels;
    } else {
      EXPECT_EQ(runs[2 * y], r.lo) << r.texels;
      EXPECT_EQ(runs[2 * y + 1], r.hi) << r.texels;
    }
  }
  // The spans of non-transparent texels stay what they were.
  const int32_t* spans = tex->rowSpans();
  EXPECT_EQ(spans[2 * 4], 2);
  EXPECT_EQ(spans[2 * 4 + 1], 36);
  EXPECT_GT(spans[2 * 1], spans[2 * 1 + 1]);
  EXPECT_EQ(spans[2 * 6], 0);
  EXPECT_EQ(spans[2 * 6 + 1], 33);

  // Written into: not known. Cleared: none.
  const RefPtr<Texture2D> dot = underPicture(2, 2, 1);
  PixmanRenderContext(tex.get()).drawTexture(*dot, Rect(0, 0, 2, 2), Size(2, 2), AffineTransform::translation(3, 3),
                                             kPlain, kOver);
  EXPECT_EQ(tex->opaqueRuns(), nullptr);
  PixmanRenderContext(tex.get()).clear(0, 0, 0, 0);
  ASSERT_NE(tex->opaqueRuns(), nullptr);
  for (size_t y = 0; y < std::size(rows); ++y) EXPECT_GT(tex->opaqueRuns()[2 * y], tex->opaqueRuns()[2 * y + 1]);
}

}  // namespace
