#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderContext.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }

::testing::AssertionResult pixelNear(uint32_t got, uint32_t want, int tolerance = 1) {
  for (int shift : {24, 16, 8, 0}) {
    if (std::abs(channel(got, shift) - channel(want, shift)) > tolerance) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "got %08x, want %08x (+-%d)", got, want, tolerance);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

RefPtr<Texture2D> filled(int w, int h, uint32_t pixel) {
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), pixel)));
}

RefPtr<Texture2D> fromRows(int w, int h, std::vector<uint32_t> rows) {
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::move(rows)));
}

Rect whole(const Texture2D& t) { return Rect(0, 0, static_cast<float>(t.getPixelsWide()), static_cast<float>(t.getPixelsHigh())); }

constexpr Color4B kWhite{255, 255, 255, 255};

// The frame expected from GL for one premultiplied texel drawn over one destination pixel.
uint32_t glBlend(BlendFunc blend, uint32_t s, uint32_t d) {
  const double sa = channel(s, 24) / 255.0;
  uint32_t out = 0;
  for (int shift : {24, 16, 8, 0}) {
    const double sc = channel(s, shift) / 255.0, dc = channel(d, shift) / 255.0;
    const double srcFactor = blend.src == gl::ONE ? 1.0 : blend.src == gl::SRC_ALPHA ? sa : 0.0;
    const double dstFactor = blend.dst == gl::ONE ? 1.0 : 1.0 - sa;
    const double v = std::clamp(sc * srcFactor + dc * dstFactor, 0.0, 1.0);
    out |= static_cast<uint32_t>(std::lround(v * 255)) << shift;
  }
  return out;
}

// Pictures made here are autoreleased and no frame drains them; drain once at the end.
class DrainPoolAtExit : public ::testing::Environment {
 public:
  void TearDown() override { AutoreleasePool::instance().drain(); }
};
const auto* const kDrain = ::testing::AddGlobalTestEnvironment(new DrainPoolAtExit);

}  // namespace

// Every supported pair, through each sampling path (plain copy, scaled bilinear, turned nearest).
TEST(RenderBlend, SupportedPairsMatchGl) {
  const BlendFunc pairs[] = {{gl::ONE, gl::ONE_MINUS_SRC_ALPHA},
                             {gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA},
                             {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA},
                             {gl::ONE, gl::ONE},
                             {gl::SRC_ALPHA, gl::ONE}};
  const uint32_t sources[] = {argb(255, 200, 40, 10), argb(128, 100, 20, 128), argb(64, 10, 60, 0), argb(0, 0, 0, 0)};
  const uint32_t dests[] = {argb(255, 0, 0, 255), argb(128, 60, 60, 0), argb(0, 0, 0, 0)};
  struct Path {
    const char* name;
    int texSide;
    AffineTransform quadToTarget;
  };
  const Path paths[] = {{"copy", 4, AffineTransform::identity()},
                        {"bilinear", 2, AffineTransform::scale(2, 2)},
                        {"turned", 4, AffineTransform::translation(4, 4) * AffineTransform::rotationClockwise(180)}};
  for (const Path& path : paths) {
    for (BlendFunc blend : pairs) {
      for (uint32_t s : sources) {
        for (uint32_t d : dests) {
          auto target = filled(4, 4, d);
          auto tex = filled(path.texSide, path.texSide, s);
          PixmanRenderContext ctx(target);
          const float side = static_cast<float>(path.texSide);
          ctx.drawTexture(*tex, whole(*tex), Size(side, side), path.quadToTarget, kWhite, blend);
          const uint32_t want = glBlend(blend, s, d);
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
              ASSERT_TRUE(pixelNear(target->pixelAt(x, y), want))
                  << path.name << " pair " << blendFactorName(blend.src) << "," << blendFactorName(blend.dst)
                  << " src " << std::hex << s << " dst " << d << " at " << std::dec << x << "," << y;
        }
      }
    }
  }
}

// SRC_ALPHA with premultiplied texels weights colour by alpha a second time, unlike ONE.
TEST(RenderBlend, SrcAlphaPairDiffersFromOverOnTranslucentTexels) {
  auto tex = filled(1, 1, argb(128, 128, 0, 0));
  auto over = filled(1, 1, argb(255, 0, 0, 0));
  auto straight = filled(1, 1, argb(255, 0, 0, 0));
  PixmanRenderContext a(over), b(straight);
  a.drawTexture(*tex, whole(*tex), Size(1, 1), {}, kWhite, BlendFunc::alphaPremultiplied());
  b.drawTexture(*tex, whole(*tex), Size(1, 1), {}, kWhite, BlendFunc::alphaNonPremultiplied());
  EXPECT_TRUE(pixelNear(over->pixelAt(0, 0), argb(255, 128, 0, 0)));
  // Alpha too: 0.5 * 0.5 + 1 * (1 - 0.5).
  EXPECT_TRUE(pixelNear(straight->pixelAt(0, 0), argb(191, 64, 0, 0)));
}

TEST(RenderBlend, RefusedPairLogsOnceAndDrawsNothing) {
  auto target = filled(2, 2, argb(255, 10, 20, 30));
  auto tex = filled(2, 2, argb(255, 255, 255, 255));
  PixmanRenderContext ctx(target);
  LogCapture log;
  ctx.drawTexture(*tex, whole(*tex), Size(2, 2), {}, kWhite, {gl::DST_COLOR, gl::ZERO});
  ctx.drawTexture(*tex, whole(*tex), Size(2, 2), {}, kWhite, {gl::DST_COLOR, gl::ZERO});
  ctx.fillRect(Size(2, 2), {}, Color4B{255, 0, 0, 255}, {gl::ONE, gl::ZERO});
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("GL_DST_COLOR"), std::string::npos);
  EXPECT_NE(log.lines[0].find("GL_ZERO"), std::string::npos);
  EXPECT_NE(log.lines[1].find("GL_ONE, GL_ZERO"), std::string::npos);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(target->data()[i], argb(255, 10, 20, 30));
}

// The mask node's cut: alpha becomes alpha * (1 - mask alpha) and the colours stay.
TEST(RenderColorMask, CutOutWithAlphaOnlyWrites) {
  std::vector<uint32_t> start(8 * 8);
  for (int i = 0; i < 64; ++i) start[i] = argb(255, (i * 4) & 0xff, 255 - i, 17);
  const BlendFunc cut{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA};

  {  // an opaque 2x2 mask scaled over the whole 8x8 target
    auto target = fromRows(8, 8, start);
    auto mask = filled(2, 2, argb(255, 255, 255, 255));
    PixmanRenderContext ctx(target);
    ctx.setColorMask(false, false, false, true);
    ctx.drawTexture(*mask, whole(*mask), Size(2, 2), AffineTransform::scale(4, 4), kWhite, cut);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(target->data()[i], start[i] & 0x00ffffffu) << i;
  }
  {  // a half-covering mask: the left half loses its alpha, the right half stays as it was
    auto target = fromRows(8, 8, start);
    auto mask = filled(4, 8, argb(255, 255, 255, 255));
    PixmanRenderContext ctx(target);
    ctx.setColorMask(false, false, false, true);
    ctx.drawTexture(*mask, whole(*mask), Size(4, 8), {}, kWhite, cut);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint32_t was = start[y * 8 + x];
        ASSERT_EQ(target->pixelAt(x, y), x < 4 ? (was & 0x00ffffffu) : was) << x << "," << y;
      }
  }
  {  // a half-transparent mask halves alpha, colours untouched
    auto target = fromRows(8, 8, start);
    auto mask = filled(8, 8, argb(128, 128, 128, 128));
    PixmanRenderContext ctx(target);
    ctx.setColorMask(false, false, false, true);
    ctx.drawTexture(*mask, whole(*mask), Size(8, 8), {}, kWhite, cut);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(target->data()[i] & 0x00ffffffu, start[i] & 0x00ffffffu);
      ASSERT_NEAR(channel(target->data()[i], 24), 127, 1);
    }
  }
}

// A recorded frame keeps the mask in order: only the draws between the two calls are limited.
TEST(RenderColorMask, RecordedFrameAppliesMaskToDrawsInBetween) {
  Renderer renderer(16, 64, 4);
  PixmanRenderContext& ctx = renderer.beginFrame();
  ctx.fillRect(Size(16, 64), {}, Color4B{255, 0, 0, 255}, BlendFunc::alphaPremultiplied());
  ctx.setColorMask(false, false, false, true);
  ctx.fillRect(Size(16, 32), {}, Color4B{255, 255, 255, 255}, {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  ctx.setColorMask(true, true, true, true);
  ctx.fillRect(Size(8, 64), {}, Color4B{0, 0, 255, 255}, BlendFunc::alphaPremultiplied());
  renderer.endFrame();
  EXPECT_EQ(renderer.pixelAt(12, 10), argb(255, 255, 0, 0));  // top half untouched
  EXPECT_EQ(renderer.pixelAt(12, 50), argb(0, 255, 0, 0));    // bottom half: alpha cut, red kept
  EXPECT_EQ(renderer.pixelAt(3, 50), argb(255, 0, 0, 255));   // drawn after the mask was lifted
  EXPECT_EQ(renderer.pixelAt(3, 10), argb(255, 0, 0, 255));
}

TEST(RenderModulate, TintAndOpacity) {
  struct Case {
    const char* name;
    uint32_t texel, dest;
    Color4B modulate;
    uint32_t want;
  };
  const Case cases[] = {
      {"tint red", argb(255, 255, 255, 255), argb(255, 0, 0, 0), {255, 0, 0, 255}, argb(255, 255, 0, 0)},
      // tint must not change how much of the destination shows through (a component mask would)
      {"tint over blue", argb(128, 128, 128, 128), argb(255, 0, 0, 255), {0, 255, 0, 255}, argb(255, 0, 128, 127)},
      {"opacity", argb(255, 255, 255, 255), argb(255, 0, 0, 0), {255, 255, 255, 128}, argb(255, 128, 128, 128)},
      {"opacity onto clear", argb(255, 255, 255, 255), argb(0, 0, 0, 0), {255, 255, 255, 128}, argb(128, 128, 128, 128)},
      {"tint and opacity", argb(255, 200, 100, 255), argb(0, 0, 0, 0), {255, 0, 128, 51}, argb(51, 40, 0, 26)},
  };
  for (const Case& c : cases) {
    for (double scale : {1.0, 1.5}) {  // plain and bilinear paths
      auto target = filled(6, 6, c.dest);
      auto tex = filled(6, 6, c.texel);
      PixmanRenderContext ctx(target);
      ctx.drawTexture(*tex, whole(*tex), Size(6, 6), AffineTransform::scale(scale, scale), c.modulate,
                      BlendFunc::alphaPremultiplied());
      EXPECT_TRUE(pixelNear(target->pixelAt(2, 4), c.want)) << c.name << " scale " << scale;
    }
  }
  // SRC_ALPHA weights the whole fragment (tint and opacity included) by its alpha.
  auto target = filled(2, 2, argb(255, 0, 0, 0));
  auto tex = filled(2, 2, argb(255, 255, 255, 255));
  PixmanRenderContext ctx(target);
  ctx.drawTexture(*tex, whole(*tex), Size(2, 2), {}, Color4B{255, 0, 0, 128}, BlendFunc::alphaNonPremultiplied());
  EXPECT_TRUE(pixelNear(target->pixelAt(0, 0), argb(191, 64, 0, 0)));
  // A tinted copy follows a picture whose pixels change (a render texture's).
  const uint32_t K = argb(255, 0, 0, 0), W = argb(255, 255, 255, 255), G = argb(255, 0, 255, 0);
  auto picture = fromRows(2, 1, {K, W});
  auto shown = filled(2, 1, 0);
  PixmanRenderContext tinting(shown);
  tinting.drawTexture(*picture, whole(*picture), Size(2, 1), {}, Color4B{0, 255, 0, 255}, BlendFunc::alphaPremultiplied());
  EXPECT_EQ(shown->pixelAt(0, 0), K);
  EXPECT_EQ(shown->pixelAt(1, 0), G);
  picture->data()[0] = W;
  picture->data()[1] = K;
  picture->markModified();
  tinting.drawTexture(*picture, whole(*picture), Size(2, 1), {}, Color4B{0, 255, 0, 255}, BlendFunc::alphaPremultiplied());
  EXPECT_EQ(shown->pixelAt(0, 0), G);
  EXPECT_EQ(shown->pixelAt(1, 0), K);
}

TEST(RenderTransform, QuarterTurnClockwiseAndFlips) {
  const uint32_t R = argb(255, 255, 0, 0), G = argb(255, 0, 255, 0), B = argb(255, 0, 0, 255);
  const uint32_t K = argb(255, 0, 0, 0);
  // Left half red, right half green, bottom-right pixel blue.
  auto tex = fromRows(4, 2, {R, R, G, G, R, R, G, B});
  auto draw = [&](const AffineTransform& t, bool fx, bool fy) {
    auto target = filled(4, 4, K);
    PixmanRenderContext ctx(target);
    ctx.drawTexture(*tex, whole(*tex), Size(4, 2), t, kWhite, BlendFunc::alphaPremultiplied(), fx, fy);
    return target;
  };
  const AffineTransform centred = AffineTransform::translation(2, 2) * AffineTransform::rotationClockwise(90) *
                                  AffineTransform::translation(-2, -1);
  auto turned = draw(centred, false, false);
  // Clockwise: the left end goes to the top, the bottom edge to the left.
  const std::vector<uint32_t> wantTurned = {K, R, R, K,  //
                                            K, R, R, K,  //
                                            K, G, G, K,  //
                                            K, B, G, K};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(turned->data()[i], wantTurned[i]) << "turned " << i;

  auto flippedX = draw(AffineTransform::translation(0, 1), true, false);
  const std::vector<uint32_t> wantFlipX = {K, K, K, K, G, G, R, R, B, G, R, R, K, K, K, K};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(flippedX->data()[i], wantFlipX[i]) << "flip x " << i;

  auto flippedY = draw(AffineTransform::translation(0, 1), false, true);
  const std::vector<uint32_t> wantFlipY = {K, K, K, K, R, R, G, B, R, R, G, G, K, K, K, K};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(flippedY->data()[i], wantFlipY[i]) << "flip y " << i;
}

TEST(RenderTransform, SourceRectangleShowsOnlyThatPart) {
  const uint32_t R = argb(255, 255, 0, 0), G = argb(255, 0, 255, 0);
  auto tex = fromRows(4, 1, {R, R, G, G});
  auto target = filled(8, 8, 0);
  PixmanRenderContext ctx(target);
  // Right half of the picture, stretched over the whole target, then turned a little: never red.
  ctx.drawTexture(*tex, Rect(2, 0, 2, 1), Size(2, 1),
                  AffineTransform::translation(4, 4) * AffineTransform::rotationClockwise(10) *
                      AffineTransform::scale(4, 8) * AffineTransform::translation(-1, -0.5),
                  kWhite, BlendFunc::alphaPremultiplied());
  for (int i = 0; i < 64; ++i) EXPECT_EQ(channel(target->data()[i], 16), 0) << i;
  EXPECT_EQ(target->pixelAt(4, 4), G);
}

TEST(RenderFill, UprightAndTurnedRectangles) {
  auto target = filled(10, 10, 0);
  PixmanRenderContext ctx(target);
  ctx.fillRect(Size(4, 2), AffineTransform::translation(1, 1), Color4B{0, 0, 255, 255}, BlendFunc::alphaPremultiplied());
  EXPECT_EQ(target->pixelAt(1, 8), argb(255, 0, 0, 255));  // rows count from the top
  EXPECT_EQ(target->pixelAt(4, 7), argb(255, 0, 0, 255));
  EXPECT_EQ(target->pixelAt(5, 8), 0u);
  EXPECT_EQ(target->pixelAt(1, 6), 0u);
  // A square turned 45 degrees about the centre: the centre is full, the box corners stay empty.
  ctx.fillRect(Size(4, 4),
               AffineTransform::translation(5, 5) * AffineTransform::rotationClockwise(45) *
                   AffineTransform::translation(-2, -2),
               Color4B{255, 0, 0, 255}, BlendFunc::alphaPremultiplied());
  EXPECT_EQ(target->pixelAt(5, 5), argb(255, 255, 0, 0));
  EXPECT_EQ(target->pixelAt(2, 2), 0u);
  EXPECT_EQ(target->pixelAt(7, 2), 0u);
  // Straight colours with the layer pair: rgb * a + d (1 - a), and alpha a * a + d (1 - a).
  auto layer = filled(2, 2, argb(255, 0, 0, 0));
  PixmanRenderContext lctx(layer);
  lctx.fillRect(Size(2, 2), {}, Color4B{255, 255, 255, 128}, BlendFunc::alphaNonPremultiplied());
  EXPECT_TRUE(pixelNear(layer->pixelAt(0, 0), argb(191, 128, 128, 128)));
}

TEST(RenderClip, FarAwayAndDegenerateQuadsCostNothing) {
  Renderer renderer(32, 32, 2);
  auto tex = filled(64, 64, argb(255, 255, 255, 255));
  PixmanRenderContext& ctx = renderer.beginFrame();
  const std::size_t before = ctx.commands().size();
  const AffineTransform far[] = {
      AffineTransform::translation(6e8, 6e8),
      AffineTransform::translation(-6e8, 3),
      AffineTransform::translation(6e8, 0) * AffineTransform::rotationClockwise(33) * AffineTransform::scale(3, 3),
      AffineTransform::translation(16, 6e8) * AffineTransform::scale(1e6, 1e6),
      AffineTransform::scale(0, 0),
      AffineTransform{NAN, 0, 0, 1, 0, 0},
      AffineTransform::translation(16, 16) * AffineTransform::scale(1e-7, 1e-7),
  };
  for (const auto& t : far) {
    ctx.drawTexture(*tex, whole(*tex), Size(64, 64), t, kWhite, BlendFunc::alphaPremultiplied());
    ctx.fillRect(Size(64, 64), t, Color4B{255, 0, 0, 255}, BlendFunc::alphaPremultiplied());
  }
  EXPECT_EQ(ctx.commands().size(), before);
  renderer.endFrame();
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(renderer.pixels()[i], argb(255, 0, 0, 0));
  // Mostly off screen and huge: drawn over the visible part only, without overflowing pixman's numbers.
  PixmanRenderContext& again = renderer.beginFrame();
  again.drawTexture(*tex, whole(*tex), Size(64, 64),
                    AffineTransform::translation(-5e4, 0) * AffineTransform::scale(1000, 1), kWhite,
                    BlendFunc::alphaPremultiplied());
  renderer.endFrame();
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(renderer.pixels()[i], argb(255, 255, 255, 255)) << i;
}

// The banded, threaded frame is the same picture as one band on one thread.
TEST(RenderFrame, BandsDoNotChangeThePicture) {
  std::mt19937 rng(7);
  std::vector<RefPtr<Texture2D>> textures;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint32_t> px(23 * 17);
    for (auto& p : px) {
      const uint32_t a = rng() & 0xff;
      p = argb(a, (rng() & 0xff) * a / 255, (rng() & 0xff) * a / 255, (rng() & 0xff) * a / 255);
    }
    textures.push_back(fromRows(23, 17, px));
  }
  auto drawScene = [&](Renderer& r) {
    std::mt19937 srng(3);
    std::uniform_real_distribution<double> pos(-10, 110), ang(0, 360), sc(0.3, 3);
    PixmanRenderContext& ctx = r.beginFrame();
    for (int i = 0; i < 60; ++i) {
      const Texture2D& t = *textures[i % 4];
      const AffineTransform m = AffineTransform::translation(pos(srng), pos(srng)) *
                                AffineTransform::rotationClockwise(i % 3 ? ang(srng) : 0) *
                                AffineTransform::scale(sc(srng), sc(srng));
      const Color4B mod = i % 4 == 0 ? Color4B{200, 90, 30, 180} : kWhite;
      const BlendFunc blends[] = {BlendFunc::alphaPremultiplied(), BlendFunc::alphaNonPremultiplied(),
                                  BlendFunc::additive(), {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}};
      ctx.drawTexture(t, whole(t), Size(23, 17), m, mod, blends[i % 4], i % 5 == 0);
      if (i % 7 == 0) ctx.fillRect(Size(30, 10), m, Color4B{10, 200, 100, 150}, BlendFunc::alphaNonPremultiplied());
    }
    r.endFrame();
  };
  Renderer one(100, 100, 1), many(100, 100, 8);
  drawScene(one);
  drawScene(many);
  ASSERT_EQ(one.threadCount(), 1);
  for (int i = 0; i < 100 * 100; ++i) ASSERT_EQ(one.pixels()[i], many.pixels()[i]) << i;
}

// A recorded frame skips what an opaque full-window picture replaces; the picture must stay the one
// drawn command by command, including when the picture only writes some channels, is translucent or
// leaves a row uncovered.
TEST(RenderFrame, FullWindowPictureReplacesOnlyWhatItCovers) {
  constexpr int W = 20, H = 12;
  std::vector<uint32_t> bg(W * H), spot(5 * 5);
  for (int i = 0; i < W * H; ++i) bg[i] = argb(255, i % W * 12, i / W * 20, 90);
  for (int i = 0; i < 25; ++i) spot[i] = argb(128, 100, i * 5, 20);
  const RefPtr<Texture2D> picture = fromRows(W, H, bg), half = filled(W / 2, H / 2, argb(255, 40, 200, 10));
  const RefPtr<Texture2D> sprite = fromRows(5, 5, spot);
  struct Case {
    const char* name;
    bool alphaOnly;
    uint8_t opacity;
    bool doubled;  // half-size picture scaled 2x (bilinear) instead of a plain copy
    double shiftY;
  };
  const Case cases[] = {{"copy", false, 255, false, 0},        {"scaled", false, 255, true, 0},
                        {"alpha only", true, 255, false, 0},   {"translucent", false, 200, false, 0},
                        {"one row short", false, 255, false, 1}, {"scaled, alpha only", true, 255, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto draw = [&](PixmanRenderContext& ctx) {
      ctx.fillRect(Size(8, 8), AffineTransform::translation(2, 0), Color4B{255, 0, 0, 255}, BlendFunc::alphaPremultiplied());
      ctx.drawTexture(*sprite, whole(*sprite), Size(5, 5), AffineTransform::translation(12, 3), kWhite,
                      BlendFunc::alphaPremultiplied());
      if (c.alphaOnly) ctx.setColorMask(false, false, false, true);
      const Texture2D& t = c.doubled ? *half : *picture;
      ctx.drawTexture(t, whole(t), Size(W, H), AffineTransform::translation(0, c.shiftY), Color4B{255, 255, 255, c.opacity},
                      BlendFunc::alphaPremultiplied());
      ctx.setColorMask(true, true, true, true);
      ctx.drawTexture(*sprite, whole(*sprite), Size(5, 5), AffineTransform::translation(4, 6), kWhite,
                      BlendFunc::alphaPremultiplied());
    };
    Renderer recorded(W, H, 3);
    // A white frame first, so that a clear wrongly left out shows.
    recorded.beginFrame().fillRect(Size(W, H), {}, kWhite, BlendFunc::alphaPremultiplied());
    recorded.endFrame();
    draw(recorded.beginFrame());
    recorded.endFrame();
    const RefPtr<Texture2D> target = filled(W, H, 0);
    PixmanRenderContext immediate(target.get());
    immediate.clear(0, 0, 0, 1);
    draw(immediate);
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(recorded.pixels()[i], target->data()[i]) << i;
  }
}

TEST(RenderImage, PngRoundTripKeepsPremultipliedPixels) {
  std::vector<uint32_t> px;
  for (uint32_t a : {0u, 1u, 7u, 100u, 128u, 254u, 255u})
    for (uint32_t c : {0u, 1u, 50u, 99u, 100u, 254u, 255u}) {
      const uint32_t v = std::min(c, a);
      px.push_back(argb(a, v, a / 2, a / 3 * 1));
    }
  const std::string dir = testing_support::makeTempDir("render-png");
  const std::string path = dir + "/pixels.png";
  ASSERT_TRUE(Image::savePng(path, px.data(), 7, 7, 7 * 4));
  RefPtr<Texture2D> back(Texture2D::createWithFile(path));
  ASSERT_TRUE(back);
  for (int i = 0; i < 49; ++i) EXPECT_EQ(back->data()[i], px[i]) << i;
  EXPECT_FALSE(FileUtils::readFile(path + ".tmp"));
}

// --- render textures and nodes ------------------------------------------------------------------

class RenderTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeTempDir("render-rt");
    FileUtils::instance().setWritablePath(dir_);
  }
  std::string dir_;
};

TEST_F(RenderTextureTest, NewIsTransparentAndBeginKeepsContents) {
  RefPtr<RenderTexture> rt(RenderTexture::create(8, 6));
  ASSERT_TRUE(rt);
  for (int i = 0; i < 48; ++i) ASSERT_EQ(rt->getTexture()->data()[i], 0u);
  EXPECT_EQ(rt->getContentSize(), Size(8, 6));

  rt->beginWithClear(1, 0, 0, 1);
  rt->end();
  // The whole window maps onto the texture: a layer over the window's left half fills the left half.
  const Size win = Director::getInstance()->getWinSize();
  RefPtr<LayerColor> half(LayerColor::create(Color4B{0, 0, 255, 255}, win.width / 2, win.height));
  rt->begin();
  half->visit();
  rt->end();
  EXPECT_EQ(rt->getTexture()->pixelAt(1, 3), argb(255, 0, 0, 255));
  EXPECT_EQ(rt->getTexture()->pixelAt(6, 3), argb(255, 255, 0, 0));  // kept from the clear

  rt->clear(0, 0, 0, 0);
  for (int i = 0; i < 48; ++i) ASSERT_EQ(rt->getTexture()->data()[i], 0u);
}

TEST_F(RenderTextureTest, SavedPngReadsBackAsTheSamePicture) {
  RefPtr<RenderTexture> rt(RenderTexture::create(16, 12));
  const Size win = Director::getInstance()->getWinSize();
  // Premultiplied colours drawn over: valid premultiplied pixels, which PNG holds exactly.
  RefPtr<LayerColor> a(LayerColor::create(Color4B{200, 100, 0, 200}, win.width, win.height / 3));
  RefPtr<LayerColor> b(LayerColor::create(Color4B{0, 30, 77, 77}, win.width / 2, win.height));
  a->setBlendFunc(BlendFunc::alphaPremultiplied());
  b->setBlendFunc(BlendFunc::alphaPremultiplied());
  rt->begin();
  a->visit();
  b->visit();
  rt->end();
  ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
  ASSERT_TRUE(rt->saveToFile("Image_Save.png"));  // replaces the previous file
  RefPtr<Texture2D> back(Texture2D::createWithFile(dir_ + "/Image_Save.png"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->getPixelsWide(), 16);
  ASSERT_EQ(back->getPixelsHigh(), 12);
  bool anyTranslucent = false;
  for (int i = 0; i < 16 * 12; ++i) {
    ASSERT_EQ(back->data()[i], rt->getTexture()->data()[i]) << i;
    const uint32_t alpha = back->data()[i] >> 24;
    anyTranslucent |= alpha > 0 && alpha < 255;
  }
  EXPECT_TRUE(anyTranslucent);
}

// The mask node's sequence through the free colour-mask call, into a render texture.
TEST_F(RenderTextureTest, ColorMaskCallReachesTheDrawingTexture) {
  RefPtr<RenderTexture> rt(RenderTexture::create(4, 4));
  const Size win = Director::getInstance()->getWinSize();
  RefPtr<LayerColor> paint(LayerColor::create(Color4B{0, 255, 0, 255}, win.width, win.height));
  RefPtr<LayerColor> mask(LayerColor::create(Color4B{255, 255, 255, 255}, win.width, win.height));
  mask->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  rt->beginWithClear(0, 0, 0, 0);
  paint->visit();
  setColorMask(false, false, false, true);
  mask->visit();
  setColorMask(true, true, true, true);
  rt->end();
  for (int i = 0; i < 16; ++i) ASSERT_EQ(rt->getTexture()->data()[i], argb(0, 0, 255, 0));
  // Shown with the SRC_ALPHA pair, colours whose alpha was cut away vanish.
  Renderer renderer(4, 4, 1);
  rt->getSprite()->setBlendFunc(BlendFunc::alphaNonPremultiplied());
  rt->setPosition(2, 2);
  renderer.setWindowToTarget(AffineTransform::identity());
  renderer.render(rt);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(renderer.pixels()[i], argb(255, 0, 0, 0));
}

TEST_F(RenderTextureTest, VisitUsesOwnTransformEvenUnderHiddenParent) {
  RefPtr<RenderTexture> rt(RenderTexture::create(64, 48));  // window / 16
  RefPtr<Node> parent(Node::create());
  parent->setVisible(false);
  parent->setPosition(400, 300);
  parent->setScale(3);
  auto* red = LayerColor::create(Color4B{255, 0, 0, 255}, 160, 160);
  red->setPosition(0, 0);
  parent->addChild(red);
  auto* hiddenChild = LayerColor::create(Color4B{0, 255, 0, 255}, 1024, 768);
  hiddenChild->setVisible(false);
  red->addChild(hiddenChild);
  rt->begin();
  red->visit();
  rt->end();
  // 160 window points = 10 texture pixels, from the bottom-left corner, unscaled by the parent.
  EXPECT_EQ(rt->getTexture()->pixelAt(0, 47), argb(255, 255, 0, 0));
  EXPECT_EQ(rt->getTexture()->pixelAt(9, 38), argb(255, 255, 0, 0));
  EXPECT_EQ(rt->getTexture()->pixelAt(10, 47), 0u);
  EXPECT_EQ(rt->getTexture()->pixelAt(0, 37), 0u);
  EXPECT_EQ(rt->getTexture()->pixelAt(30, 20), 0u);  // the hidden child is skipped
  // Hiding the node itself skips it.
  red->setVisible(false);
  rt->beginWithClear(0, 0, 0, 0);
  red->visit();
  rt->end();
  EXPECT_EQ(rt->getTexture()->pixelAt(0, 47), 0u);
}

TEST(RenderScene, ZOrderAndHiddenNodes) {
  const uint32_t R = argb(255, 255, 0, 0), G = argb(255, 0, 255, 0), B = argb(255, 0, 0, 255);
  RefPtr<Texture2D> red = filled(4, 4, R), green = filled(4, 4, G), blue = filled(4, 4, B);
  RefPtr<Node> root(Node::create());
  auto* parent = Sprite::createWithTexture(red);
  parent->setPosition(4, 4);
  root->addChild(parent);
  auto* behind = Sprite::createWithTexture(green);  // z < 0: drawn before its parent, so hidden by it
  behind->setPosition(3, 2);                        // parent space: shifted one pixel right
  parent->addChild(behind, -1);
  auto* front = Sprite::createWithTexture(blue);
  front->setPosition(2, 0);  // parent space: its top half reaches below the parent
  parent->addChild(front, 1);
  auto* hidden = Sprite::createWithTexture(green);
  hidden->setPosition(6, 6);
  hidden->setVisible(false);
  root->addChild(hidden, 5);

  Renderer renderer(8, 8, 2);
  renderer.render(root);
  EXPECT_EQ(renderer.pixelAt(3, 3), R);     // parent over the z<0 child
  EXPECT_EQ(renderer.pixelAt(6, 3), G);     // z<0 child where the parent does not reach
  EXPECT_EQ(renderer.pixelAt(3, 5), B);     // z>0 child over the parent
  EXPECT_EQ(renderer.pixelAt(7, 0), argb(255, 0, 0, 0));  // hidden sprite not drawn
  EXPECT_TRUE(renderer.saveFrame(testing_support::makeTempDir("render-frame") + "/frame.png"));
}

// --- texture cache ----------------------------------------------------------------------------

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeTempDir("render-cache");
    savedPaths_ = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({dir_});
    TextureCache::getInstance().removeAllTextures();
    for (const auto& [name, width] : std::vector<std::pair<std::string, int>>{{"a.png", 3}, {"b.png", 5}, {"c.png", 7}})
      writePicture(name, width, argb(255, 10, 20, 30));
  }
  void TearDown() override {
    TextureCache::getInstance().removeAllTextures();
    FileUtils::instance().setSearchPaths(savedPaths_);
    AutoreleasePool::instance().drain();
  }
  void writePicture(const std::string& name, int width, uint32_t pixel) {
    std::vector<uint32_t> px(static_cast<std::size_t>(width) * 2, pixel);
    ASSERT_TRUE(Image::savePng(dir_ + "/" + name, px.data(), width, 2, width * 4));
  }
  std::string dir_;
  std::vector<std::string> savedPaths_;
};

// Removing unused textures keeps what nodes hold (the same object stays cached) and drops the rest,
// also pictures loaded earlier in the same frame; a dropped one is read from disk again when asked.
TEST_F(TextureCacheTest, RemoveUnusedKeepsHeldTexturesAndReloadsDroppedOnes) {
  TextureCache& cache = TextureCache::getInstance();
  RefPtr<Sprite> holder(Sprite::create("a.png"));
  Texture2D* a = cache.addImage("a.png");
  ASSERT_EQ(holder->getTexture(), a);
  cache.addImage("b.png");
  cache.addImage("c.png");
  ASSERT_EQ(cache.size(), 3u);

  for (int pass = 0; pass < 2; ++pass) {  // before and after the pool has been drained
    SCOPED_TRACE(pass);
    if (pass == 1) {
      cache.addImage("b.png");
      cache.addImage("c.png");
      AutoreleasePool::instance().drain();
    }
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getTextureForKey("a.png"), a);
    EXPECT_EQ(cache.getTextureForKey("b.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("c.png"), nullptr);
  }

  // The file changed on disk: the reload shows that the dropped entry really went.
  writePicture("b.png", 9, argb(255, 1, 2, 3));
  Texture2D* b = cache.addImage("b.png");
  EXPECT_EQ(b->getPixelsWide(), 9);
  EXPECT_EQ(cache.getTextureForKey("b.png"), b);
  EXPECT_EQ(cache.addImage("a.png"), a);  // the held one was never dropped
}

// Removing all textures empties the cache; pictures nodes still show stay alive and whole, and the next
// request loads a fresh copy.
TEST_F(TextureCacheTest, RemoveAllEmptiesTheCacheButHeldPicturesLiveOn) {
  TextureCache& cache = TextureCache::getInstance();
  RefPtr<Sprite> holder(Sprite::create("a.png"));
  cache.addImage("b.png");
  AutoreleasePool::instance().drain();
  cache.removeAllTextures();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.getTextureForKey("a.png"), nullptr);

  Texture2D* held = holder->getTexture();
  ASSERT_EQ(held->getPixelsWide(), 3);
  EXPECT_EQ(held->pixelAt(2, 1), argb(255, 10, 20, 30));
  Renderer renderer(4, 4, 1);
  holder->setPosition(1.5f, 1);
  renderer.render(holder.get());
  EXPECT_EQ(renderer.pixelAt(0, 3), argb(255, 10, 20, 30));

  Texture2D* again = cache.addImage("a.png");
  EXPECT_EQ(again->getPixelsWide(), 3);
  EXPECT_EQ(cache.size(), 1u);
}

// A missing picture is not cached: one log line, the empty texture, and the file is found once it exists.
TEST_F(TextureCacheTest, MissingPictureIsNotCachedAndFoundOnceItExists) {
  TextureCache& cache = TextureCache::getInstance();
  {
    LogCapture log;
    Texture2D* none = cache.addImage("late.png");
    EXPECT_TRUE(none->isEmpty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("late.png"), std::string::npos);
  }
  EXPECT_EQ(cache.getTextureForKey("late.png"), nullptr);
  writePicture("late.png", 4, argb(255, 0, 0, 255));
  EXPECT_EQ(cache.addImage("late.png")->getPixelsWide(), 4);
}
