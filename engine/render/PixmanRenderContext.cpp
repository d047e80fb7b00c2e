/*
 * Turns texture draws, colour fills and clears into draw commands in target rows and composites
 * them with span loops or pixman. drawTexture, fillRect and clear settle geometry and rejections
 * once; submit stamps the write mask and then runs the command at once or records it. executeBand
 * replays the recorded list in order for a range of rows, leaving out what later commands replace.
 * Commands refer to each other by index and to hidden_ by offset, so both lists are only appended
 * to or cleared together until reset starts the next frame.
 */
#include "engine/render/PixmanRenderContext.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/SpanComposite.h"

namespace engine {
namespace {

// pixman's numbers are 16.16 fixed point; keep everything we hand it well inside that range.
constexpr double kMaxFixed = 30000.0;
// Half of what 16.16 can hold. drawTexture drops a picture that would step over more source pixels
// than this per target pixel.
constexpr double kMaxCoefficient = 16384.0;
// Turned pictures enlarged more than this many times get exact quad edges instead of soft ones.
constexpr double kSoftEdgeLimit = 1.0 / 3.0;
// Counted in pixels, so the largest cached copy takes 4 MiB; a 1024 x 1024 picture still
// qualifies.
constexpr std::size_t kMaxTintedCopy = 1024 * 1024;

// The tolerance is absolute. A quarter turn built from sines and cosines leaves crumbs around
// 1e-16 where a 0 belongs, which an exact comparison would miss.
bool near(double v, double target, double eps = 1e-7) { return std::fabs(v - target) <= eps; }
bool isUnitEntry(double v) { return near(v, 0) || near(v, 1) || near(v, -1); }
bool isInteger(double v) { return near(v, std::round(v), 1e-6); }
// Product of two 0..255 values scaled back to 0..255 and rounded: 128 and 128 give 16511 / 255 =
// 64. Multiplying by 255 leaves a value unchanged.
uint32_t mul255(uint32_t x, uint32_t y) { return (x * y + 127) / 255; }

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (a << 24) | (mul255(r, a) << 16) | (mul255(g, a) << 8) | mul255(b, a);
}

// pixman's colours have 16 bits per channel; times 257 repeats the byte, so 0x80 becomes 0x8080
// and 255 becomes exactly 65535.
pixman_color_t toPixmanColor(uint32_t argb) {
  return pixman_color_t{static_cast<uint16_t>(((argb >> 16) & 0xff) * 257),
                        static_cast<uint16_t>(((argb >> 8) & 0xff) * 257),
                        static_cast<uint16_t>((argb & 0xff) * 257), static_cast<uint16_t>((argb >> 24) * 257)};
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The target pixels a quad with these extents covers. `centres`: the pixels whose centres lie inside
// (exact for upright quads); otherwise every pixel the extents touch. Far-away or non-finite extents
// are rejected here, in doubles, before anything is converted.
bool boxFrom(double minX, double minY, double maxX, double maxY, bool centres, int width, int height, Box* out) {
  // A NaN would make every comparison on the next line false and slip through, so it has to be
  // caught first.
  if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY))) return false;
  if (maxX <= 0 || maxY <= 0 || minX >= width || minY >= height) return false;
  minX = std::max(minX, 0.0);
  minY = std::max(minY, 0.0);
  maxX = std::min(maxX, static_cast<double>(width));
  maxY = std::min(maxY, static_cast<double>(height));
  Box b;
  // With centres, an extent of 0.4 to 2.6 gives columns 0 to 2. Two quads that meet at 2.5 get the
  // ends 2 and 2, so they neither overlap nor leave a gap. The end column and row are exclusive.
  if (centres) {
    b.x0 = static_cast<int>(std::ceil(minX - 0.5));
    b.y0 = static_cast<int>(std::ceil(minY - 0.5));
    b.x1 = static_cast<int>(std::ceil(maxX - 0.5));
    b.y1 = static_cast<int>(std::ceil(maxY - 0.5));
  } else {
    b.x0 = static_cast<int>(std::floor(minX));
    b.y0 = static_cast<int>(std::floor(minY));
    b.x1 = static_cast<int>(std::ceil(maxX));
    b.y1 = static_cast<int>(std::ceil(maxY));
  }
  b.x0 = std::clamp(b.x0, 0, width);
  b.x1 = std::clamp(b.x1, 0, width);
  b.y0 = std::clamp(b.y0, 0, height);
  b.y1 = std::clamp(b.y1, 0, height);
  *out = b;
  // False also for a quad that lies between two pixel centres: 0.6 to 1.4 gives 1 and 1, an empty
  // box.
  return b.x0 < b.x1 && b.y0 < b.y1;
}

// True for quarter turns as well as for plain scaling and flips: either pair of entries may
// vanish. The tolerance follows the size of the matrix, so a tiny or huge scale is judged alike.
bool isUpright(const AffineTransform& t) {
  const double scale = std::fabs(t.a) + std::fabs(t.b) + std::fabs(t.c) + std::fabs(t.d);
  const double eps = 1e-9 * scale;
  return (std::fabs(t.b) <= eps && std::fabs(t.c) <= eps) || (std::fabs(t.a) <= eps && std::fabs(t.d) <= eps);
}

// Target pixel space (y up) to pixel rows (y down).
AffineTransform rowsFromTarget(int height) { return AffineTransform{1, 0, 0, -1, 0, static_cast<double>(height)}; }

// The corners go round the quad, so neighbours in the array share an edge. clipPolygon, the
// triangle fan in makeCoverage and slabSpan all depend on that order.
void cornersOf(const AffineTransform& t, double w, double h, double out[8]) {
  t.apply(0, 0, out[0], out[1]);
  t.apply(w, 0, out[2], out[3]);
  t.apply(w, h, out[4], out[5]);
  t.apply(0, h, out[6], out[7]);
}

void extentsOf(const double c[8], double* minX, double* minY, double* maxX, double* maxY) {
  *minX = std::min({c[0], c[2], c[4], c[6]});
  *maxX = std::max({c[0], c[2], c[4], c[6]});
  *minY = std::min({c[1], c[3], c[5], c[7]});
  *maxY = std::max({c[1], c[3], c[5], c[7]});
}

// Per-thread scratch pictures: a premultiplied fragment, and a copy of the destination for channel
// merging.
struct Scratch {
  pixman_image_t* image = nullptr;
  uint32_t* bits = nullptr;
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Only the pixman wrapper is released; the pixels belong to the thread's buffer and stay for the
  // next draw.
  ~Scratch() {
    if (image) pixman_image_unref(image);
  }
  // Slot 0 holds a fragment and slot 1 the copy of the destination, since a masked draw needs both
  // at once. A buffer grows but never shrinks and keeps its old contents, so the caller must write
  // every pixel before reading any. Two live pictures on one thread must not share a slot.
  void create(int slot, int w, int h) {
    thread_local std::vector<uint32_t> buffers[2];
    auto& buf = buffers[slot];
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (buf.size() < n) buf.resize(n);
    bits = buf.data();
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, w * 4);
  }
};

// A picture and the point in it that belongs to the region's first pixel. As a mask, a null image
// means no mask.
struct Layer {
  pixman_image_t* image = nullptr;
  int x = 0, y = 0;
};

// The region inside the picture being drawn to, which is a band view or a scratch copy, so y is
// not a target row.
struct Dest {
  pixman_image_t* image;
  int x, y, w, h;
};

// Applies one blend as one or two pixman passes. s under mask m is the plain fragment; ws under
// mask wm is the fragment weighted by its own alpha, as a SRC_ALPHA source factor asks. Textures
// get that weight by passing the same picture as source and mask, fills by passing a colour
// weighted beforehand.
void runOp(CompositeOp op, bool opaqueCopy, const Layer& s, const Layer& m, const Layer& ws, const Layer& wm,
           const Dest& d) {
  auto composite = [&d](pixman_op_t o, const Layer& src, const Layer& mask) {
    pixman_image_composite32(o, src.image, mask.image, d.image, src.x, src.y, mask.x, mask.y, d.x, d.y, d.w, d.h);
  };
  switch (op) {
    case CompositeOp::Over:
      // For an opaque fragment both operators give the same pixels, but SRC need not read the
      // destination. It would be wrong under a partial mask; opaqueCopy is set only for a white,
      // fully opaque modulate, which adds none.
      composite(opaqueCopy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, s, m);
      break;
    case CompositeOp::OverSrcAlpha:
      // The destination is scaled by one minus alpha before the weighted fragment is added; the
      // other order would scale the new colour too. With alpha 128, 200 under 100 becomes about
      // 100 and then 150.
      composite(PIXMAN_OP_OUT_REVERSE, s, m);
      composite(PIXMAN_OP_ADD, ws, wm);
      break;
    case CompositeOp::CutOut:
      composite(PIXMAN_OP_OUT_REVERSE, s, m);
      break;
    case CompositeOp::Add:
      composite(PIXMAN_OP_ADD, s, m);
      break;
    case CompositeOp::AddSrcAlpha:
      composite(PIXMAN_OP_ADD, ws, wm);
      break;
  }
}

// Sets the map from region pixels to source pixels, the direction pixman expects. m is stored
// column by column, so m[2] belongs to the first row and m[1] to the second; swapping them would
// reverse every rotation.
void setTransform(pixman_image_t* image, const double m[6]) {
  pixman_transform_t t;
  t.matrix[0][0] = pixman_double_to_fixed(m[0]);
  t.matrix[0][1] = pixman_double_to_fixed(m[2]);
  t.matrix[0][2] = pixman_double_to_fixed(m[4]);
  t.matrix[1][0] = pixman_double_to_fixed(m[1]);
  t.matrix[1][1] = pixman_double_to_fixed(m[3]);
  t.matrix[1][2] = pixman_double_to_fixed(m[5]);
  t.matrix[2][0] = 0;
  t.matrix[2][1] = 0;
  t.matrix[2][2] = pixman_fixed_1;
  pixman_image_set_transform(image, &t);
}

// Clips a polygon to an upright rectangle (Sutherland-Hodgman).
std::vector<std::pair<double, double>> clipPolygon(std::vector<std::pair<double, double>> poly, double x0, double y0,
                                                   double x1, double y1) {
  // One pass against one side: points inside are kept, and a crossing point is added wherever an
  // edge changes sides. The result replaces poly, so each later pass works on what the earlier
  // ones left.
  auto clipEdge = [&poly](auto inside, auto cross) {
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto& p = poly[i];
      const auto& q = poly[(i + 1) % poly.size()];
      const bool pin = inside(p), qin = inside(q);
      if (pin) out.push_back(p);
      if (pin != qin) out.push_back(cross(p, q));
    }
    poly.swap(out);
  };
  auto atX = [](double x) {
    return [x](const std::pair<double, double>& p, const std::pair<double, double>& q) {
      // Called only for an edge whose ends lie on different sides of x, so the divisor cannot be
      // 0.
      const double t = (x - p.first) / (q.first - p.first);
      return std::pair<double, double>{x, p.second + t * (q.second - p.second)};
    };
  };
  auto atY = [](double y) {
    return [y](const std::pair<double, double>& p, const std::pair<double, double>& q) {
      const double t = (y - p.second) / (q.second - p.second);
      return std::pair<double, double>{p.first + t * (q.first - p.first), y};
    };
  };
  clipEdge([x0](const auto& p) { return p.first >= x0; }, atX(x0));
  // A pass may leave fewer than three points; the rest are then skipped, and makeCoverage takes
  // such a result as a miss.
  if (poly.size() > 2) clipEdge([x1](const auto& p) { return p.first <= x1; }, atX(x1));
  if (poly.size() > 2) clipEdge([y0](const auto& p) { return p.second >= y0; }, atY(y0));
  if (poly.size() > 2) clipEdge([y1](const auto& p) { return p.second <= y1; }, atY(y1));
  return poly;
}

// The quad's coverage of the region [absX, absX + w) x [absY, absY + h) as an a8 picture; null when
// the quad misses the region.
pixman_image_t* makeCoverage(const double corners[8], int absX, int absY, int w, int h) {
  std::vector<std::pair<double, double>> poly;
  for (int i = 0; i < 4; ++i) poly.emplace_back(corners[2 * i], corners[2 * i + 1]);
  poly = clipPolygon(std::move(poly), absX, absY, absX + w, absY + h);
  if (poly.size() < 3) return nullptr;
  // With null bits pixman allocates the picture itself and clears it, so pixels outside the quad
  // have coverage 0.
  pixman_image_t* coverage = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0);
  std::vector<pixman_triangle_t> tris;
  // Points are taken relative to the region, which after clipping keeps them between 0 and its
  // size and so well inside 16.16.
  auto pt = [absX, absY](const std::pair<double, double>& p) {
    return pixman_point_fixed_t{pixman_double_to_fixed(p.first - absX), pixman_double_to_fixed(p.second - absY)};
  };
  // A fan from the first point, which is enough because a clipped convex quad stays convex: five
  // points give three triangles.
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) tris.push_back({pt(poly[0]), pt(poly[i]), pt(poly[i + 1])});
  pixman_add_triangles(coverage, 0, 0, static_cast<int>(tris.size()), tris.data());
  return coverage;
}

// Writes texel times the command's premultiplied vertex colour, channel by channel, into `out`.
void tintInto(const DrawCommand& c, pixman_image_t* src, int sx, int sy, pixman_image_t* out, int w, int h) {
  // Premultiplied, because the texels are too: red 255 at opacity 128 becomes 128 before it is
  // widened to 16 bits.
  const pixman_color_t mc{static_cast<uint16_t>(mul255(c.modR, c.modA) * 257),
                          static_cast<uint16_t>(mul255(c.modG, c.modA) * 257),
                          static_cast<uint16_t>(mul255(c.modB, c.modA) * 257), static_cast<uint16_t>(c.modA * 257)};
  pixman_image_t* ca = pixman_image_create_solid_fill(&mc);
  // Makes pixman multiply each channel by the mask's own channel. Without it only the mask's alpha
  // would count and the tint would be lost.
  pixman_image_set_component_alpha(ca, 1);
  pixman_image_composite32(PIXMAN_OP_SRC, src, ca, out, sx, sy, 0, 0, 0, 0, w, h);
  pixman_image_unref(ca);
}

// rx, ry: where the clipped region starts inside the command's box.
void runTexture(const DrawCommand& c, const Dest& d, int rx, int ry) {
  const Texture2D& t = *c.texture;
  // The view starts at its own first pixel, so pixman sees it as a whole picture, and filtering at
  // its edge cannot pull in neighbouring pixels of a larger sheet. The cast is there because
  // pixman takes a pointer to mutable pixels; this picture is only read.
  auto* base = const_cast<uint32_t*>(t.data()) + static_cast<std::size_t>(c.viewY) * t.getPixelsWide() + c.viewX;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.viewW, c.viewH, base, t.stride());
  int sx = rx, sy = ry;
  // A copy needs just an integer shift. A quad starting at column -5 has its box at 0 and copyDx
  // 5, so a region that begins 3 columns into the box reads from column 8.
  if (c.sampling == DrawCommand::Sampling::Copy) {
    sx += c.copyDx;
    sy += c.copyDy;
  } else {
    setTransform(src, c.inv);
    pixman_image_set_filter(
        src, c.sampling == DrawCommand::Sampling::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Repeats the edge pixels outward. Otherwise samples beyond the view are transparent, which
    // would fade an upright picture at its border.
    if (c.sampling == DrawCommand::Sampling::BilinearPad) pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  }
  // ws and wm are the same picture, which yields the fragment times its own alpha; m stays empty
  // until an opacity is needed.
  Layer s{src, sx, sy}, m{}, ws{src, sx, sy}, wm{src, sx, sy};
  pixman_image_t* opacity = nullptr;
  pixman_image_t* coverage = nullptr;
  Scratch frag;
  if (c.polygon) {
    // Upscaled and turned: sampled with clamped edges, then cut to the quad's exact coverage.
    coverage = makeCoverage(c.corners, c.x0 + rx, c.y0 + ry, d.w, d.h);
    if (!coverage) {
      // The quad misses this region. frag has no picture yet, so src is the only thing to release.
      pixman_image_unref(src);
      return;
    }
    frag.create(0, d.w, d.h);
    if (c.tinted) {
      tintInto(c, src, sx, sy, frag.image, d.w, d.h);
      // Multiplies the tinted fragment by the coverage in place.
      pixman_image_composite32(PIXMAN_OP_IN_REVERSE, coverage, nullptr, frag.image, 0, 0, 0, 0, 0, 0, d.w, d.h);
    } else {
      if (c.modA < 255) {
        const pixman_color_t oc{0, 0, 0, static_cast<uint16_t>(c.modA * 257)};
        pixman_image_t* o = pixman_image_create_solid_fill(&oc);
        // Folds the opacity into the coverage, so that the single masked pass below applies both.
        pixman_image_composite32(PIXMAN_OP_IN, o, nullptr, coverage, 0, 0, 0, 0, 0, 0, d.w, d.h);
        pixman_image_unref(o);
      }
      pixman_image_composite32(PIXMAN_OP_SRC, src, coverage, frag.image, sx, sy, 0, 0, 0, 0, d.w, d.h);
    }
    // The scratch picture was drawn for this very region, so it is read from its corner and not
    // from sx, sy.
    s = ws = wm = Layer{frag.image, 0, 0};
  } else if (c.tinted) {
    // The fragment itself: texel times the premultiplied vertex colour, channel by channel.
    frag.create(0, d.w, d.h);
    tintInto(c, src, sx, sy, frag.image, d.w, d.h);
    s = ws = wm = Layer{frag.image, 0, 0};
  } else if (c.modA < 255) {
    // An opacity that is applied as a mask leaves the fragment's own alpha as it was. That is
    // right only for ops that do not weight by it; drawTexture marks a partly transparent draw
    // with the weighted ops as tinted, so they do not get here.
    const pixman_color_t mc{0, 0, 0, static_cast<uint16_t>(c.modA * 257)};
    opacity = pixman_image_create_solid_fill(&mc);
    m = Layer{opacity, 0, 0};
  }
  runOp(c.op, c.opaqueCopy, s, m, ws, wm, d);
  if (coverage) pixman_image_unref(coverage);
  if (opacity) pixman_image_unref(opacity);
  pixman_image_unref(src);
}

// absX, absY: the clipped region's top-left corner in target rows.
void runFill(const DrawCommand& c, const Dest& d, int absX, int absY) {
  // Both colours are solid pictures, so no offsets matter. The weighted one already holds its
  // alpha weight.
  const pixman_color_t colour = toPixmanColor(c.color), weighted = toPixmanColor(c.weightedColor);
  pixman_image_t* src = pixman_image_create_solid_fill(&colour);
  pixman_image_t* wsrc = pixman_image_create_solid_fill(&weighted);
  pixman_image_t* coverage = nullptr;
  if (c.polygon) {
    // An upright fill skips this: its box already is the exact set of pixels, and the null
    // coverage then means no mask.
    coverage = makeCoverage(c.corners, absX, absY, d.w, d.h);
    if (!coverage) {
      pixman_image_unref(src);
      pixman_image_unref(wsrc);
      return;
    }
  }
  const Layer s{src, 0, 0}, m{coverage, 0, 0}, ws{wsrc, 0, 0};
  // The coverage masks the plain and the weighted colour alike, so each is scaled by it once.
  runOp(c.op, false, s, m, ws, m, d);
  if (coverage) pixman_image_unref(coverage);
  pixman_image_unref(src);
  pixman_image_unref(wsrc);
}

// The x extent of a convex quad where it crosses the rows lo <= y <= hi; false when it does not.
bool slabSpan(const double c[8], double lo, double hi, double* left, double* right) {
  // Starts inverted, so that the first point sets both ends.
  double l = 1e300, r = -1e300;
  auto take = [&](double x) {
    l = std::min(l, x);
    r = std::max(r, x);
  };
  for (int i = 0; i < 4; ++i) {
    const double px = c[2 * i], py = c[2 * i + 1];
    // The modulo closes the quad: the last corner is joined to the first.
    const double qx = c[(2 * i + 2) % 8], qy = c[(2 * i + 3) % 8];
    // Corners inside the rows count by themselves, which also takes care of horizontal edges. The
    // crossing test below is strict, so it never divides by a zero height. An edge from (0, 0) to
    // (10, 20) crosses rows 5 and 6 at 2.5 and 3.
    if (py >= lo && py <= hi) take(px);
    // Where the edge crosses either boundary row.
    for (double y : {lo, hi}) {
      if ((py < y && qy > y) || (py > y && qy < y)) take(px + (y - py) / (qy - py) * (qx - px));
    }
  }
  // Still inverted when nothing touched the rows; written so that a NaN fails too.
  if (!(l <= r)) return false;
  *left = l;
  *right = r;
  return true;
}

// Target columns [cols[2(y - y0)], cols[2(y - y0) + 1]) of each target row y in [y0, y1) that a later
// command replaces.
struct Hidden {
  // Points into the context's hidden_ list and owns nothing; null means that nothing is hidden.
  const int32_t* cols = nullptr;
  int y0 = 0, y1 = 0;
};

// Runs one command over target rows [rowBegin, rowEnd), within the target box `clip`; `band` is a
// view of exactly those rows. The span loops leave out what `hidden` (if any) holds.
void runCommand(const DrawCommand& c, uint32_t* pixels, int width, int rowBegin, int rowEnd, pixman_image_t* band,
                const Box& clip, const Hidden* hidden = nullptr) {
  const int y0 = std::max({c.y0, rowBegin, clip.y0}), y1 = std::min({c.y1, rowEnd, clip.y1});
  int x0 = std::max(c.x0, clip.x0), x1 = std::min(c.x1, clip.x1);
  // A normal outcome: a band often misses the command, and executeBand passes strips that may be
  // empty.
  if (y0 >= y1 || x0 >= x1) return;
  if (c.margin >= 0) {
    // A turned quad covers only part of its box in these rows: composite just that span (the margin
    // keeps every sample that is not fully transparent). Finer strips would trim the box's empty
    // corners further, but pixman's per-box setup costs more than those cheap transparent samples.
    double lo, hi;
    // The rows are widened by the margin too, or a soft edge reaching in from a row above or below
    // would be cut off.
    if (!slabSpan(c.corners, y0 - c.margin, y1 + c.margin, &lo, &hi)) return;
    // The limits of -1 and 1e9 are applied while the values are doubles, because converting one
    // that does not fit an int is undefined.
    x0 = std::max(x0, static_cast<int>(std::floor(std::max(lo - c.margin, -1.0))));
    x1 = std::min(x1, static_cast<int>(std::ceil(std::min(hi + c.margin, 1e9))));
    if (x0 >= x1) return;
  }
  const int w = x1 - x0, h = y1 - y0;
  const bool masked = c.writeMask != 0xffffffffu;
  // Row 0 of the band view is target row rowBegin, while dbits counts from the target's first row.
  // With rowBegin 100 and y0 120, d.y is 20 and dbits points into row 120.
  Dest d{band, x0, y0 - rowBegin, w, h};
  uint32_t* dbits = pixels + static_cast<std::size_t>(y0) * width + x0;
  int dstride = width;
  Scratch merge;
  if (masked) {
    // Draw into a copy of the box, then take only the written channels back.
    merge.create(1, w, h);
    // The old pixels are needed because blending reads them. The copy is tightly packed, so from
    // here on the stride is w.
    for (int row = 0; row < h; ++row)
      std::memcpy(merge.bits + static_cast<std::size_t>(row) * w, pixels + static_cast<std::size_t>(y0 + row) * width + x0,
                  static_cast<std::size_t>(w) * 4);
    d = Dest{merge.image, 0, 0, w, h};
    dbits = merge.bits;
    dstride = w;
  }
  switch (c.kind) {
    case DrawCommand::Kind::Clear:
      for (int row = 0; row < h; ++row) std::fill_n(dbits + static_cast<std::size_t>(row) * dstride, w, c.color);
      break;
    case DrawCommand::Kind::Texture:
    {
      // In the region's columns.
      thread_local std::vector<int32_t> skip;
      if (hidden) {
        // Rows that the hiding command does not reach keep the pair (0, 0), which hides nothing.
        skip.assign(2 * static_cast<std::size_t>(h), 0);
        for (int y = std::max(y0, hidden->y0); y < std::min(y1, hidden->y1); ++y) {
          const int32_t* cols = hidden->cols + 2 * static_cast<std::size_t>(y - hidden->y0);
          // From target columns to region columns. The pair may start below 0 or end beyond w when
          // the hidden part is wider than the region; an empty pair stays empty, as both ends move
          // alike.
          skip[2 * static_cast<std::size_t>(y - y0)] = cols[0] - x0;
          skip[2 * static_cast<std::size_t>(y - y0) + 1] = cols[1] - x0;
        }
      }
      // When the span loops decline the command, pixman draws the region in full. Ignoring the
      // hidden columns costs only time, since a later command replaces those pixels anyway.
      if (!spanComposite(c, dbits, dstride, x0 - c.x0, y0 - c.y0, w, h, hidden ? skip.data() : nullptr))
        runTexture(c, d, x0 - c.x0, y0 - c.y0);
      break;
    }
    case DrawCommand::Kind::Fill:
      runFill(c, d, x0, y0);
      break;
  }
  if (masked) {
    // Unwritten channels come from the target itself: with a mask of 0x00ffffff the colours are
    // taken from the copy and the old alpha stays.
    const uint32_t keep = ~c.writeMask;
    for (int row = 0; row < h; ++row) {
      uint32_t* out = pixels + static_cast<std::size_t>(y0 + row) * width + x0;
      const uint32_t* in = merge.bits + static_cast<std::size_t>(row) * w;
      for (int i = 0; i < w; ++i) out[i] = (in[i] & c.writeMask) | (out[i] & keep);
    }
  }
}

// A picture over the target's own memory, not a copy: what is drawn into it lands in the texture.
// The caller has to unref it.
pixman_image_t* rowView(Texture2D* t, int rowBegin, int rowEnd) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, t->getPixelsWide(), rowEnd - rowBegin,
                                  t->data() + static_cast<std::size_t>(rowBegin) * t->getPixelsWide(), t->stride());
}

}  // namespace

const char* blendFactorName(uint32_t factor) {
  switch (factor) {
    case gl::ZERO: return "GL_ZERO";
    case gl::ONE: return "GL_ONE";
    case gl::SRC_COLOR: return "GL_SRC_COLOR";
    case gl::ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    case gl::SRC_ALPHA: return "GL_SRC_ALPHA";
    case gl::ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case gl::DST_ALPHA: return "GL_DST_ALPHA";
    case gl::ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    case gl::DST_COLOR: return "GL_DST_COLOR";
    case gl::ONE_MINUS_DST_COLOR: return "GL_ONE_MINUS_DST_COLOR";
    default: return "an unknown factor";
  }
}

// Only these five factor pairs are supported. For any other one op is left unset, so callers must
// check the result before using it.
bool compositeOpFor(BlendFunc blend, CompositeOp* op) {
  using namespace gl;
  if (blend.src == ONE && blend.dst == ONE_MINUS_SRC_ALPHA) *op = CompositeOp::Over;
  else if (blend.src == SRC_ALPHA && blend.dst == ONE_MINUS_SRC_ALPHA) *op = CompositeOp::OverSrcAlpha;
  else if (blend.src == ZERO && blend.dst == ONE_MINUS_SRC_ALPHA) *op = CompositeOp::CutOut;
  else if (blend.src == ONE && blend.dst == ONE) *op = CompositeOp::Add;
  else if (blend.src == SRC_ALPHA && blend.dst == ONE) *op = CompositeOp::AddSrcAlpha;
  else return false;
  return true;
}

PixmanRenderContext::PixmanRenderContext(Texture2D* target, Mode mode) : target_(target), mode_(mode) {
  // The context shares ownership of the target until it is destroyed. A null target is accepted;
  // the drawing methods and executeBand check for it.
  if (target_) target_->retain();
}

PixmanRenderContext::~PixmanRenderContext() {
  held_.clear();
  if (target_) target_->release();
}

// Builds the mask in the pixel's own layout, so that writing alpha alone gives 0xff000000. It
// applies to commands submitted afterwards; recorded ones keep the mask they were given.
void PixmanRenderContext::setColorMask(bool red, bool green, bool blue, bool alpha) {
  writeMask_ = (alpha ? 0xff000000u : 0u) | (red ? 0x00ff0000u : 0u) | (green ? 0x0000ff00u : 0u) |
               (blue ? 0x000000ffu : 0u);
}

void PixmanRenderContext::reset() {
  commands_.clear();
  hidden_.clear();
  // Released after the commands, whose texture pointers rely on these references.
  held_.clear();
  writeMask_ = 0xffffffffu;
  ++frame_;
  // A tinted copy outlives two frames without use: one last used in frame 5 survives the resets to
  // 6 and 7 and goes at 8. Adding to lastUse avoids subtracting from a small frame number.
  std::erase_if(tints_, [this](const TintEntry& e) { return e.lastUse + 2 < frame_; });
}

// Returns a cached copy of the picture with its colours multiplied. Picture, colour and version
// must all match, so a changed picture gets a new copy while the stale one ages out in reset. The
// search is linear, and the pointer returned belongs to the cache.
Texture2D* PixmanRenderContext::tintedCopy(const Texture2D& texture, uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t rgb = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  for (TintEntry& e : tints_) {
    if (e.source.get() == &texture && e.rgb == rgb && e.version == texture.version()) {
      e.lastUse = frame_;
      return e.tinted.get();
    }
  }
  std::vector<uint32_t> px(texture.data(),
                           texture.data() + static_cast<std::size_t>(texture.getPixelsWide()) * texture.getPixelsHigh());
  for (uint32_t& p : px) {
    // Alpha stays as it is; opacity is applied later through modA. Scaling the colours down keeps
    // them no larger than their alpha, so the copy is still premultiplied.
    p = (p & 0xff000000u) | (mul255((p >> 16) & 0xff, r) << 16) | (mul255((p >> 8) & 0xff, g) << 8) |
        mul255(p & 0xff, b);
  }
  TintEntry e;
  // Holding the source keeps its address from being reused by another texture, which the pointer
  // comparison above would mistake for this one.
  e.source = RefPtr<Texture2D>(const_cast<Texture2D*>(&texture));
  e.version = texture.version();
  e.rgb = rgb;
  e.tinted = RefPtr<Texture2D>(Texture2D::createWithPixels(texture.getPixelsWide(), texture.getPixelsHigh(), std::move(px)));
  e.tinted->setName(texture.getName());
  e.lastUse = frame_;
  tints_.push_back(std::move(e));
  return tints_.back().tinted.get();
}

void PixmanRenderContext::submit(DrawCommand&& cmd) {
  // Stamped before the tests below, which count a copy as opaque only if it writes every channel.
  cmd.writeMask = writeMask_;
  if (mode_ == Mode::Record) {
    // A copy over the whole target with every channel written replaces everything before it (the
    // frame's clear under a full-window background): those commands need not run.
    const bool opaque = cmd.kind == DrawCommand::Kind::Texture && cmd.opaqueCopy && cmd.writeMask == 0xffffffffu;
    if (opaque && cmd.x0 == 0 && cmd.y0 == 0 && cmd.x1 == target_->getPixelsWide() && cmd.y1 == target_->getPixelsHigh()) {
      commands_.clear();
      hidden_.clear();
    }
    // Any other opaque copy overwrites its box: what earlier commands draw there need not be drawn.
    if (opaque) {
      auto overlap = [](const DrawCommand& a, int x0, int y0, int x1, int y1) {
        const int64_t w = std::min(a.x1, x1) - std::max(a.x0, x0), h = std::min(a.y1, y1) - std::max(a.y0, y0);
        // Both sides are tested, because the product of two negative ones would look like a real
        // overlap.
        return w > 0 && h > 0 ? w * h : 0;
      };
      for (DrawCommand& e : commands_) {
        // A command remembers a single covering box, so a later copy takes over only if it hides
        // strictly more of the command than the present one.
        if (overlap(e, cmd.x0, cmd.y0, cmd.x1, cmd.y1) > overlap(e, e.coverX0, e.coverY0, e.coverX1, e.coverY1)) {
          e.coverX0 = cmd.x0;
          e.coverY0 = cmd.y0;
          e.coverX1 = cmd.x1;
          e.coverY1 = cmd.y1;
        }
      }
    } else {
      // Has to run before the command is added: it takes the list's size as this command's index
      // and treats everything in the list as earlier.
      hideUnder(cmd);
    }
    // The command holds a plain pointer, so this reference keeps the picture alive until reset,
    // even if its owner or the tint cache lets go of it.
    if (cmd.texture) held_.emplace_back(cmd.texture);
    commands_.push_back(std::move(cmd));
    return;
  }
  // Immediate mode treats the whole target as a single band with nothing hidden.
  pixman_image_t* view = rowView(target_, 0, target_->getPixelsHigh());
  runCommand(cmd, target_->data(), target_->getPixelsWide(), 0, target_->getPixelsHigh(), view,
             Box{0, 0, target_->getPixelsWide(), target_->getPixelsHigh()});
  pixman_image_unref(view);
  // Only a clear to 0 that covers the target and writes every channel leaves all of it
  // transparent; anything else counts as an ordinary change.
  const bool cleared = cmd.kind == DrawCommand::Kind::Clear && cmd.color == 0 && cmd.writeMask == 0xffffffffu &&
                       cmd.x0 <= 0 && cmd.y0 <= 0 && cmd.x1 >= target_->getPixelsWide() &&
                       cmd.y1 >= target_->getPixelsHigh();
  if (cleared) {
    target_->markTransparent();
  } else {
    target_->markModified();
  }
}

void PixmanRenderContext::hideUnder(DrawCommand& cmd) {
  // Only the span loops leave hidden pixels out.
  auto canSkip = [](const DrawCommand& e) {
    return e.kind == DrawCommand::Kind::Texture && !e.polygon && e.sampling != DrawCommand::Sampling::Nearest;
  };
  auto overlaps = [&cmd](const DrawCommand& e) {
    return e.x0 < cmd.x1 && cmd.x0 < e.x1 && e.y0 < cmd.y1 && cmd.y0 < e.y1;
  };
  // Finding the covered columns is work per row, so it is done only if some earlier command could
  // make use of it.
  if (std::none_of(commands_.begin(), commands_.end(), [&](const DrawCommand& e) { return canSkip(e) && overlaps(e); }))
    return;
  // Kept as an offset, not a pointer, since hidden_ may move when it grows. Each row takes two
  // entries: a box 8 rows high adds 16.
  const std::size_t at = hidden_.size();
  hidden_.resize(at + 2 * static_cast<std::size_t>(cmd.y1 - cmd.y0));
  int32_t* cols = hidden_.data() + at;
  // The columns come back relative to the command's box. If there are none to give, the space is
  // handed back and the command hides nothing.
  if (!spanCoverRows(cmd, cols)) {
    hidden_.resize(at);
    return;
  }
  // Into target columns, and the box around them.
  int bx0 = cmd.x1, bx1 = cmd.x0, by0 = -1, by1 = -1;
  for (int j = 0, rows = cmd.y1 - cmd.y0; j < rows; ++j) {
    int32_t* row = cols + 2 * static_cast<std::size_t>(j);
    // An empty row is not shifted; it stays empty and does not widen the box.
    if (row[0] >= row[1]) continue;
    // With the box at column 100, the pair (4, 20) becomes (104, 120).
    row[0] += cmd.x0;
    row[1] += cmd.x0;
    bx0 = std::min(bx0, row[0]);
    bx1 = std::max(bx1, row[1]);
    if (by0 < 0) by0 = j;
    by1 = j + 1;
  }
  // If every row was empty this box is inverted, and the overlap below comes out as 0.
  const Box bounds{bx0, cmd.y0 + by0, bx1, cmd.y0 + by1};
  cmd.hidesAt = static_cast<int>(at);
  // Lets executeBand notice that the picture has changed since its covered columns were found.
  cmd.hidesVersion = cmd.texture->version();
  const int index = static_cast<int>(commands_.size());
  // Each earlier command keeps the one whose hidden part's box overlaps its box most.
  for (DrawCommand& e : commands_) {
    if (!canSkip(e)) continue;
    const int64_t overlap = int64_t{std::max(0, std::min(e.x1, bounds.x1) - std::max(e.x0, bounds.x0))} *
                            std::max(0, std::min(e.y1, bounds.y1) - std::max(e.y0, bounds.y0));
    // On a tie the earlier choice stays.
    if (overlap > e.hiddenArea) {
      e.hiddenBy = index;
      e.hiddenArea = overlap;
    }
  }
}

// Replays every recorded command in order for these rows; the order matters because blending
// builds on what lies beneath. Rows outside the target are clamped away, and the recorded lists
// are only read, so other bands can be replayed from them too.
void PixmanRenderContext::executeBand(int rowBegin, int rowEnd) const {
  if (!target_ || target_->isEmpty()) return;
  rowBegin = std::max(rowBegin, 0);
  rowEnd = std::min(rowEnd, target_->getPixelsHigh());
  if (rowBegin >= rowEnd) return;
  pixman_image_t* view = rowView(target_, rowBegin, rowEnd);
  const int W = target_->getPixelsWide();
  for (const DrawCommand& c : commands_) {
    // A later command's hidden columns hold while its picture is as it was when they were found.
    Hidden hidden;
    if (c.hiddenBy >= 0) {
      const DrawCommand& by = commands_[static_cast<std::size_t>(c.hiddenBy)];
      // If the picture has changed, the columns are ignored and the earlier command is drawn in
      // full. Trusting old columns could leave holes where the new picture is transparent.
      if (by.texture->version() == by.hidesVersion) hidden = Hidden{hidden_.data() + by.hidesAt, by.y0, by.y1};
    }
    const Hidden* hides = hidden.cols ? &hidden : nullptr;
    const Box all{0, rowBegin, W, rowEnd};
    // The covered part of this command's box within the band. For a box of 100 columns and 50 rows
    // with columns 20 to 60 of rows 10 to 30 covered, the strips drawn are rows 0 to 10, rows 30
    // to 50, and columns 0 to 20 and 60 to 100 of the rows between. They must not overlap, or a
    // translucent pixel would be blended twice.
    const Box cover{std::max(c.coverX0, c.x0), std::max({c.coverY0, c.y0, rowBegin}), std::min(c.coverX1, c.x1),
                    std::min({c.coverY1, c.y1, rowEnd})};
    // (Polygons are cut by pixman's rasteriser, whose coverage is kept to the band's rows alone.)
    if (c.polygon || cover.x0 >= cover.x1 || cover.y0 >= cover.y1) {
      runCommand(c, target_->data(), W, rowBegin, rowEnd, view, all, hides);
      continue;
    }
    // Only the parts of the box a later opaque copy leaves showing: above it, below it, beside it.
    runCommand(c, target_->data(), W, rowBegin, rowEnd, view, Box{0, rowBegin, W, cover.y0}, hides);
    runCommand(c, target_->data(), W, rowBegin, rowEnd, view, Box{0, cover.y1, W, rowEnd}, hides);
    runCommand(c, target_->data(), W, rowBegin, rowEnd, view, Box{0, cover.y0, cover.x0, cover.y1}, hides);
    runCommand(c, target_->data(), W, rowBegin, rowEnd, view, Box{cover.x1, cover.y0, W, cover.y1}, hides);
  }
  pixman_image_unref(view);
}

void PixmanRenderContext::clear(float r, float g, float b, float a) {
  if (!target_ || target_->isEmpty() || writeMask_ == 0) return;
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // The colour is multiplied by the clamped alpha, so an alpha above 1 does not brighten it. Red 1
  // at alpha 0.5 gives 128 in both channels, that is 0x80800000.
  const float ca = std::clamp(a, 0.0f, 1.0f);
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Clear;
  cmd.color = (byte(a) << 24) | (byte(r * ca) << 16) | (byte(g * ca) << 8) | byte(b * ca);
  cmd.x1 = target_->getPixelsWide();
  cmd.y1 = target_->getPixelsHigh();
  submit(std::move(cmd));
}

// Checks the draw, maps the source rectangle to target pixels and picks the cheapest sampling that
// is still exact enough. All geometry is worked out in doubles and narrowed only after the range
// checks, so a draw that cannot be expressed is skipped whole.
void PixmanRenderContext::drawTexture(const Texture2D& texture, const Rect& source, const Size& quadSize,
                                      const AffineTransform& quadToTarget, Color4B modulate, BlendFunc blend,
                                      bool flipX, bool flipY) {
  CompositeOp op;
  if (!compositeOpFor(blend, &op)) {
    // insert succeeds only the first time, so a pair is logged once per context. fillRect shares
    // the set, so a pair reported by either is not reported again by the other.
    if (refusedReported_.insert({blend.src, blend.dst}).second)
      log("blend pair (%s, %s) is not supported; the draw of \"%s\" is skipped", blendFactorName(blend.src),
          blendFactorName(blend.dst), texture.getName().c_str());
    return;
  }
  if (!target_ || target_->isEmpty() || texture.isEmpty() || modulate.a == 0 || writeMask_ == 0) return;
  if (&texture == target_) {
    log("a render texture cannot draw its own picture into itself; draw skipped");
    return;
  }
  const double sx = source.origin.x, sy = source.origin.y, sw = source.size.width, sh = source.size.height;
  const double qw = quadSize.width, qh = quadSize.height;
  // Written as a negation so that a NaN size is refused as well.
  if (!(sw > 0 && sh > 0 && qw > 0 && qh > 0)) return;
  const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
  // The view is the source rounded outward to whole pixels and cut to the texture: 3.5 to 10.2
  // becomes 3 to 11. The lost fraction of 0.5 goes into the offset of quadToView.
  const int vx0 = static_cast<int>(std::clamp(std::floor(sx), 0.0, static_cast<double>(tw)));
  const int vy0 = static_cast<int>(std::clamp(std::floor(sy), 0.0, static_cast<double>(th)));
  const int vx1 = static_cast<int>(std::clamp(std::ceil(sx + sw), 0.0, static_cast<double>(tw)));
  const int vy1 = static_cast<int>(std::clamp(std::ceil(sy + sh), 0.0, static_cast<double>(th)));
  if (vx0 >= vx1 || vy0 >= vy1) return;

  // Quad content (y up) onto the view's pixels (y down), flips included.
  const double kx = sw / qw, ky = sh / qh;
  // Without flipY the vertical step is negative, since the quad's bottom is the view's last row:
  // for a quad 10 high showing 20 rows, y 0 maps to 20 and y 10 to 0.
  const AffineTransform quadToView{flipX ? -kx : kx, 0, 0, flipY ? ky : -ky, (sx - vx0) + (flipX ? sw : 0),
                                   (sy - vy0) + (flipY ? 0 : sh)};
  const int W = target_->getPixelsWide(), H = target_->getPixelsHigh();
  const AffineTransform quadToRows = rowsFromTarget(H) * quadToTarget;
  const double det = quadToRows.a * quadToRows.d - quadToRows.b * quadToRows.c;
  // A quad squashed to a line has no inverse and covers nothing.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;

  double corners[8], minX, minY, maxX, maxY;
  cornersOf(quadToRows, qw, qh, corners);
  extentsOf(corners, &minX, &minY, &maxX, &maxY);
  const bool upright = isUpright(quadToRows);
  Box box;
  if (!boxFrom(minX, minY, maxX, maxY, upright, W, H, &box)) return;

  // Goes from a pixel of the box to a pixel of the view: add the box's corner, undo the placement,
  // then apply the content map. Starting at the box and not at the target's corner keeps the
  // offsets small enough for 16.16.
  const AffineTransform rel =
      quadToView * quadToRows.inverted() * AffineTransform::translation(box.x0, box.y0);
  if (std::fabs(rel.a) > kMaxCoefficient || std::fabs(rel.b) > kMaxCoefficient ||
      std::fabs(rel.c) > kMaxCoefficient || std::fabs(rel.d) > kMaxCoefficient)
    return;  // a sub-pixel speck of a picture
  const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  // An affine map reaches its extremes at the corners, so these four points bound every sample
  // inside the box.
  const double reach[4][2] = {{0, 0}, {bw, 0}, {0, bh}, {bw, bh}};
  for (const auto& p : reach) {
    double ox, oy;
    rel.apply(p[0], p[1], ox, oy);
    if (!(std::fabs(ox) < kMaxFixed && std::fabs(oy) < kMaxFixed)) return;
  }

  const bool selfWeighted = op == CompositeOp::OverSrcAlpha || op == CompositeOp::AddSrcAlpha;
  const bool tint = modulate.r != 255 || modulate.g != 255 || modulate.b != 255;
  // A tinted copy is the exact fragment unless SRC_ALPHA would weight a partial opacity twice; keep
  // it for pictures of moderate size (large ones are tinted per draw).
  const Texture2D* picture = &texture;
  if (tint && !(selfWeighted && modulate.a != 255) &&
      static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) <= kMaxTintedCopy) {
    picture = tintedCopy(texture, modulate.r, modulate.g, modulate.b);
    // The copy already holds the tint, so it must not be applied again. The opacity in modulate.a
    // is still to come.
    modulate.r = modulate.g = modulate.b = 255;
  }

  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Texture;
  cmd.op = op;
  cmd.x0 = box.x0;
  cmd.y0 = box.y0;
  cmd.x1 = box.x1;
  cmd.y1 = box.y1;
  cmd.texture = const_cast<Texture2D*>(picture);
  cmd.viewX = vx0;
  cmd.viewY = vy0;
  cmd.viewW = vx1 - vx0;
  cmd.viewH = vy1 - vy0;
  // Stored in the order that setTransform reads.
  cmd.inv[0] = rel.a;
  cmd.inv[1] = rel.b;
  cmd.inv[2] = rel.c;
  cmd.inv[3] = rel.d;
  cmd.inv[4] = rel.tx;
  cmd.inv[5] = rel.ty;
  // Steps of 0 or 1 either way and whole offsets put each target pixel's centre on a pixel centre
  // of the view, so filtering would change nothing.
  const bool pixelExact = isUnitEntry(rel.a) && isUnitEntry(rel.b) && isUnitEntry(rel.c) && isUnitEntry(rel.d) &&
                          isInteger(rel.tx) && isInteger(rel.ty);
  if (pixelExact && near(rel.a, 1) && near(rel.d, 1)) {
    cmd.sampling = DrawCommand::Sampling::Copy;
    cmd.copyDx = static_cast<int>(std::lround(rel.tx));
    cmd.copyDy = static_cast<int>(std::lround(rel.ty));
  } else if (pixelExact) {
    // Flips and quarter turns. For a picture 8 wide and flipped, the step is -1 and the offset 8,
    // so the centre 0.5 reads 7.5, the last column.
    cmd.sampling = DrawCommand::Sampling::Nearest;
    cmd.inv[4] = std::round(rel.tx);
    cmd.inv[5] = std::round(rel.ty);
  } else if (upright) {
    cmd.sampling = DrawCommand::Sampling::BilinearPad;
  } else if (std::hypot(rel.a, rel.b) < kSoftEdgeLimit || std::hypot(rel.c, rel.d) < kSoftEdgeLimit) {
    // Turned and enlarged: transparent-edge sampling would blur the edge over half a texel, so
    // clamp the edges and cut to the quad's coverage instead.
    cmd.sampling = DrawCommand::Sampling::BilinearPad;
    // The lengths compared above are view pixels per target pixel: a picture enlarged four times
    // steps 0.25, below the limit of a third.
    cmd.polygon = true;
    // The cut leaves nothing outside the quad, so one pixel of slack is enough for slabSpan's
    // trimming.
    cmd.margin = 1;
    std::copy(corners, corners + 8, cmd.corners);
  } else {
    // Half a view pixel is 0.5 divided by the step in target pixels, so the margin is 1.5 at
    // natural size and 2 for a picture enlarged twice. The smaller step is used because it gives
    // the wider fade.
    cmd.sampling = DrawCommand::Sampling::BilinearNone;
    // Transparent-edge sampling fades out half a texel beyond the quad's edge.
    cmd.margin = 1 + 0.5 / std::min(std::hypot(rel.a, rel.b), std::hypot(rel.c, rel.d));
    std::copy(corners, corners + 8, cmd.corners);
  }
  cmd.modR = modulate.r;
  cmd.modG = modulate.g;
  cmd.modB = modulate.b;
  cmd.modA = modulate.a;
  // A partial opacity counts as a tint for the ops that weight by alpha: it has to be part of the
  // fragment, because the fragment's alpha is the weight.
  cmd.tinted = modulate.r != 255 || modulate.g != 255 || modulate.b != 255 || (selfWeighted && modulate.a != 255);
  // Promises that every pixel of the box is replaced, on which submit relies to drop earlier work
  // and runOp to use a plain copy. Soft or cut edges let the background through, so both rule it
  // out.
  cmd.opaqueCopy = op == CompositeOp::Over && picture->isOpaque() && modulate == Color4B{255, 255, 255, 255} &&
                   cmd.sampling != DrawCommand::Sampling::BilinearNone && !cmd.polygon;
  submit(std::move(cmd));
}

void PixmanRenderContext::fillRect(const Size& size, const AffineTransform& nodeToTarget, Color4B color,
                                   BlendFunc blend) {
  CompositeOp op;
  if (!compositeOpFor(blend, &op)) {
    if (refusedReported_.insert({blend.src, blend.dst}).second)
      log("blend pair (%s, %s) is not supported; the colour fill is skipped", blendFactorName(blend.src),
          blendFactorName(blend.dst));
    return;
  }
  if (!target_ || target_->isEmpty() || color.a == 0 || writeMask_ == 0) return;
  if (!(size.width > 0 && size.height > 0)) return;
  const int W = target_->getPixelsWide(), H = target_->getPixelsHigh();
  const AffineTransform toRows = rowsFromTarget(H) * nodeToTarget;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Fill;
  cmd.op = op;
  // The corners are in target rows, the space that makeCoverage and slabSpan work in.
  cornersOf(toRows, size.width, size.height, cmd.corners);
  double minX, minY, maxX, maxY;
  extentsOf(cmd.corners, &minX, &minY, &maxX, &maxY);
  const bool upright = isUpright(toRows);
  Box box;
  // Upright fills take the pixels whose centres they contain, so neighbours meet without a seam;
  // turned ones take every pixel touched and leave the edges to the coverage.
  if (!boxFrom(minX, minY, maxX, maxY, upright, W, H, &box)) return;
  cmd.x0 = box.x0;
  cmd.y0 = box.y0;
  cmd.x1 = box.x1;
  cmd.y1 = box.y1;
  cmd.polygon = !upright;
  if (cmd.polygon) cmd.margin = 1;
  // A colour layer's fragment is its straight colour (GL draws it without premultiplying), so with
  // (ONE, ...) it is used as it stands and SRC_ALPHA weights it once: (rgb * a, a * a).
  const uint32_t a = color.a;
  cmd.color = (a << 24) | (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
  // Red 255 at alpha 128 has the plain colour 0x80ff0000 and the weighted one 0x40800000: alpha
  // 128 times 128 gives 64, and red 255 times 128 gives 128.
  cmd.weightedColor = (mul255(a, a) << 24) | (premultiplied(color.r, color.g, color.b, a) & 0x00ffffffu);
  submit(std::move(cmd));
}

}  // namespace engine
