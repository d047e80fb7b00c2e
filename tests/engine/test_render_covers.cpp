// A recorded frame leaves out what a later picture replaces row by row: the pixels whose sample reads
// only texels of alpha 255 of the later picture, blended over at full opacity into every channel. The
// frame must stay the one drawn command by command, to the bit, and what is left out must be exactly
// those pixels.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/PixmanRenderContext.h"
#include "engine/render/SpanComposite.h"
#include "engine/render/Texture2D.h"
#include "support/FrameCompare.h"

using namespace engine;
using testing_support::firstDifference;
using testing_support::placed;

namespace {

constexpr int kW = 97, kH = 83;  // odd sizes: rows that are no multiple of any vector width
const BlendFunc kOver{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
const BlendFunc kSrcAlpha{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA};
const Color4B kPlain{255, 255, 255, 255};

uint32_t premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | ((r & 255u) * a / 255u << 16) | ((g & 255u) * a / 255u << 8) | (b & 255u) * a / 255u;
}

// A destination with something in every channel, partly translucent.
std::vector<uint32_t> background() {
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      px[static_cast<size_t>(y) * kW + x] = premultiplied((x + y) % 3 == 0 ? 160u : 255u, x * 3, y * 5, x * y);
  return px;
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

// An opaque ellipse whose rim fades out over a couple of texels, transparent black around it.
RefPtr<Texture2D> ellipse(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
      const double a = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 4.0, 0.0, 1.0);
      px[static_cast<size_t>(y) * w + x] = premultiplied(static_cast<uint32_t>(std::lround(a * 255)), 40 + x * 6,
                                                         200 - y * 5, 90 + x * y);
    }
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::move(px)));
}

// Opaque in the middle, framed by translucent texels, with a transparent outer row and column.
RefPtr<Texture2D> framed(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      const uint32_t a = edge == 0 ? 0u : edge < 3 ? 90u * edge : 255u;
      px[static_cast<size_t>(y) * w + x] = premultiplied(a, 250 - x * 4, x * y, 30 + y * 7);
    }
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

using Step = std::function<void(PixmanRenderContext&)>;

struct Picture {
  RefPtr<Texture2D> texture;
  AffineTransform toTarget;
  Color4B modulate = kPlain;
  BlendFunc blend = kOver;
  bool writeAlpha = true;
  bool flipX = false;
};

Step drawOf(const Picture& p) {
  return [p](PixmanRenderContext& ctx) {
    const Size size = p.texture->getContentSize();
    ctx.setColorMask(true, true, true, p.writeAlpha);
    ctx.drawTexture(*p.texture, Rect(0, 0, size.width, size.height), size, p.toTarget, p.modulate, p.blend, p.flipX);
    ctx.setColorMask(true, true, true, true);
  };
}

std::vector<uint32_t> pixelsOf(Texture2D& t) {
  return std::vector<uint32_t>(t.data(), t.data() + static_cast<size_t>(t.getPixelsWide()) * t.getPixelsHigh());
}

// The steps drawn one by one as they come: nothing is left out.
std::vector<uint32_t> immediate(const std::vector<Step>& steps) {
  RefPtr<Texture2D> target(Texture2D::createWithPixels(kW, kH, background()));
  PixmanRenderContext ctx(target.get());
  for (const Step& s : steps) s(ctx);
  return pixelsOf(*target);
}

// The steps recorded, then run in bands of `bandRows` rows, as the window renderer does; `between`
// runs after the recording, before the bands.
std::vector<uint32_t> recorded(const std::vector<Step>& steps, int bandRows,
                               const std::function<void(const PixmanRenderContext&)>& between = {}) {
  RefPtr<Texture2D> target(Texture2D::createWithPixels(kW, kH, background()));
  PixmanRenderContext ctx(target.get(), PixmanRenderContext::Mode::Record);
  for (const Step& s : steps) s(ctx);
  if (between) between(ctx);
  for (int y = 0; y < kH; y += bandRows) ctx.executeBand(y, std::min(kH, y + bandRows));
  return pixelsOf(*target);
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

// Later pictures over earlier ones, recorded and run in bands, against the same draws one by one.
struct CoverCase {
  std::string name;
  Picture cover;
};
struct UnderCase {
  std::string name;
  std::vector<Step> steps;  // drawn before the cover
};

std::vector<CoverCase> coverTable() {
  const RefPtr<Texture2D> oval = ellipse(31, 23);
  const RefPtr<Texture2D> frame = framed(29, 25);
  const Size ovalSize = oval->getContentSize(), frameSize = frame->getContentSize();
  auto at = [&](double cx, double cy, double sx, double sy, double deg) { return placed(cx, cy, sx, sy, deg, ovalSize); };
  std::vector<CoverCase> covers = {
      {"same size", {oval, at(48.5, 41.5, 1, 1, 0)}},
      {"shifted by fractions", {oval, at(40.3, 37.7, 1, 1, 0)}},
      {"enlarged twice", {oval, at(48, 41, 2, 2, 0)}},
      {"enlarged twice at a fraction", {oval, at(48.37, 41.81, 2, 2, 0)}},
      {"enlarged 1.7 times", {oval, at(47.3, 40.6, 1.7, 1.7, 0)}},
      {"shrunk", {oval, at(47.2, 40.6, 0.6, 0.7, 0)}},
      {"mirrored", {oval, at(47.7, 39.1, 1.3, 1.2, 0), kPlain, kOver, true, true}},
      {"tinted", {oval, at(49.1, 42.3, 1.7, 1.5, 0), Color4B{200, 90, 40, 255}}},
      {"with the SRC_ALPHA pair", {oval, at(46.6, 40.2, 1.7, 1.7, 0), kPlain, kSrcAlpha}},
      {"tinted, with the SRC_ALPHA pair", {oval, at(48, 41, 2, 2, 0), Color4B{90, 200, 255, 255}, kSrcAlpha}},
      {"translucent", {oval, at(47.3, 40.6, 1.7, 1.7, 0), Color4B{255, 255, 255, 254}}},
      {"with alpha masked off", {oval, at(48, 41, 2, 2, 0), kPlain, kOver, false}},
      {"turned", {oval, at(47.4, 42.2, 1.7, 1.6, 17)}},
      {"turned a tenth of a degree", {oval, at(47.9, 40.8, 2.2, 2.0, 0.1)}},
      {"a quarter turn, enlarged", {oval, at(48.2, 41.3, 1.5, 1.5, 90)}},
      {"framed, shifted by fractions", {frame, placed(46.4, 39.8, 1, 1, 0, frameSize)}},
      {"framed, enlarged twice", {frame, placed(48.5, 41.5, 2, 2, 0, frameSize)}},
      {"framed, enlarged 2.6 times", {frame, placed(48.2, 41.7, 2.6, 2.5, 0, frameSize)}},
  };
  return covers;
}

std::vector<UnderCase> underTable() {
  const RefPtr<Texture2D> under = underPicture(45, 37, 5);
  const RefPtr<Texture2D> small = underPicture(13, 11, 9);
  const Size size = under->getContentSize();
  auto picture = [&](double cx, double cy, double sx, double sy, double deg) {
    return drawOf(Picture{under, placed(cx, cy, sx, sy, deg, size)});
  };
  Picture masked{under, placed(48.3, 41.6, 1.7, 1.7, 0, size)};
  masked.writeAlpha = false;
  return {
      {"a copy", {picture(48.5, 41.5, 1, 1, 0)}},
      {"turned", {picture(47.4, 42.2, 1.6, 1.5, 17)}},
      {"enlarged twice", {picture(48, 41, 2, 2, 0)}},
      {"enlarged 1.7 times", {picture(48.3, 41.6, 1.7, 1.7, 0)}},
      {"shrunk", {picture(48.2, 40.9, 0.8, 0.75, 0)}},
      {"with alpha masked off", {drawOf(masked)}},
      // Whatever lies between, the cover still replaces what it hides.
      {"a copy, then a fill and a picture",
       {picture(48.5, 41.5, 1, 1, 0),
        [](PixmanRenderContext& ctx) {
          ctx.fillRect(Size(40, 30), placed(50, 40, 1, 1, 0, Size(40, 30)), Color4B{200, 40, 90, 160}, kSrcAlpha);
        },
        drawOf(Picture{small, placed(44.3, 43.9, 1.4, 1.2, 0, small->getContentSize())})}},
  };
}

TEST(RenderCovers, FramesUnderPartlyOpaquePicturesMatchTheDrawsOneByOne) {
  ASSERT_TRUE(spanCompositeEnabled());
  const std::vector<CoverCase> covers = coverTable();
  const std::vector<UnderCase> unders = underTable();
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (const CoverCase& over : covers)
      for (const UnderCase& under : unders) {
        std::vector<Step> steps = under.steps;
        steps.push_back(drawOf(over.cover));
        const std::vector<uint32_t> want = immediate(steps);
        for (int rows : {1, 5, 16}) {
          EXPECT_EQ(firstDifference(recorded(steps, rows), want, kW), "")
              << spanCompositeTarget() << ": " << under.name << " under a cover " << over.name << ", bands of "
              << rows;
        }
      }
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The pixels left out, seen directly: after recording, the cover's picture is made transparent
// without telling anyone, so that it draws nothing. Where the earlier picture was left out the
// background shows; everywhere else the earlier picture does.
struct Probe {
  std::string name;
  Picture cover;
  int boxX, boxY;  // the cover's box in target pixels, rows from the top
  std::vector<std::array<int, 3>> hidden;  // {box row, first column, end column} of each row that hides
  std::function<void(Texture2D&)> before;  // done to the cover's picture before recording
};

TEST(RenderCovers, ExactlyThePixelsReadingOnlyOpaqueTexelsAreLeftOut) {
  // Longest opaque runs: [4, 9], [2, 11], [0, 13], [5, 13], [7, 10], [6, 6].
  const std::vector<std::string> texels = {
      "..++######o...", ".+##########+.", "##############", "+###o#########", "..###++####...", "......#.......",
  };
  const AffineTransform copied = AffineTransform::translation(40, kH - 30 - 6);
  const AffineTransform twice{2, 0, 0, 2, 40, kH - 30 - 12};
  const std::vector<std::array<int, 3>> copiedRuns = {{0, 4, 10}, {1, 2, 12}, {2, 0, 14},
                                                      {3, 5, 14}, {4, 7, 11}, {5, 6, 7}};
  // Pixel i reads columns (i - 1) / 2 and the next (rounded down; PAD repeats the edge ones), the
  // same down the rows.
  const std::vector<std::array<int, 3>> twiceRuns = {{0, 9, 19}, {1, 9, 19}, {2, 9, 19}, {3, 5, 23},
                                                     {4, 5, 23}, {5, 11, 28}, {6, 11, 28}, {7, 15, 21},
                                                     {8, 15, 21}};
  auto drawnInto = [](Texture2D& t) {
    const RefPtr<Texture2D> dot = underPicture(2, 2, 1);
    PixmanRenderContext(&t).drawTexture(*dot, Rect(0, 0, 2, 2), Size(2, 2), AffineTransform::translation(0, 0), kPlain,
                                        kOver);
  };
  auto clearedThenDrawnInto = [&](Texture2D& t) {
    PixmanRenderContext(&t).clear(0, 0, 0, 0);
    drawnInto(t);
  };
  auto cover = [](const AffineTransform& m) { return Picture{nullptr, m}; };
  auto with = [](Picture p, Color4B c, BlendFunc b = kOver) {
    p.modulate = c;
    p.blend = b;
    return p;
  };
  Picture alphaOff = cover(copied);
  alphaOff.writeAlpha = false;
  const std::vector<Probe> probes = {
      {"copied", cover(copied), 40, 30, copiedRuns, {}},
      {"copied, tinted", with(cover(copied), Color4B{200, 90, 40, 255}), 40, 30, copiedRuns, {}},
      {"copied, with the SRC_ALPHA pair", with(cover(copied), kPlain, kSrcAlpha), 40, 30, copiedRuns, {}},
      {"enlarged twice", cover(twice), 40, 30, twiceRuns, {}},
      {"enlarged twice, tinted, with the SRC_ALPHA pair", with(cover(twice), Color4B{90, 200, 255, 255}, kSrcAlpha),
       40, 30, twiceRuns, {}},
      {"copied at opacity 254", with(cover(copied), Color4B{255, 255, 255, 254}), 40, 30, {}, {}},
      {"copied, added", with(cover(copied), kPlain, BlendFunc{gl::ONE, gl::ONE}), 40, 30, {}, {}},
      {"copied with alpha masked off", alphaOff, 40, 30, {}, {}},
      {"turned", cover(placed(47, 33, 2, 2, 9, Size(14, 6))), 0, 0, {}, {}},
      {"a quarter turn, enlarged", cover(placed(47, 36, 1.5, 1.5, 90, Size(14, 6))), 0, 0, {}, {}},
      {"drawn into after it was made", cover(copied), 40, 30, {}, drawnInto},
      {"cleared, then drawn into", cover(twice), 40, 30, {}, clearedThenDrawnInto},
  };

  const RefPtr<Texture2D> under = underPicture(45, 37, 5);
  const Size size = under->getContentSize();
  const std::pair<const char*, AffineTransform> unders[] = {
      {"a copy", placed(48.5, 41.5, 1, 1, 0, size)},
      {"enlarged twice", placed(48, 41, 2, 2, 0, size)},
      {"turned", placed(47.4, 42.2, 1.6, 1.5, 17, size)},
  };
  for (const Probe& probe : probes)
    for (const auto& [underName, underAt] : unders) {
      Picture top = probe.cover;
      top.texture = sketch(texels);
      if (probe.before) probe.before(*top.texture);
      const std::vector<Step> steps = {drawOf(Picture{under, underAt}), drawOf(top)};
      const std::vector<uint32_t> alone = immediate({steps[0]});
      const std::vector<uint32_t> bg = background();
      std::vector<uint32_t> want = alone;
      for (const auto& [row, b, e] : probe.hidden)
        for (int x = b; x < e; ++x) {
          const size_t i = static_cast<size_t>(probe.boxY + row) * kW + static_cast<size_t>(probe.boxX + x);
          want[i] = bg[i];
        }
      for (int rows : {1, 5, 16}) {
        const std::vector<uint32_t> got = recorded(steps, rows, [](const PixmanRenderContext& ctx) {
          Texture2D& t = *ctx.commands().back().texture;
          std::fill_n(t.data(), static_cast<size_t>(t.getPixelsWide()) * t.getPixelsHigh(), 0u);
        });
        EXPECT_EQ(firstDifference(got, want, kW), "")
            << probe.name << ", over " << underName << ", bands of " << rows;
      }
    }
}

// A cover's picture written between recording and running (a render texture drawn into meanwhile)
// hides nothing: the frame shows what it is now.
TEST(RenderCovers, CoverWrittenAfterRecordingHidesNothing) {
  const RefPtr<Texture2D> under = underPicture(45, 37, 5);
  const std::pair<const char*, std::function<void(Texture2D&)>> writes[] = {
      {"cleared", [](Texture2D& t) { PixmanRenderContext(&t).clear(0, 0, 0, 0); }},
      {"drawn into",
       [&](Texture2D& t) {
         PixmanRenderContext(&t).drawTexture(*under, Rect(0, 0, 9, 7), Size(9, 7), AffineTransform::translation(11, 8),
                                             Color4B{255, 255, 255, 200}, kOver);
       }},
  };
  for (const auto& [name, write] : writes)
    for (double scale : {1.0, 2.0}) {
      const RefPtr<Texture2D> oval = ellipse(31, 23);
      const std::vector<Step> steps = {
          drawOf(Picture{under, placed(48.5, 41.5, 1, 1, 0, under->getContentSize())}),
          drawOf(Picture{oval, placed(48.5, 41.5, scale, scale, 0, oval->getContentSize())})};
      const std::vector<uint32_t> got = recorded(steps, 16, [&, &write = write](const PixmanRenderContext&) { write(*oval); });
      EXPECT_EQ(firstDifference(got, immediate(steps), kW), "") << name << ", scale " << scale;
    }
}

}  // namespace
