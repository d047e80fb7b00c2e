// The span loops (engine/render/SpanComposite) against pixman drawing the same commands: a table of
// transforms, modulate colours, blend pairs and colour masks, each drawn once through the span loops
// and once through the reference composite, and the frames compared channel by channel. The loops
// claim pixman's results to the bit, so the bound is no step at all (the renderer's contract allows
// one; a rounding slip in a loop would hide under it).
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/PixmanRenderContext.h"
#include "engine/render/SpanComposite.h"
#include "engine/render/Texture2D.h"
#include "support/FrameCompare.h"

using namespace engine;
using testing_support::placed;

namespace {

constexpr int kW = 97, kH = 83;  // odd sizes: rows that are no multiple of any vector width

// Premultiplied pixels: gradients with translucent and transparent patches, or fully opaque.
RefPtr<Texture2D> picture(int w, int h, uint32_t seed, bool opaque) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = opaque ? 255u : static_cast<uint32_t>((x * 37 + y * 11 + seed) % 300);
      if (a > 255) a = (rng() & 1) ? 255 : 0;
      const auto c = [&](uint32_t v) { return (v & 255u) * a / 255u; };
      px[static_cast<size_t>(y) * w + x] =
          (a << 24) | (c(x * 9 + rng() % 7) << 16) | (c(y * 13 + seed) << 8) | c((x + y) * 5 + rng() % 11);
    }
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::move(px)));
}

// A destination with something in every channel, partly translucent.
std::vector<uint32_t> background() {
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t a = (x + y) % 3 == 0 ? 160u : 255u;
      const auto c = [a](uint32_t v) { return (v & 255u) * a / 255u; };
      px[static_cast<size_t>(y) * kW + x] = (a << 24) | (c(x * 3) << 16) | (c(y * 5) << 8) | c(x * y);
    }
  return px;
}

struct Case {
  std::string name;
  RefPtr<Texture2D> texture;
  Rect source;
  Size quad;
  AffineTransform toTarget;
  Color4B modulate;
  BlendFunc blend;
  bool flipX = false, flipY = false;
  bool mask[4] = {true, true, true, true};
};

// Draws `c` into a fresh background: immediately (one band) or recorded and run in bands of
// `bandRows` rows.
std::vector<uint32_t> draw(const Case& c, bool spans, int bandRows = 0) {
  const bool before = spanCompositeEnabled();
  setSpanCompositeEnabled(spans);
  RefPtr<Texture2D> target(Texture2D::createWithPixels(kW, kH, background()));
  {
    PixmanRenderContext ctx(target.get(), bandRows > 0 ? PixmanRenderContext::Mode::Record
                                                       : PixmanRenderContext::Mode::Immediate);
    ctx.setColorMask(c.mask[0], c.mask[1], c.mask[2], c.mask[3]);
    ctx.drawTexture(*c.texture, c.source, c.quad, c.toTarget, c.modulate, c.blend, c.flipX, c.flipY);
    if (bandRows > 0)
      for (int y = 0; y < kH; y += bandRows) ctx.executeBand(y, std::min(kH, y + bandRows));
  }
  setSpanCompositeEnabled(before);
  return std::vector<uint32_t>(target->data(), target->data() + static_cast<size_t>(kW) * kH);
}

// The largest difference of one channel between two frames; `where` names the first pixel with it.
int maxStep(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::string* where) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int s = 0; s < 32; s += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> s) & 255u) - static_cast<int>((b[i] >> s) & 255u));
      if (d > worst) {
        worst = d;
        char buf[96];
        std::snprintf(buf, sizeof buf, "pixel (%zu, %zu): %08x vs reference %08x", i % kW, i / kW, a[i], b[i]);
        *where = buf;
      }
    }
  return worst;
}

std::vector<Case> table() {
  const RefPtr<Texture2D> soft = picture(41, 29, 3, false);
  const RefPtr<Texture2D> opaque = picture(33, 37, 7, true);
  const RefPtr<Texture2D> tiny = picture(2, 3, 11, false);
  const RefPtr<Texture2D> single = picture(1, 1, 13, false);

  struct Placement {
    const char* name;
    double cx, cy, sx, sy, degrees;
  };
  const Placement placements[] = {
      {"same size", 48.0, 41.0, 1.0, 1.0, 0},
      {"shifted by a fraction", 40.3, 37.7, 1.0, 1.0, 0},
      {"shrunk", 47.2, 40.6, 0.55, 0.8, 0},
      {"shrunk a lot", 30.1, 50.4, 0.3, 0.27, 0},
      {"enlarged", 50.5, 39.25, 1.7, 1.3, 0},
      {"enlarged twice", 49.0, 42.0, 2.0, 2.0, 0},
      {"enlarged four times", 48.6, 41.3, 4.1, 3.9, 0},
      {"turned", 47.4, 42.2, 1.0, 1.0, 17},
      {"turned and shrunk", 44.0, 40.0, 0.7, 0.6, 123},
      {"turned and enlarged", 51.3, 38.8, 1.9, 1.4, -35},
      {"turned and enlarged a lot", 48.0, 41.0, 3.5, 3.5, 61},
      {"nearly upright", 46.5, 43.5, 1.3, 1.3, 0.8},
      {"half turn", 45.5, 40.5, 1.1, 0.9, 180},
      {"quarter turn", 46.0, 41.0, 1.0, 1.0, 90},
      {"mirrored by a negative scale", 47.7, 39.1, -1.2, 0.9, 0},
      {"off the left and bottom", 3.2, 2.6, 1.4, 1.2, 0},
      {"off the right and top, turned", 95.2, 80.7, 1.3, 1.1, 29},
      {"far across the top edge", 30.0, 95.0, 2.5, 2.5, 0},
      // Turns so small that a row's sample point moves less than a weight step over many pixels.
      {"a twentieth of a degree over a wide box", 48.3, 41.6, 2.3, 1.6, 0.05},
      {"a twentieth of a degree back over a wide box", 48.7, 41.2, 2.3, 1.6, -0.05},
      {"a tenth of a degree over a wide box", 47.9, 40.8, 2.2, 2.0, 0.1},
      {"a tenth of a degree back over a wide box", 48.1, 41.4, 2.2, 2.0, -0.1},
      {"half a degree over a wide box", 48.4, 41.1, 2.1, 1.9, 0.5},
      {"half a degree back over a wide box", 47.6, 40.9, 2.1, 1.9, -0.5},
      {"enlarged twice at a fraction", 48.37, 41.81, 2.0, 2.0, 0},
      // Cut by the window's left and top edges an odd number of pixels in: rows and columns start on
      // the other quarter texel.
      {"enlarged twice, cut an odd number of pixels in", 37.0, 57.0, 2.0, 2.0, 0},
      {"enlarged twice, cut an odd number of pixels in at the bottom right", 77.0, 27.0, 2.0, 2.0, 0},
      {"enlarged one and a half times at a fraction", 47.62, 40.14, 1.5, 1.5, 0},
      {"enlarged twice across, one and a half down, at a fraction", 46.91, 42.33, 2.0, 1.5, 0},
  };
  struct Mod {
    const char* name;
    Color4B c;
  };
  const Mod mods[] = {{"plain", {255, 255, 255, 255}},
                      {"half opacity", {255, 255, 255, 128}},
                      {"tinted", {200, 90, 40, 255}},
                      {"tinted and translucent", {20, 240, 130, 77}}};
  struct Pair {
    const char* name;
    BlendFunc b;
  };
  const Pair pairs[] = {{"ONE,ONE_MINUS_SRC_ALPHA", {gl::ONE, gl::ONE_MINUS_SRC_ALPHA}},
                        {"SRC_ALPHA,ONE_MINUS_SRC_ALPHA", {gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}},
                        {"ZERO,ONE_MINUS_SRC_ALPHA", {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}},
                        {"ONE,ONE", {gl::ONE, gl::ONE}},
                        {"SRC_ALPHA,ONE", {gl::SRC_ALPHA, gl::ONE}}};

  std::vector<Case> cases;
  auto add = [&](std::string name, const RefPtr<Texture2D>& tex, Rect source, const Placement& p, const Mod& m,
                 const Pair& pair) {
    Case c;
    c.name = std::move(name) + ", " + p.name + ", " + m.name + ", " + pair.name;
    c.texture = tex;
    c.source = source;
    c.quad = source.size;
    c.toTarget = placed(p.cx, p.cy, p.sx, p.sy, p.degrees, c.quad);
    c.modulate = m.c;
    c.blend = pair.b;
    cases.push_back(std::move(c));
  };
  const Rect softAll(0, 0, 41, 29), opaqueAll(0, 0, 33, 37);
  for (const Placement& p : placements)
    for (const Mod& m : mods)
      for (const Pair& pair : pairs) add("soft picture", soft, softAll, p, m, pair);
  for (const Placement& p : placements) {
    add("opaque picture", opaque, opaqueAll, p, mods[0], pairs[0]);
    add("opaque picture", opaque, opaqueAll, p, mods[1], pairs[0]);
    add("part of the soft picture", soft, Rect(5, 3, 23, 17), p, mods[0], pairs[0]);
    add("part of the soft picture at fractions", soft, Rect(4.5, 2.25, 20.5, 15.75), p, mods[2], pairs[1]);
    add("a 2 x 3 picture", tiny, Rect(0, 0, 2, 3), p, mods[0], pairs[0]);
    add("a 1 x 1 picture", single, Rect(0, 0, 1, 1), p, mods[1], pairs[0]);
  }
  // Flips, and colour masks over a few of the above.
  for (const Placement& p : {placements[1], placements[4], placements[7], placements[16]}) {
    for (int flip = 1; flip < 4; ++flip) {
      add("flipped soft picture", soft, softAll, p, mods[3], pairs[flip % 2]);
      cases.back().flipX = flip & 1;
      cases.back().flipY = flip & 2;
      cases.back().name += flip == 1 ? ", flipped x" : flip == 2 ? ", flipped y" : ", flipped x and y";
    }
    for (const Pair& pair : pairs) {
      add("masked soft picture", soft, softAll, p, mods[2], pair);
      cases.back().mask[1] = cases.back().mask[3] = false;
      cases.back().name += ", red and blue only";
      add("masked soft picture", soft, softAll, p, mods[1], pair);
      cases.back().mask[0] = cases.back().mask[1] = cases.back().mask[2] = false;
      cases.back().name += ", alpha only";
    }
  }
  return cases;
}

// Whether the span loops draw the case's command themselves (rather than handing it to pixman).
bool drawnBySpans(const Case& c) {
  RefPtr<Texture2D> target(Texture2D::createWithPixels(kW, kH, background()));
  PixmanRenderContext ctx(target.get(), PixmanRenderContext::Mode::Record);
  ctx.drawTexture(*c.texture, c.source, c.quad, c.toTarget, c.modulate, c.blend, c.flipX, c.flipY);
  bool all = !ctx.commands().empty();
  for (const DrawCommand& cmd : ctx.commands()) {
    std::vector<uint32_t> scratch(static_cast<size_t>(cmd.x1 - cmd.x0) * static_cast<size_t>(cmd.y1 - cmd.y0));
    all = all && spanComposite(cmd, scratch.data(), cmd.x1 - cmd.x0, 0, 0, cmd.x1 - cmd.x0, cmd.y1 - cmd.y0);
  }
  return all;
}

TEST(RenderSpans, MatchPixmanOverTheTableOfDraws) {
  ASSERT_TRUE(spanCompositeEnabled());
  std::printf("span loops run with %s\n", spanCompositeTarget());
  const std::vector<Case> cases = table();
  int changed = 0, bySpans = 0;
  for (const Case& c : cases) {
    if (drawnBySpans(c)) ++bySpans;
    const std::vector<uint32_t> reference = draw(c, false);
    const std::vector<uint32_t> spans = draw(c, true);
    if (spans != background()) ++changed;
    std::string where;
    EXPECT_LE(maxStep(spans, reference, &where), 0) << c.name << ": " << where;
  }
  // The table draws something nearly everywhere (a few placements show a picture off the window), and
  // most of it through the span loops: pixman keeps quarter turns (nearest sampling) and pictures
  // enlarged over three times through a turn (cut to the quad's exact coverage).
  EXPECT_GT(changed, static_cast<int>(cases.size()) * 9 / 10);
  EXPECT_GT(bySpans, static_cast<int>(cases.size()) * 3 / 4);
  EXPECT_LT(bySpans, static_cast<int>(cases.size()));
}

// The same table on every SIMD level compiled in and supported here (the machine picks the best one
// at run time; a machine without it gets one of the others).
TEST(RenderSpans, EverySimdTargetMatchesPixman) {
  const std::vector<Case> cases = table();
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (int64_t target : targets) {
    hwy::SetSupportedTargetsForTest(target);
    const std::string name = spanCompositeTarget();
    std::printf("target %s\n", name.c_str());
    EXPECT_EQ(name, hwy::TargetName(target));
    for (size_t i = 0; i < cases.size(); i += 3) {
      std::string where;
      EXPECT_LE(maxStep(draw(cases[i], true), draw(cases[i], false), &where), 0)
          << name << ": " << cases[i].name << ": " << where;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(RenderSpans, BandEdgesDoNotChangeThePicture) {
  const std::vector<Case> cases = table();
  for (size_t i = 0; i < cases.size(); i += 7) {
    const Case& c = cases[i];
    const std::vector<uint32_t> reference = draw(c, false);
    for (int rows : {1, 5, 16}) {
      std::string where;
      EXPECT_LE(maxStep(draw(c, true, rows), reference, &where), 0) << c.name << ", bands of " << rows << ": " << where;
    }
  }
}

// A recorded frame of many draws, as the window renderer runs it, through both paths.
TEST(RenderSpans, RecordedFrameOfManyDrawsMatches) {
  const std::vector<Case> cases = table();
  auto frame = [&](bool spans) {
    const bool before = spanCompositeEnabled();
    setSpanCompositeEnabled(spans);
    RefPtr<Texture2D> target(Texture2D::createWithPixels(kW, kH, background()));
    {
      PixmanRenderContext ctx(target.get(), PixmanRenderContext::Mode::Record);
      for (size_t i = 0; i < cases.size(); i += 3) {
        const Case& c = cases[i];
        ctx.setColorMask(c.mask[0], c.mask[1], c.mask[2], c.mask[3]);
        ctx.drawTexture(*c.texture, c.source, c.quad, c.toTarget, c.modulate, c.blend, c.flipX, c.flipY);
      }
      for (int y = 0; y < kH; y += 9) ctx.executeBand(y, std::min(kH, y + 9));
    }
    setSpanCompositeEnabled(before);
    return std::vector<uint32_t>(target->data(), target->data() + static_cast<size_t>(kW) * kH);
  };
  std::string where;
  EXPECT_LE(maxStep(frame(true), frame(false), &where), 0) << where;
}

// A recorded frame skips what later opaque copies overwrite; the picture must be the one drawn command
// by command. Draws under, between and over two overlapping opaque pictures, with a translucent one
// and a colour mask among them.
TEST(RenderSpans, OpaqueCopiesHideOnlyWhatTheyOverwrite) {
  const RefPtr<Texture2D> soft = picture(41, 29, 3, false);
  const RefPtr<Texture2D> opaque = picture(33, 37, 7, true);
  const Rect softAll(0, 0, 41, 29), opaqueAll(0, 0, 33, 37);
  const BlendFunc over{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, srcAlpha{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA};
  auto frame = [&](bool record, int bandRows) {
    RefPtr<Texture2D> target(Texture2D::createWithPixels(kW, kH, background()));
    {
      PixmanRenderContext ctx(target.get(), record ? PixmanRenderContext::Mode::Record : PixmanRenderContext::Mode::Immediate);
      auto draw = [&](const RefPtr<Texture2D>& t, const Rect& r, const AffineTransform& m, Color4B c, BlendFunc b) {
        ctx.drawTexture(*t, r, r.size, m, c, b);
      };
      draw(soft, softAll, placed(40.3, 37.7, 1.9, 1.7, 21, softAll.size), {255, 255, 255, 255}, over);
      ctx.fillRect(Size(30, 20), placed(55, 30, 1, 1, 0, Size(30, 20)), Color4B{200, 40, 90, 160}, srcAlpha);
      ctx.setColorMask(true, false, true, true);
      draw(soft, softAll, placed(60.5, 50.25, 1.2, 1.2, 0, softAll.size), {90, 200, 255, 255}, over);
      ctx.setColorMask(true, true, true, true);
      draw(opaque, opaqueAll, placed(47.5, 40.5, 1.5, 1.1, 0, opaqueAll.size), {255, 255, 255, 255}, over);
      draw(soft, softAll, placed(44.0, 44.0, 1.0, 1.0, 0, softAll.size), {255, 255, 255, 128}, over);
      draw(opaque, opaqueAll, placed(30.0, 30.0, 1.0, 1.0, 0, opaqueAll.size), {255, 255, 255, 255}, over);
      draw(soft, softAll, placed(70.2, 20.6, 0.8, 0.9, -12, softAll.size), {255, 255, 255, 255}, over);
      if (record)
        for (int y = 0; y < kH; y += bandRows) ctx.executeBand(y, std::min(kH, y + bandRows));
    }
    return std::vector<uint32_t>(target->data(), target->data() + static_cast<size_t>(kW) * kH);
  };
  const std::vector<uint32_t> drawn = frame(false, 0);
  for (int rows : {kH, 9, 1}) {
    std::string where;
    EXPECT_EQ(maxStep(frame(true, rows), drawn, &where), 0) << "bands of " << rows << ": " << where;
  }
}

// Pictures with transparent black where the span loops leave pixels out: `margins` has transparent
// rows and columns along all four edges around a few sparse rows; `edges` has little but single
// texels on its border rows and columns (where PAD edges repeat them), two texels far apart and one
// texel of colour without alpha (which ONE,ONE still adds).
RefPtr<Texture2D> sparse(bool margins) {
  const int w = 37, h = 31;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0u);
  auto at = [&](int x, int y) -> uint32_t& { return px[static_cast<size_t>(y) * w + x]; };
  if (margins) {
    for (int y = 5; y < 26; ++y)
      for (int x = 6; x < 30; ++x) at(x, y) = (y % 4 == 1) ? 0u : 0xff000000u | (x * 6u << 16) | (y * 8u << 8) | 90u;
    at(17, 9) = 0x80402010u;  // alone in its row
    at(6, 13) = at(29, 13) = 0x60306090u;
  } else {
    at(0, 0) = 0xff2080f0u;
    at(w - 1, 0) = 0xfff08020u;
    at(0, 7) = 0x90604020u;
    at(w - 1, 12) = 0xc0c0c0c0u;
    at(0, h - 1) = 0xff10ff10u;
    at(w - 1, h - 1) = 0x80008080u;
    at(3, 20) = at(33, 20) = 0xffffffffu;
    at(18, 25) = 0x0000ff00u;
  }
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, std::move(px)));
}

// Every draw of `picture` over the placements, blend pairs and opacities below, through the span loops
// and through pixman.
void expectSparseDrawsMatch(const RefPtr<Texture2D>& tex, const char* what) {
  struct Placement {
    const char* name;
    double cx, cy, sx, sy, degrees;
  };
  const Placement placements[] = {
      {"copied", 48.5, 41.5, 1.0, 1.0, 0},  {"shifted by a fraction", 40.3, 37.7, 1.0, 1.0, 0},
      {"enlarged twice", 49.0, 42.0, 2.0, 2.0, 0}, {"enlarged", 47.3, 40.1, 2.3, 1.6, 0},
      {"shrunk", 47.2, 40.6, 0.55, 0.7, 0},  {"mirrored", 47.7, 39.1, -1.9, 1.3, 0},
      {"turned", 47.4, 42.2, 1.0, 1.0, 17},  {"turned and enlarged", 51.3, 38.8, 1.9, 1.4, -35},
      {"turned and shrunk", 44.0, 40.0, 0.7, 0.6, 123}, {"nearly upright", 46.5, 43.5, 2.0, 2.0, 0.1},
      {"off the left and bottom", 5.2, 6.6, 1.4, 1.2, 0}, {"off the right, turned", 93.2, 60.7, 1.3, 1.1, 29},
  };
  const BlendFunc pairs[] = {{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA},
                             {gl::ONE, gl::ONE}, {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}};
  const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
  // The whole picture, and views whose edges cut through transparent and non-transparent texels.
  const Rect sources[] = {Rect(0, 0, w, h), Rect(3, 1, w - 6, h - 8), Rect(10.5, 4.25, 12.5, 20.75)};
  for (const Rect& source : sources)
    for (const Placement& p : placements)
      for (const BlendFunc& b : pairs)
        for (const Color4B m : {Color4B{255, 255, 255, 255}, Color4B{200, 90, 40, 128}}) {
          Case c;
          c.name = std::string(what) + ", " + p.name + ", view at " + std::to_string(source.origin.x) + ", blend " +
                   std::to_string(b.src) + "/" + std::to_string(b.dst) + ", alpha " + std::to_string(m.a);
          c.texture = tex;
          c.source = source;
          c.quad = source.size;
          c.toTarget = placed(p.cx, p.cy, p.sx, p.sy, p.degrees, c.quad);
          c.modulate = m;
          c.blend = b;
          std::string where;
          EXPECT_LE(maxStep(draw(c, true), draw(c, false), &where), 0) << c.name << ": " << where;
          EXPECT_LE(maxStep(draw(c, true, 4), draw(c, false), &where), 0) << c.name << ", bands of 4: " << where;
        }
}

// The span loops leave out the pixels whose texels are all transparent black: the picture must stay
// the reference one at every edge of what is left out.
TEST(RenderSpans, TransparentRowsAndColumnsAreSkippedExactly) {
  expectSparseDrawsMatch(sparse(true), "transparent margins");
  expectSparseDrawsMatch(sparse(false), "texels on the border only");
}

// What is known about the transparent parts of a picture follows writes into it.
TEST(RenderSpans, PicturesWrittenAfterTheyWereMadeDrawAsTheyAreNow) {
  const RefPtr<Texture2D> opaque = picture(33, 37, 7, true);
  const BlendFunc over{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
  auto write = [&](const RefPtr<Texture2D>& t, const std::function<void(PixmanRenderContext&)>& f) {
    PixmanRenderContext ctx(t.get());
    f(ctx);
  };
  struct Step {
    const char* name;
    std::function<void(PixmanRenderContext&)> f;
  };
  const Step steps[] = {
      {"drawn into its transparent margin",
       [&](PixmanRenderContext& ctx) {
         ctx.drawTexture(*opaque, Rect(0, 0, 8, 4), Size(8, 4), AffineTransform::translation(1, 27), {255, 255, 255, 255},
                         over);
       }},
      {"cleared, then drawn into",
       [&](PixmanRenderContext& ctx) {
         ctx.clear(0, 0, 0, 0);
         ctx.drawTexture(*opaque, Rect(0, 0, 5, 5), Size(5, 5), AffineTransform::translation(30, 1), {255, 255, 255, 255},
                         over);
       }},
      {"cleared to a colour", [&](PixmanRenderContext& ctx) { ctx.clear(0.2f, 0.5f, 0.9f, 0.6f); }},
      {"cleared with the colours masked off",  // colour without alpha stays, and adds under ONE,ONE
       [&](PixmanRenderContext& ctx) {
         ctx.setColorMask(false, false, false, true);
         ctx.clear(0, 0, 0, 0);
       }},
      {"cleared", [&](PixmanRenderContext& ctx) { ctx.clear(0, 0, 0, 0); }},
  };
  for (const Step& step : steps)
    for (bool margins : {true, false}) {
      const RefPtr<Texture2D> tex = sparse(margins);
      if (std::string(step.name).find("masked") != std::string::npos)
        write(tex, [&](PixmanRenderContext& ctx) { ctx.clear(0.3f, 0.6f, 0.1f, 1.0f); });
      write(tex, step.f);
      for (const BlendFunc b : {over, BlendFunc{gl::ONE, gl::ONE}}) {
        for (double scale : {1.0, 2.0}) {
          Case c;
          c.name = std::string(step.name) + (margins ? ", margins" : ", border") + ", scale " + std::to_string(scale);
          c.texture = tex;
          c.source = Rect(0, 0, 37, 31);
          c.quad = c.source.size;
          c.toTarget = placed(48.5, 41.5, scale, scale, 0, c.quad);
          c.modulate = {255, 255, 255, 255};
          c.blend = b;
          std::string where;
          EXPECT_LE(maxStep(draw(c, true), draw(c, false), &where), 0) << c.name << ": " << where;
        }
      }
    }
}

}  // namespace
