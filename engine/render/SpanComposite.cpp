// Highway compiles this file once per SIMD target (foreach_target) and picks the best one for the
// machine at run time; everything outside HWY_NAMESPACE is compiled once (HWY_ONCE).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/render/SpanComposite.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/render/SpanComposite.h"

#ifndef ENGINE_RENDER_SPAN_SCALAR
#define ENGINE_RENDER_SPAN_SCALAR
#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::span {

// pixman's MUL_UN8: a * b / 255, rounded.
inline uint32_t mulUn8(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t texelAt(const RowJob& r, bool pad, int x, int y) {
  if (pad) {
    x = std::clamp(x, 0, r.width - 1);
    y = std::clamp(y, 0, r.height - 1);
  } else if (x < 0 || y < 0 || x >= r.width || y >= r.height) {
    return 0;
  }
  return r.src[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.stride) + static_cast<std::size_t>(x)];
}

// pixman's bilinear sample around (x1, y1), the sample point already moved half a texel up and left
// (16.16): 7-bit weights, exact sums, one truncation.
inline uint32_t bilinearAt(const RowJob& r, bool pad, int32_t x1, int32_t y1) {
  const int xi = x1 >> 16, yi = y1 >> 16;
  if (!pad && (xi < -1 || yi < -1 || xi >= r.width || yi >= r.height)) return 0;
  const uint32_t dx = static_cast<uint32_t>(x1 >> 9) & 127u, dy = static_cast<uint32_t>(y1 >> 9) & 127u;
  const uint32_t tl = texelAt(r, pad, xi, yi), tr = texelAt(r, pad, xi + 1, yi);
  const uint32_t bl = texelAt(r, pad, xi, yi + 1), br = texelAt(r, pad, xi + 1, yi + 1);
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t left = ((tl >> s) & 255u) * (128 - dy) + ((bl >> s) & 255u) * dy;
    const uint32_t right = ((tr >> s) & 255u) * (128 - dy) + ((br >> s) & 255u) * dy;
    out |= ((left * (128 - dx) + right * dx) >> 14) << s;
  }
  return out;
}

// The fragment `f` (premultiplied) times the modulate colour, blended onto `d`.
inline uint32_t blendPixel(const RowJob& r, uint32_t f, uint32_t d) {
  uint32_t fc[4], dc[4];
  for (int c = 0; c < 4; ++c) {
    fc[c] = (f >> (8 * c)) & 255u;
    dc[c] = (d >> (8 * c)) & 255u;
    if (r.modulate) fc[c] = mulUn8(fc[c], r.mod[c]);
  }
  const uint32_t fa = fc[3];
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    uint32_t v = 0;
    switch (r.op) {
      case kSrc: v = fc[c]; break;
      case kOver: v = fc[c] + mulUn8(dc[c], 255 - fa); break;
      case kOverSrcAlpha: v = mulUn8(dc[c], 255 - fa) + mulUn8(fc[c], fa); break;
      case kCutOut: v = mulUn8(dc[c], 255 - fa); break;
      case kAdd: v = dc[c] + fc[c]; break;
      case kAddSrcAlpha: v = dc[c] + mulUn8(fc[c], fa); break;
      default: break;
    }
    out |= std::min(v, 255u) << (8 * c);
  }
  return out;
}

inline void scalarBilinear(const RowJob& r, bool pad, uint32_t* dst, int n, int32_t x, int32_t y) {
  for (int i = 0; i < n; ++i, x += r.ux, y += r.uy) dst[i] = blendPixel(r, bilinearAt(r, pad, x, y), dst[i]);
}

inline void scalarCopy(const RowJob& r, uint32_t* dst, const uint32_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = blendPixel(r, src[i], dst[i]);
}

// Upright rows: the two source rows interpolated vertically once per column (four 16-bit channels a
// column), then each destination pixel interpolates two neighbouring columns horizontally.
inline void scalarUprightBuild(const uint32_t* top, const uint32_t* bottom, int cols, uint32_t wTop, uint32_t wBottom,
                               uint16_t* buf) {
  for (int c = 0; c < cols; ++c)
    for (int k = 0; k < 4; ++k)
      buf[4 * c + k] =
          static_cast<uint16_t>(((top[c] >> (8 * k)) & 255u) * wTop + ((bottom[c] >> (8 * k)) & 255u) * wBottom);
}


// Columns of the buffer (first column cMin, `cols` of them) outside the picture: a copy of the edge
// column (PAD) or nothing (NONE).
inline void fillEdgeColumns(uint16_t* buf, int cMin, int cols, int width, bool pad) {
  // Only column -1 and column `width` can lie outside.
  for (const int c : {cMin, cMin + cols - 1}) {
    if (c >= 0 && c < width) continue;
    uint16_t* e = buf + 4 * (c - cMin);
    if (pad) {
      const uint16_t* from = buf + 4 * (std::clamp(c, 0, width - 1) - cMin);
      std::copy(from, from + 4, e);
    } else {
      std::fill(e, e + 4, uint16_t{0});
    }
  }
}

inline void scalarUprightSpan(const RowJob& r, const uint16_t* buf, const int32_t* off, const uint32_t* wts,
                              uint32_t* dst, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t* e = buf + off[i] / 2;
    const uint32_t wl = wts[i] & 0xffffu, wr = wts[i] >> 16;
    uint32_t f = 0;
    for (int k = 0; k < 4; ++k) f |= ((e[k] * wl + e[4 + k] * wr) >> 14) << (8 * k);
    dst[i] = blendPixel(r, f, dst[i]);
  }
}

// The horizontal weights (left, right) of the first and the second pixel of a pair in a row enlarged
// twice, and the truncation after them: the pixman weights and >> 14 in general; on quarter texels
// (first weight 32) with the vertical sums divided by 32 too, (3, 1), (1, 3) and >> 4, which give the
// same pixel in 16 bits.
struct TwiceWeights {
  uint32_t firstLeft, firstRight, secondLeft, secondRight, shift;
};
inline TwiceWeights twiceWeights(int weight, bool quarter) {
  if (quarter) return {3, 1, 1, 3, 4};
  const auto w = static_cast<uint32_t>(weight);
  return {128 - w, w, 64 - w, 64 + w, 14};
}

// The vertical weights of one destination row (wy on the bottom source row), and whether the row runs
// on quarter texels: a picture enlarged twice whose weights are all 32 or 96, both ways. There they
// are divided by 32, so that the sums stay small enough for the horizontal step to run in 16 bits.
struct RowWeights {
  uint32_t top, bottom;
  bool quarter;
};
inline RowWeights rowWeights(const UprightTables& t, uint32_t wy) {
  if (t.twice && t.twiceWeight == 32 && (wy & 63u) == 32) return {(128 - wy) / 32, wy / 32, true};
  return {128 - wy, wy, false};
}
// The buffer at the left column of pixel i of a row enlarged twice.
inline const uint16_t* twiceColumns(const UprightTables& t, int i) {
  return t.buf + 4 * (t.twiceCol + (i + t.twiceLate) / 2);
}

// n pixels of a row enlarged twice (UprightTables::twice), `buf` at the left column of pixel 0, the
// first of its pair when late is 0, the second when it is 1.
inline void scalarTwiceSpan(const RowJob& r, const uint16_t* buf, int late, const TwiceWeights& tw, uint32_t* dst,
                            int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t* e = buf + 4 * ((i + late) / 2);
    const bool first = ((i + late) & 1) == 0;
    const uint32_t wl = first ? tw.firstLeft : tw.secondLeft, wr = first ? tw.firstRight : tw.secondRight;
    uint32_t f = 0;
    for (int k = 0; k < 4; ++k) f |= ((e[k] * wl + e[4 + k] * wr) >> tw.shift) << (8 * k);
    dst[i] = blendPixel(r, f, dst[i]);
  }
}

}  // namespace engine::span
#endif  // ENGINE_RENDER_SPAN_SCALAR

HWY_BEFORE_NAMESPACE();
namespace engine {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

const char* TargetNameOf() { return hwy::TargetName(HWY_TARGET); }
int LanesOf() { return static_cast<int>(hn::Lanes(hn::ScalableTag<uint32_t>())); }

#if HWY_TARGET == HWY_SCALAR

void AffineRow(const span::RowJob& r, bool /*edge*/, uint32_t* dst, int n, int32_t x, int32_t y) {
  span::scalarBilinear(r, r.pad, dst, n, x, y);
}
void UprightRow(const span::RowJob& r, const span::UprightTables& t, const span::UprightPart& p, const uint32_t* top,
                const uint32_t* bottom, uint32_t wy, uint32_t* dst) {
  const span::RowWeights w = span::rowWeights(t, wy);
  span::scalarUprightBuild(top + p.col0, bottom + p.col0, p.col1 - p.col0, w.top, w.bottom,
                           t.buf + 4 * (p.col0 - t.cMin));
  span::fillEdgeColumns(t.buf, t.cMin, t.cols, r.width, t.pad);
  if (t.twice) {
    span::scalarTwiceSpan(r, span::twiceColumns(t, p.px0), (p.px0 + t.twiceLate) & 1,
                          span::twiceWeights(t.twiceWeight, w.quarter), dst + p.px0, p.px1 - p.px0);
    return;
  }
  span::scalarUprightSpan(r, t.buf, t.off + p.px0, t.wts + p.px0, dst + p.px0, p.px1 - p.px0);
}
void CopyRow(const span::RowJob& r, uint32_t* dst, const uint32_t* src, int n) { span::scalarCopy(r, dst, src, n); }

#else

using D32 = hn::ScalableTag<uint32_t>;
using D8 = hn::Repartition<uint8_t, D32>;
using D16 = hn::Repartition<uint16_t, D32>;
using V8 = hn::Vec<D8>;
using V16 = hn::Vec<D16>;

// Layouts. A step draws N pixels (N = lanes of 32 bits; B = N / 4 blocks of 128 bits). The
// interpolation works on four vectors of paired 16-bit channels, q = 0..3, whose block b holds pixel
// 4b + q: eight lanes, (left, right) texel pairs of its four channels. Its results come out as 32-bit
// channels in the same places, and two of them merge, without any shuffle, into the "quad" layout
// that blending uses: vector 01 holds pixels 4b and 4b + 1 in block b, channel by channel
// (p0.c0 p1.c0 p0.c1 p1.c1 ...), vector 23 pixels 4b + 2 and 4b + 3. Every byte shuffle below stays
// within its 128-bit block.
constexpr uint8_t kZ = 0x80;  // a zero byte (TableLookupBytesOr0)
// Two texels side by side (8 bytes) -> their channels paired: b b g g r r a a.
alignas(16) constexpr uint8_t kPairChannels[16] = {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15};
// Four pixels (16 bytes) -> 16-bit channels of pixels 0 and 1, and of pixels 2 and 3, in quad layout.
alignas(16) constexpr uint8_t kQuad01[16] = {0, kZ, 4, kZ, 1, kZ, 5, kZ, 2, kZ, 6, kZ, 3, kZ, 7, kZ};
alignas(16) constexpr uint8_t kQuad23[16] = {8, kZ, 12, kZ, 9, kZ, 13, kZ, 10, kZ, 14, kZ, 11, kZ, 15, kZ};
// Quad layout -> each pixel's alpha in its four lanes.
alignas(16) constexpr uint8_t kQuadAlpha[16] = {12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15};
// Bytes of (vector 01 | vector 23 << 8) -> four pixels in memory order.
alignas(16) constexpr uint8_t kQuadOut[16] = {0, 4, 8, 12, 2, 6, 10, 14, 1, 5, 9, 13, 3, 7, 11, 15};

// The pixel of a step that position k of the interpolation vectors holds (k = q * B + b).
HWY_INLINE int PixelAt(int k, int blocks) { return 4 * (k % blocks) + k / blocks; }

// Texels at the given indices, loaded one by one (faster than the gather instructions of today's
// x86 cores for a handful of lanes).
HWY_INLINE hn::Vec<D32> GatherTexels(const uint32_t* base, hn::Vec<hn::RebindToSigned<D32>> index) {
  const D32 d32;
  const hn::RebindToSigned<D32> di32;
  alignas(64) int32_t idx[HWY_MAX_BYTES / 4];
  alignas(64) uint32_t v[HWY_MAX_BYTES / 4];
  hn::Store(index, di32, idx);
  for (size_t k = 0; k < hn::Lanes(d32); ++k) v[k] = base[idx[k]];
  return hn::Load(d32, v);
}

// Texel pairs (a texel and its right-hand neighbour, 8 bytes) for interpolation positions
// first .. first + N/2 - 1, from the texel indices of the step's pixels.
template <class D64>
HWY_INLINE hn::Vec<D64> LoadPairs(D64 d64, const uint32_t* base, const int32_t* idx, int first, int blocks) {
  auto at = [&](int k) { return base + idx[PixelAt(first + k, blocks)]; };
  constexpr std::size_t kLanes = hn::MaxLanes(D64());
  if constexpr (kLanes == 2 || kLanes == 4) {
    const hn::Full64<uint64_t> d1;
    const hn::Full128<uint64_t> d2;
    auto one = [&](int k) {
      uint64_t v;
      std::memcpy(&v, at(k), 8);
      return hn::Set(d1, v);
    };
    const auto lo = hn::Combine(d2, one(1), one(0));
    if constexpr (kLanes == 2) {
      return lo;
    } else {
      return hn::Combine(d64, hn::Combine(d2, one(3), one(2)), lo);
    }
  } else {
    alignas(64) uint64_t v[HWY_MAX_BYTES / 8];
    for (std::size_t k = 0; k < hn::Lanes(d64); ++k) std::memcpy(&v[k], at(static_cast<int>(k)), 8);
    return hn::Load(d64, v);
  }
}

// True when all four vectors are zero: the texels a step interpolates are all transparent black, so
// the fragment is zero and no blend but SRC changes the destination.
template <class V>
HWY_INLINE bool AllZero(const V v[4]) {
  const hn::DFromV<V> d;
  const V any = hn::Or(hn::Or(v[0], v[1]), hn::Or(v[2], v[3]));
  return hn::AllTrue(d, hn::Eq(any, hn::Zero(d)));
}

HWY_INLINE V16 MulUn8(V16 a, V16 b) {
  const D16 d16;
  return hn::MulHigh(hn::Add(hn::Mul(a, b), hn::Set(d16, 128)), hn::Set(d16, 257));
}

struct Shared {
  V8 quad01, quad23, alpha, out;
  V16 mod;
};

HWY_INLINE Shared MakeShared(const span::RowJob& r) {
  const D8 d8;
  const D16 d16;
  alignas(16) const uint16_t mod[8] = {r.mod[0], r.mod[0], r.mod[1], r.mod[1], r.mod[2], r.mod[2], r.mod[3], r.mod[3]};
  return Shared{hn::LoadDup128(d8, kQuad01), hn::LoadDup128(d8, kQuad23), hn::LoadDup128(d8, kQuadAlpha),
                hn::LoadDup128(d8, kQuadOut), hn::LoadDup128(d16, mod)};
}

// Four pixels a block in memory order -> the two quad-layout vectors.
HWY_INLINE void ToQuads(const Shared& sh, hn::Vec<D8> px, V16* q01, V16* q23) {
  const D16 d16;
  *q01 = hn::BitCast(d16, hn::TableLookupBytesOr0(px, sh.quad01));
  *q23 = hn::BitCast(d16, hn::TableLookupBytesOr0(px, sh.quad23));
}

// Modulates the fragments (quad layout), blends them onto the N destination pixels at `dst` and
// stores the result.
template <int kOp, bool kMod>
HWY_INLINE void BlendStore(const Shared& sh, V16 fa, V16 fb, uint8_t* HWY_RESTRICT dst) {
  const D8 d8;
  const D16 d16;
  if (kMod) {
    fa = MulUn8(fa, sh.mod);
    fb = MulUn8(fb, sh.mod);
  }
  V16 outA, outB;
  if constexpr (kOp == span::kSrc) {
    outA = fa;
    outB = fb;
  } else {
    const V16 aa = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, fa), sh.alpha));
    const V16 ab = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, fb), sh.alpha));
    const V16 k255 = hn::Set(d16, 255);
    if constexpr (kOp == span::kOver || kOp == span::kOverSrcAlpha) {
      // Opaque fragments replace the destination (d * 0 + f, or + f * 255 / 255): no need to read it.
      if (hn::AllTrue(d16, hn::Eq(hn::Min(aa, ab), k255))) {
        const V16 bytes = hn::Or(fa, hn::ShiftLeft<8>(fb));
        hn::StoreU(hn::TableLookupBytes(hn::BitCast(d8, bytes), sh.out), d8, dst);
        return;
      }
    }
    V16 da, db;
    ToQuads(sh, hn::LoadU(d8, dst), &da, &db);
    if constexpr (kOp == span::kOver) {
      outA = hn::Add(fa, MulUn8(da, hn::Sub(k255, aa)));
      outB = hn::Add(fb, MulUn8(db, hn::Sub(k255, ab)));
    } else if constexpr (kOp == span::kOverSrcAlpha) {
      outA = hn::Add(MulUn8(da, hn::Sub(k255, aa)), MulUn8(fa, aa));
      outB = hn::Add(MulUn8(db, hn::Sub(k255, ab)), MulUn8(fb, ab));
    } else if constexpr (kOp == span::kCutOut) {
      outA = MulUn8(da, hn::Sub(k255, aa));
      outB = MulUn8(db, hn::Sub(k255, ab));
    } else if constexpr (kOp == span::kAdd) {
      outA = hn::Add(da, fa);
      outB = hn::Add(db, fb);
    } else {
      outA = hn::Add(da, MulUn8(fa, aa));
      outB = hn::Add(db, MulUn8(fb, ab));
    }
    // Sums above 255 stop there, as pixman's saturating adds do.
    outA = hn::Min(outA, k255);
    outB = hn::Min(outB, k255);
  }
  const V16 bytes = hn::Or(outA, hn::ShiftLeft<8>(outB));
  hn::StoreU(hn::TableLookupBytes(hn::BitCast(d8, bytes), sh.out), d8, dst);
}

using DI32 = hn::RebindToSigned<D32>;
using VI32 = hn::Vec<DI32>;

// Horizontal step of the interpolation: each lane pair (left, right) of `v` times the pair of weights,
// summed in 32 bits, truncated to 8 bits.
HWY_INLINE VI32 Horizontal(V16 v, V16 pairWeights) {
  const DI32 di32;
  const hn::Repartition<int16_t, D32> di16;
  auto sum1 = hn::Zero(di32);
  const auto sum0 =
      hn::ReorderWidenMulAccumulate(di32, hn::BitCast(di16, v), hn::BitCast(di16, pairWeights), hn::Zero(di32), sum1);
  return hn::ShiftRight<14>(hn::RearrangeToOddPlusEven(sum0, sum1));
}

// The four interpolation results (32-bit channels, at most 255) as the two quad-layout vectors.
HWY_INLINE void Narrow(const VI32 res[4], V16* fa, V16* fb) {
  const D16 d16;
  *fa = hn::BitCast(d16, hn::Or(res[0], hn::ShiftLeft<16>(res[1])));
  *fb = hn::BitCast(d16, hn::Or(res[2], hn::ShiftLeft<16>(res[3])));
}

// Interpolation vector q of a turned picture's step: the texel pairs `top` and `bottom`, block b
// holding pixel 4b + q, whose weights (128 - wx, wx) and (wy, wy) are lane q of the block in
// pairX and pairY (pixels in lane order).
template <int q>
HWY_INLINE VI32 InterpolatePixels(V16 top, V16 bottom, hn::Vec<D32> pairX, hn::Vec<D32> pairY) {
  const D16 d16;
  const V16 wy = hn::BitCast(d16, hn::Broadcast<q>(pairY));
  // Vertical: at most 255 * 128, exact in 16 bits.
  const V16 vertical = hn::Add(hn::Mul(top, hn::Sub(hn::Set(d16, 128), wy)), hn::Mul(bottom, wy));
  return Horizontal(vertical, hn::BitCast(d16, hn::Broadcast<q>(pairX)));
}

// n pixels of a row through an affine transform; (x, y) is the first one's sample point moved half a
// texel up and left (16.16). Without kEdge, all four texels of every pixel lie inside the picture.
template <int kOp, bool kMod, bool kEdge>
HWY_NOINLINE void AffineSpan(const span::RowJob& r, uint32_t* HWY_RESTRICT dst, int n, int32_t x, int32_t y) {
  const D32 d32;
  const DI32 di32;
  const D8 d8;
  const hn::Half<D8> dh8;
  const D16 d16;
  const hn::Repartition<uint64_t, D32> d64;
  const int N = static_cast<int>(hn::Lanes(d32));
  const Shared sh = MakeShared(r);
  const V8 pairIdx = hn::LoadDup128(d8, kPairChannels);
  const VI32 k127 = hn::Set(di32, 127), k128x = hn::Set(di32, 128);

  VI32 x32 = hn::Add(hn::Set(di32, x), hn::Mul(hn::Iota(di32, 0), hn::Set(di32, r.ux)));
  VI32 y32 = hn::Add(hn::Set(di32, y), hn::Mul(hn::Iota(di32, 0), hn::Set(di32, r.uy)));
  const VI32 xStep = hn::Set(di32, static_cast<int32_t>(N * r.ux));
  const VI32 yStep = hn::Set(di32, static_cast<int32_t>(N * r.uy));
  const VI32 stride = hn::Set(di32, r.stride);
  const VI32 kOne = hn::Set(di32, 1), xMax = hn::Set(di32, r.width - 1), yMax = hn::Set(di32, r.height - 1);
  const int blocks = N / 4;
  alignas(64) int32_t order[HWY_MAX_BYTES / 4];
  for (int k = 0; k < N; ++k) order[k] = PixelAt(k, blocks);
  const auto positions = hn::SetTableIndices(di32, order);

  alignas(64) uint32_t tmp[HWY_MAX_BYTES / 4];
  for (int i = 0; i < n; i += N, x32 = hn::Add(x32, xStep), y32 = hn::Add(y32, yStep)) {
    const int valid = std::min(N, n - i);
    V8 t0, t1, b0, b1;
    if constexpr (kEdge) {
      // Near the picture's edge: four texels fetched one by one at clamped positions; with NONE
      // edges those outside count as transparent.
      // In the order of the interpolation vectors' positions.
      const VI32 xa = hn::ShiftRight<16>(hn::TableLookupLanes(x32, positions));
      const VI32 ya = hn::ShiftRight<16>(hn::TableLookupLanes(y32, positions));
      const VI32 xb = hn::Add(xa, kOne), yb = hn::Add(ya, kOne);
      auto clampX = [&](VI32 v) { return hn::Min(hn::Max(v, hn::Zero(di32)), xMax); };
      auto clampY = [&](VI32 v) { return hn::Min(hn::Max(v, hn::Zero(di32)), yMax); };
      const VI32 rowA = hn::Mul(clampY(ya), stride), rowB = hn::Mul(clampY(yb), stride);
      const VI32 colA = clampX(xa), colB = clampX(xb);
      auto tl = GatherTexels(r.src, hn::Add(rowA, colA));
      auto tr = GatherTexels(r.src, hn::Add(rowA, colB));
      auto bl = GatherTexels(r.src, hn::Add(rowB, colA));
      auto br = GatherTexels(r.src, hn::Add(rowB, colB));
      if (!r.pad) {
        const auto inXa = hn::Eq(xa, colA), inXb = hn::Eq(xb, colB);
        const auto inYa = hn::Eq(ya, clampY(ya)), inYb = hn::Eq(yb, clampY(yb));
        tl = hn::IfThenElseZero(hn::RebindMask(d32, hn::And(inXa, inYa)), tl);
        tr = hn::IfThenElseZero(hn::RebindMask(d32, hn::And(inXb, inYa)), tr);
        bl = hn::IfThenElseZero(hn::RebindMask(d32, hn::And(inXa, inYb)), bl);
        br = hn::IfThenElseZero(hn::RebindMask(d32, hn::And(inXb, inYb)), br);
      }
      const hn::Half<D32> dh32;
      auto pairs = [&](hn::Vec<hn::Half<D32>> left, hn::Vec<hn::Half<D32>> right) {
        return hn::TableLookupBytes(
            hn::BitCast(d8, hn::Or(hn::PromoteTo(d64, left), hn::ShiftLeft<32>(hn::PromoteTo(d64, right)))), pairIdx);
      };
      t0 = pairs(hn::LowerHalf(dh32, tl), hn::LowerHalf(dh32, tr));
      t1 = pairs(hn::UpperHalf(dh32, tl), hn::UpperHalf(dh32, tr));
      b0 = pairs(hn::LowerHalf(dh32, bl), hn::LowerHalf(dh32, br));
      b1 = pairs(hn::UpperHalf(dh32, bl), hn::UpperHalf(dh32, br));
    } else {
      VI32 off = hn::Add(hn::Mul(hn::ShiftRight<16>(y32), stride), hn::ShiftRight<16>(x32));
      // Lanes past the end read the first texels, which exist (the picture is at least 2 x 2 here).
      if (valid < N) off = hn::IfThenElseZero(hn::FirstN(di32, static_cast<std::size_t>(valid)), off);
      // Each 64-bit lane: a texel and its right-hand neighbour, loaded one pixel at a time (faster
      // than the gather instructions of today's x86 cores), then their channels paired.
      alignas(64) int32_t idx[HWY_MAX_BYTES / 4];
      hn::Store(off, di32, idx);
      const int half = N / 2;
      const uint32_t* below = r.src + r.stride;
      t0 = hn::TableLookupBytes(hn::BitCast(d8, LoadPairs(d64, r.src, idx, 0, blocks)), pairIdx);
      t1 = hn::TableLookupBytes(hn::BitCast(d8, LoadPairs(d64, r.src, idx, half, blocks)), pairIdx);
      b0 = hn::TableLookupBytes(hn::BitCast(d8, LoadPairs(d64, below, idx, 0, blocks)), pairIdx);
      b1 = hn::TableLookupBytes(hn::BitCast(d8, LoadPairs(d64, below, idx, half, blocks)), pairIdx);
    }
    const V8 fetched[4] = {t0, t1, b0, b1};
    if (kOp != span::kSrc && AllZero(fetched)) continue;  // transparent here: nothing changes
    uint8_t* out = reinterpret_cast<uint8_t*>(dst + i);
    if (valid < N) {
      std::memcpy(tmp, dst + i, static_cast<std::size_t>(valid) * 4);
      out = reinterpret_cast<uint8_t*>(tmp);
    }
    // Per pixel: (128 - wx, wx) and (wy, wy) as two 16-bit halves.
    const VI32 wx = hn::And(hn::ShiftRight<9>(x32), k127);
    const VI32 wy = hn::And(hn::ShiftRight<9>(y32), k127);
    const auto pairX = hn::BitCast(d32, hn::Or(hn::Sub(k128x, wx), hn::ShiftLeft<16>(wx)));
    const auto pairY = hn::BitCast(d32, hn::Or(wy, hn::ShiftLeft<16>(wy)));
    VI32 res[4];
    const V16 t[4] = {hn::PromoteTo(d16, hn::LowerHalf(dh8, t0)), hn::PromoteTo(d16, hn::UpperHalf(dh8, t0)),
                      hn::PromoteTo(d16, hn::LowerHalf(dh8, t1)), hn::PromoteTo(d16, hn::UpperHalf(dh8, t1))};
    const V16 b[4] = {hn::PromoteTo(d16, hn::LowerHalf(dh8, b0)), hn::PromoteTo(d16, hn::UpperHalf(dh8, b0)),
                      hn::PromoteTo(d16, hn::LowerHalf(dh8, b1)), hn::PromoteTo(d16, hn::UpperHalf(dh8, b1))};
    res[0] = InterpolatePixels<0>(t[0], b[0], pairX, pairY);
    res[1] = InterpolatePixels<1>(t[1], b[1], pairX, pairY);
    res[2] = InterpolatePixels<2>(t[2], b[2], pairX, pairY);
    res[3] = InterpolatePixels<3>(t[3], b[3], pairX, pairY);
    V16 fa, fb;
    Narrow(res, &fa, &fb);
    BlendStore<kOp, kMod>(sh, fa, fb, out);
    if (valid < N) std::memcpy(dst + i, tmp, static_cast<std::size_t>(valid) * 4);
  }
}

// The 16-bit channels of two neighbouring columns of the row buffer (16 bytes at each offset), for
// the Q pixels whose byte offsets are off[0 .. Q-1].
HWY_INLINE V16 LoadColumns(const uint8_t* base, const int32_t* off) {
  const D16 d16;
  constexpr std::size_t kLanes = hn::MaxLanes(D16());
  if constexpr (kLanes == 8) {
    return hn::LoadU(d16, reinterpret_cast<const uint16_t*>(base + off[0]));
  } else if constexpr (kLanes == 16) {
    const hn::Half<D16> dh;
    return hn::Combine(d16, hn::LoadU(dh, reinterpret_cast<const uint16_t*>(base + off[1])),
                       hn::LoadU(dh, reinterpret_cast<const uint16_t*>(base + off[0])));
  } else {
    alignas(64) uint16_t lanes[HWY_MAX_BYTES / 2];
    const std::size_t q = hn::Lanes(d16) / 8;
    for (std::size_t k = 0; k < q; ++k) std::memcpy(lanes + 8 * k, base + off[k], 16);
    return hn::Load(d16, lanes);
  }
}

// The two source rows of one destination row of an upright picture, interpolated vertically with
// weight wy into `buf` (four 16-bit channels per column) for the columns [0, cols) of `top`/`bottom`.
void UprightBuild(const uint32_t* top, const uint32_t* bottom, int cols, uint32_t wTop, uint32_t wBottom,
                  uint16_t* buf) {
  const D8 d8;
  const hn::Half<D8> dh8;
  const D16 d16;
  const int N = static_cast<int>(hn::Lanes(D32()));
  const V16 w = hn::Set(d16, static_cast<uint16_t>(wBottom)), iw = hn::Set(d16, static_cast<uint16_t>(wTop));
  int c = 0;
  for (; c + N <= cols; c += N) {
    const V8 t = hn::LoadU(d8, reinterpret_cast<const uint8_t*>(top + c));
    const V8 b = hn::LoadU(d8, reinterpret_cast<const uint8_t*>(bottom + c));
    const V16 lo = hn::Add(hn::Mul(hn::PromoteTo(d16, hn::LowerHalf(dh8, t)), iw),
                           hn::Mul(hn::PromoteTo(d16, hn::LowerHalf(dh8, b)), w));
    const V16 hi = hn::Add(hn::Mul(hn::PromoteTo(d16, hn::UpperHalf(dh8, t)), iw),
                           hn::Mul(hn::PromoteTo(d16, hn::UpperHalf(dh8, b)), w));
    hn::StoreU(lo, d16, buf + 4 * c);
    hn::StoreU(hi, d16, buf + 4 * c + 2 * N);
  }
  span::scalarUprightBuild(top + c, bottom + c, cols - c, wTop, wBottom, buf + 4 * c);
}

// n pixels of an upright row: pixel i interpolates the buffer's columns at byte offset off[i] and the
// next one with the pair of weights wts[i]. The tables hold a multiple of N entries.
template <int kOp, bool kMod>
HWY_NOINLINE void UprightSpan(const span::RowJob& r, const uint16_t* buf, const int32_t* off, const uint32_t* wide,
                              uint32_t* HWY_RESTRICT dst, int n) {
  const D32 d32;
  const D8 d8;
  const D16 d16;
  const int N = static_cast<int>(hn::Lanes(d32));
  const int Q = N / 4;
  const Shared sh = MakeShared(r);
  alignas(16) static constexpr uint8_t kPairColumns[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
  const V8 pairIdx = hn::LoadDup128(d8, kPairColumns);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(buf);
  alignas(64) uint32_t tmp[HWY_MAX_BYTES / 4];
  for (int i = 0; i < n; i += N) {
    V16 v[4];
    HWY_UNROLL(4)
    for (int q = 0; q < 4; ++q)
      v[q] = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, LoadColumns(base, off + i + q * Q)), pairIdx));
    if (kOp != span::kSrc && AllZero(v)) continue;  // transparent here: nothing changes
    const int valid = std::min(N, n - i);
    uint8_t* out = reinterpret_cast<uint8_t*>(dst + i);
    if (valid < N) {
      std::memcpy(tmp, dst + i, static_cast<std::size_t>(valid) * 4);
      out = reinterpret_cast<uint8_t*>(tmp);
    }
    VI32 res[4];
    HWY_UNROLL(4)
    for (int q = 0; q < 4; ++q) {
      // Each pixel's pair of weights, already repeated over its four channels.
      res[q] = Horizontal(v[q], hn::BitCast(d16, hn::LoadU(d32, wide + 4 * (i + q * Q))));
    }
    V16 fa, fb;
    Narrow(res, &fa, &fb);
    BlendStore<kOp, kMod>(sh, fa, fb, out);
    if (valid < N) std::memcpy(dst + i, tmp, static_cast<std::size_t>(valid) * 4);
  }
}

// n pixels of a row enlarged twice, `buf` at the left column of pixel 0, the first of its pair (see
// UprightTables::twice); `weight` is the first pixel's weight on its right column. Pixels 2p and
// 2p + 1 read columns p and p + 1 alone: one 16-byte load gives a pixel pair in the blend's quad
// layout. On quarter texels (kQuarter: the vertical sums divided by 32) the pair is
// (3a + b, a + 3b) / 16 in 16 bits; otherwise the channels are paired and multiplied by the first
// and the second pixel's weights in 32 bits.
template <int kOp, bool kMod, bool kQuarter>
HWY_NOINLINE void TwiceSpan(const span::RowJob& r, const uint16_t* buf, int weight, uint32_t* HWY_RESTRICT dst,
                            int n) {
  const D8 d8;
  const D16 d16;
  const D32 d32;
  const int N = static_cast<int>(hn::Lanes(d32));
  const Shared sh = MakeShared(r);
  // Columns a and b (four 16-bit channels each) -> a0 b0 a1 b1 ... and b0 a0 b1 a1 ...
  alignas(16) static constexpr uint8_t kNear[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
  alignas(16) static constexpr uint8_t kFar[16] = {8, 9, 0, 1, 10, 11, 2, 3, 12, 13, 4, 5, 14, 15, 6, 7};
  const V8 nearIdx = hn::LoadDup128(d8, kNear), farIdx = hn::LoadDup128(d8, kFar);
  const auto w = static_cast<uint32_t>(weight);
  const V16 first = hn::BitCast(d16, hn::Set(d32, (128 - w) | (w << 16)));
  const V16 second = hn::BitCast(d16, hn::Set(d32, (64 - w) | ((64 + w) << 16)));
  auto near = [&](V16 columns) { return hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, columns), nearIdx)); };
  auto quarterPairs = [&](V16 columns) {
    const V16 nearer = near(columns);
    const V16 farther = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, columns), farIdx));
    return hn::ShiftRight<4>(hn::Add(hn::Add(nearer, hn::ShiftLeft<1>(nearer)), farther));
  };
  alignas(64) uint32_t tmp[HWY_MAX_BYTES / 4];
  for (int i = 0; i < n; i += N) {
    // Quad layout: block b of the first vector holds pixels 4b and 4b + 1 (the pair on columns
    // i / 2 + 2b and the next), of the second pixels 4b + 2 and 4b + 3 (one column on): two plain
    // loads of consecutive columns.
    const V16 ca = hn::LoadU(d16, buf + 4 * (i / 2)), cb = hn::LoadU(d16, buf + 4 * (i / 2 + 1));
    if (kOp != span::kSrc && hn::AllTrue(d16, hn::Eq(hn::Or(ca, cb), hn::Zero(d16)))) continue;
    const int valid = std::min(N, n - i);
    uint8_t* out = reinterpret_cast<uint8_t*>(dst + i);
    if (valid < N) {
      std::memcpy(tmp, dst + i, static_cast<std::size_t>(valid) * 4);
      out = reinterpret_cast<uint8_t*>(tmp);
    }
    V16 fa, fb;
    if constexpr (kQuarter) {
      fa = quarterPairs(ca);
      fb = quarterPairs(cb);
    } else {
      const V16 pa = near(ca), pb = near(cb);
      const VI32 res[4] = {Horizontal(pa, first), Horizontal(pa, second), Horizontal(pb, first),
                           Horizontal(pb, second)};
      Narrow(res, &fa, &fb);
    }
    BlendStore<kOp, kMod>(sh, fa, fb, out);
    if (valid < N) std::memcpy(dst + i, tmp, static_cast<std::size_t>(valid) * 4);
  }
}
template <int kOp, bool kMod>
HWY_NOINLINE void TwiceQuarterSpan(const span::RowJob& r, const uint16_t* buf, int weight, uint32_t* dst, int n) {
  TwiceSpan<kOp, kMod, true>(r, buf, weight, dst, n);
}
template <int kOp, bool kMod>
HWY_NOINLINE void TwiceAnySpan(const span::RowJob& r, const uint16_t* buf, int weight, uint32_t* dst, int n) {
  TwiceSpan<kOp, kMod, false>(r, buf, weight, dst, n);
}

template <int kOp, bool kMod>
HWY_NOINLINE void CopySpan(const span::RowJob& r, uint32_t* HWY_RESTRICT dst, const uint32_t* HWY_RESTRICT src, int n) {
  const D8 d8;
  const int N = static_cast<int>(hn::Lanes(D32()));
  const Shared sh = MakeShared(r);
  auto step = [&](uint8_t* HWY_RESTRICT out, const uint8_t* in) {
    const V8 px = hn::LoadU(d8, in);
    // Transparent black changes nothing but under SRC.
    if (kOp != span::kSrc && hn::AllTrue(d8, hn::Eq(px, hn::Zero(d8)))) return;
    V16 fa, fb;
    ToQuads(sh, px, &fa, &fb);
    BlendStore<kOp, kMod>(sh, fa, fb, out);
  };
  int i = 0;
  for (; i + N <= n; i += N) step(reinterpret_cast<uint8_t*>(dst + i), reinterpret_cast<const uint8_t*>(src + i));
  if (i < n) {
    alignas(64) uint32_t tmpDst[HWY_MAX_BYTES / 4] = {};
    alignas(64) uint32_t tmpSrc[HWY_MAX_BYTES / 4] = {};
    const std::size_t bytes = static_cast<std::size_t>(n - i) * 4;
    std::memcpy(tmpDst, dst + i, bytes);
    std::memcpy(tmpSrc, src + i, bytes);
    step(reinterpret_cast<uint8_t*>(tmpDst), reinterpret_cast<const uint8_t*>(tmpSrc));
    std::memcpy(dst + i, tmpDst, bytes);
  }
}

using AffineFn = void (*)(const span::RowJob&, uint32_t*, int, int32_t, int32_t);
using UprightFn = void (*)(const span::RowJob&, const uint16_t*, const int32_t*, const uint32_t*, uint32_t*, int);
using TwiceFn = void (*)(const span::RowJob&, const uint16_t*, int, uint32_t*, int);
using CopyFn = void (*)(const span::RowJob&, uint32_t*, const uint32_t*, int);

#define ENGINE_SPAN_PICK(name, kMod, op)                       \
  switch (op) {                                                \
    case span::kSrc: return &name<span::kSrc, kMod>;           \
    case span::kOver: return &name<span::kOver, kMod>;         \
    case span::kOverSrcAlpha: return &name<span::kOverSrcAlpha, kMod>; \
    case span::kCutOut: return &name<span::kCutOut, kMod>;     \
    case span::kAdd: return &name<span::kAdd, kMod>;           \
    default: return &name<span::kAddSrcAlpha, kMod>;           \
  }

template <int kOp, bool kMod>
HWY_NOINLINE void AffineInner(const span::RowJob& r, uint32_t* dst, int n, int32_t x, int32_t y) {
  AffineSpan<kOp, kMod, false>(r, dst, n, x, y);
}
template <int kOp, bool kMod>
HWY_NOINLINE void AffineEdge(const span::RowJob& r, uint32_t* dst, int n, int32_t x, int32_t y) {
  AffineSpan<kOp, kMod, true>(r, dst, n, x, y);
}
template <bool kMod>
AffineFn PickAffine(int op) {
  ENGINE_SPAN_PICK(AffineInner, kMod, op)
}
template <bool kMod>
AffineFn PickAffineEdge(int op) {
  ENGINE_SPAN_PICK(AffineEdge, kMod, op)
}
template <bool kMod>
UprightFn PickUpright(int op) {
  ENGINE_SPAN_PICK(UprightSpan, kMod, op)
}
template <bool kMod>
TwiceFn PickTwice(int op, bool quarter) {
  if (quarter) {
    ENGINE_SPAN_PICK(TwiceQuarterSpan, kMod, op)
  }
  ENGINE_SPAN_PICK(TwiceAnySpan, kMod, op)
}
template <bool kMod>
CopyFn PickCopy(int op) {
  ENGINE_SPAN_PICK(CopySpan, kMod, op)
}
#undef ENGINE_SPAN_PICK

void AffineRow(const span::RowJob& r, bool edge, uint32_t* dst, int n, int32_t x, int32_t y) {
  if (edge) {
    (r.modulate ? PickAffineEdge<true>(r.op) : PickAffineEdge<false>(r.op))(r, dst, n, x, y);
  } else {
    (r.modulate ? PickAffine<true>(r.op) : PickAffine<false>(r.op))(r, dst, n, x, y);
  }
}

void UprightRow(const span::RowJob& r, const span::UprightTables& t, const span::UprightPart& p, const uint32_t* top,
                const uint32_t* bottom, uint32_t wy, uint32_t* dst) {
  const span::RowWeights w = span::rowWeights(t, wy);
  UprightBuild(top + p.col0, bottom + p.col0, p.col1 - p.col0, w.top, w.bottom, t.buf + 4 * (p.col0 - t.cMin));
  span::fillEdgeColumns(t.buf, t.cMin, t.cols, r.width, t.pad);
  if (t.twice) {
    // The vector loops start on the first pixel of a pair; a pixel before it is drawn alone.
    int i = p.px0;
    if ((i + t.twiceLate) & 1) {
      span::scalarTwiceSpan(r, span::twiceColumns(t, i), 1, span::twiceWeights(t.twiceWeight, w.quarter), dst + i, 1);
      ++i;
    }
    if (i >= p.px1) return;
    (r.modulate ? PickTwice<true>(r.op, w.quarter) : PickTwice<false>(r.op, w.quarter))(
        r, span::twiceColumns(t, i), t.twiceWeight, dst + i, p.px1 - i);
    return;
  }
  (r.modulate ? PickUpright<true>(r.op) : PickUpright<false>(r.op))(r, t.buf, t.off + p.px0, t.wide + 4 * p.px0,
                                                                    dst + p.px0, p.px1 - p.px0);
}

void CopyRow(const span::RowJob& r, uint32_t* dst, const uint32_t* src, int n) {
  (r.modulate ? PickCopy<true>(r.op) : PickCopy<false>(r.op))(r, dst, src, n);
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace engine
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace engine {

HWY_EXPORT(AffineRow);
HWY_EXPORT(UprightRow);
HWY_EXPORT(CopyRow);
HWY_EXPORT(TargetNameOf);
HWY_EXPORT(LanesOf);

namespace {

std::atomic<bool> gSpanEnabled{true};

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

struct Range {
  int begin = 0, end = 0;
  bool empty() const { return begin >= end; }
};

Range intersect(Range a, Range b) { return Range{std::max(a.begin, b.begin), std::min(a.end, b.end)}; }

// The indices i in [0, n) with lo <= a + i * u < hi.
Range solve(int64_t a, int64_t u, int64_t lo, int64_t hi, int n) {
  int64_t b = 0, e = n;
  if (u == 0) {
    if (!(lo <= a && a < hi)) return Range{};
  } else if (u > 0) {
    b = ceilDiv(lo - a, u);
    e = ceilDiv(hi - a, u);
  } else {
    b = floorDiv(a - hi, -u) + 1;
    e = floorDiv(a - lo, -u) + 1;
  }
  b = std::clamp<int64_t>(b, 0, n);
  e = std::clamp<int64_t>(e, 0, n);
  return Range{static_cast<int>(b), static_cast<int>(e)};
}

uint32_t mul255(uint32_t x, uint32_t y) { return (x * y + 127) / 255; }

// The same 16.16 transform that pixman is given.
pixman_transform_t fixedTransform(const DrawCommand& c) {
  pixman_transform_t tr;
  tr.matrix[0][0] = pixman_double_to_fixed(c.inv[0]);
  tr.matrix[0][1] = pixman_double_to_fixed(c.inv[2]);
  tr.matrix[0][2] = pixman_double_to_fixed(c.inv[4]);
  tr.matrix[1][0] = pixman_double_to_fixed(c.inv[1]);
  tr.matrix[1][1] = pixman_double_to_fixed(c.inv[3]);
  tr.matrix[1][2] = pixman_double_to_fixed(c.inv[5]);
  tr.matrix[2][0] = 0;
  tr.matrix[2][1] = 0;
  tr.matrix[2][2] = pixman_fixed_1;
  return tr;
}

// pixman's sample point for box pixel (bx, by), moved half a texel up and left.
bool samplePoint(const pixman_transform_t& tr, int bx, int by, int32_t* x, int32_t* y) {
  pixman_vector_t v;
  v.vector[0] = pixman_int_to_fixed(bx) + pixman_fixed_1 / 2;
  v.vector[1] = pixman_int_to_fixed(by) + pixman_fixed_1 / 2;
  v.vector[2] = pixman_fixed_1;
  if (!pixman_transform_point_3d(&tr, &v)) return false;
  *x = v.vector[0] - pixman_fixed_1 / 2;
  *y = v.vector[1] - pixman_fixed_1 / 2;
  return true;
}

constexpr int64_t kOne = pixman_fixed_1;
constexpr int64_t kUnbounded = int64_t{1} << 40;

// The sample points (16.16, moved half a texel) whose two columns (or rows) both lie in lo .. hi of a
// picture `size` texels across, PAD edges repeating the edge ones.
std::pair<int64_t, int64_t> within(int lo, int hi, int size, bool pad) {
  return {pad && lo == 0 ? -kUnbounded : lo * kOne, pad && hi == size - 1 ? kUnbounded : hi * kOne};
}

// The columns lo .. hi of view row yi (of command c) in a table of two columns per texture row;
// false when they are none.
inline bool viewColumns(const DrawCommand& c, const int32_t* table, int yi, int* lo, int* hi) {
  const std::size_t k = 2 * static_cast<std::size_t>(c.viewY + yi);
  *lo = std::max(table[k] - c.viewX, 0);
  *hi = std::min(table[k + 1] - c.viewX, c.viewW - 1);
  return *lo <= *hi;
}

// Pixels [b, e) of a row but those in [sb, se), in at most two calls of draw(b, e).
template <typename Draw>
void aroundSkip(int b, int e, int sb, int se, const Draw& draw) {
  if (sb >= se || sb >= e || se <= b) {
    if (b < e) draw(b, e);
    return;
  }
  if (b < sb) draw(b, sb);
  if (se < e) draw(se, e);
}

}  // namespace

void setSpanCompositeEnabled(bool enabled) { gSpanEnabled.store(enabled, std::memory_order_relaxed); }
bool spanCompositeEnabled() { return gSpanEnabled.load(std::memory_order_relaxed); }
const char* spanCompositeTarget() { return HWY_DYNAMIC_DISPATCH(TargetNameOf)(); }

bool spanComposite(const DrawCommand& c, uint32_t* dst, int dstStride, int rx, int ry, int w, int h,
                   const int32_t* hidden) {
  if (!spanCompositeEnabled()) return false;
  if (c.kind != DrawCommand::Kind::Texture || c.polygon || !c.texture ||
      c.sampling == DrawCommand::Sampling::Nearest)
    return false;
  if (w <= 0 || h <= 0 || c.viewW <= 0 || c.viewH <= 0) return true;

  span::RowJob r;
  const Texture2D& t = *c.texture;
  r.src = t.data() + static_cast<std::size_t>(c.viewY) * static_cast<std::size_t>(t.getPixelsWide()) +
          static_cast<std::size_t>(c.viewX);
  r.stride = t.getPixelsWide();
  r.width = c.viewW;
  r.height = c.viewH;
  const int32_t* spans = t.rowSpans();
  switch (c.op) {
    case CompositeOp::Over: r.op = c.opaqueCopy ? span::kSrc : span::kOver; break;
    case CompositeOp::OverSrcAlpha: r.op = span::kOverSrcAlpha; break;
    case CompositeOp::CutOut: r.op = span::kCutOut; break;
    case CompositeOp::Add: r.op = span::kAdd; break;
    case CompositeOp::AddSrcAlpha: r.op = span::kAddSrcAlpha; break;
  }
  // The premultiplied vertex colour (a tinted copy, when there is one, already carries the tint).
  r.mod[0] = static_cast<uint16_t>(mul255(c.modB, c.modA));
  r.mod[1] = static_cast<uint16_t>(mul255(c.modG, c.modA));
  r.mod[2] = static_cast<uint16_t>(mul255(c.modR, c.modA));
  r.mod[3] = c.modA;
  r.modulate = r.mod[0] != 255 || r.mod[1] != 255 || r.mod[2] != 255 || r.mod[3] != 255;

  // Where the texels a pixel samples are all transparent black, its fragment is zero and no blend
  // but SRC changes it: such pixels are left out, as the picture's row spans tell.
  const bool skip = spans && r.op != span::kSrc;
  // The columns lo .. hi of view row yi hold every texel of it that is not transparent black; false
  // when it has none.
  auto viewSpan = [&](int yi, int* lo, int* hi) {
    if (!spans) {
      *lo = 0;
      *hi = r.width - 1;
      return true;
    }
    return viewColumns(c, spans, yi, lo, hi);
  };
  // Region row j's pixels that a later draw replaces: [skipBegin(j), skipEnd(j)).
  auto skipBegin = [&](int j) { return hidden ? hidden[2 * static_cast<std::size_t>(j)] : 0; };
  auto skipEnd = [&](int j) { return hidden ? hidden[2 * static_cast<std::size_t>(j) + 1] : 0; };

  if (c.sampling == DrawCommand::Sampling::Copy) {
    // pixman clips an untransformed picture to itself: only the pixels it covers change.
    const int ox = rx + c.copyDx, oy = ry + c.copyDy;
    const int i0 = std::max(0, -ox), i1 = std::min(w, c.viewW - ox);
    const int j0 = std::max(0, -oy), j1 = std::min(h, c.viewH - oy);
    if (i0 >= i1 || j0 >= j1) return true;
    for (int j = j0; j < j1; ++j) {
      int b = i0, e = i1;
      if (skip) {
        int lo, hi;
        if (!viewSpan(oy + j, &lo, &hi)) continue;
        b = std::max(b, lo - ox);
        e = std::min(e, hi + 1 - ox);
        if (b >= e) continue;
      }
      aroundSkip(b, e, skipBegin(j), skipEnd(j), [&](int pb, int pe) {
        uint32_t* out = dst + static_cast<std::size_t>(j) * static_cast<std::size_t>(dstStride) + pb;
        const uint32_t* in = r.src + static_cast<std::size_t>(oy + j) * static_cast<std::size_t>(r.stride) + (ox + pb);
        if (r.op == span::kSrc && !r.modulate) {
          std::memcpy(out, in, static_cast<std::size_t>(pe - pb) * 4);
        } else {
          HWY_DYNAMIC_DISPATCH(CopyRow)(r, out, in, pe - pb);
        }
      });
    }
    return true;
  }

  const pixman_transform_t tr = fixedTransform(c);
  r.ux = tr.matrix[0][0];
  r.uy = tr.matrix[1][0];
  const bool pad = c.sampling == DrawCommand::Sampling::BilinearPad;
  r.pad = pad;
  const int64_t one = kOne;
  // The sample points (16.16, moved half a texel) whose two columns (or rows) reach lo .. hi of a
  // picture `size` texels across, PAD edges repeating the edge ones.
  auto reaching = [&](int lo, int hi, int size) {
    return std::pair<int64_t, int64_t>{pad && lo == 0 ? -kUnbounded : (lo - 1) * one,
                                       pad && hi == size - 1 ? kUnbounded : (hi + 1) * one};
  };
  // pixman's sample point for the first pixel of row j, moved half a texel up and left.
  auto rowStart = [&](int j, int32_t* x, int32_t* y) { return samplePoint(tr, rx, ry + j, x, y); };

  if (r.uy == 0 && tr.matrix[0][1] == 0) {
    // Upright: every row samples the same columns with the same weights.
    int32_t x, y;
    if (!rowStart(0, &x, &y)) return true;
    const Range touch = pad ? Range{0, w} : solve(x, r.ux, -one, one * r.width, w);
    if (touch.empty()) return true;
    const int n = touch.end - touch.begin;
    // Enlarged exactly twice across (the 16.16 step is an exact half): columns are used unclamped,
    // so PAD pictures must not reach past their edge column.
    const int32_t xs = x + touch.begin * r.ux;
    const bool twice = r.ux == pixman_fixed_1 / 2 && (xs >> 16) >= -1 && ((xs + (n - 1) * r.ux) >> 16) <= r.width - 1;
    const std::size_t padded = (static_cast<std::size_t>(n) + 63) & ~std::size_t{63};
    thread_local std::vector<int32_t> off;
    thread_local std::vector<uint32_t> wts, wide;
    thread_local std::vector<uint16_t> buf;
    thread_local std::vector<uint32_t> zeros;
    thread_local std::vector<int32_t> colOf;
    colOf.assign(static_cast<std::size_t>(n), 0);
    // The twice path reads the columns alone: no per-pixel tables.
    off.assign(twice ? 0 : padded, 0);
    wts.assign(twice ? 0 : padded, 0);
    wide.assign(twice ? 0 : 4 * padded, 0);
    // The columns are monotonic in i: the two ends bound them.
    const int32_t xFirst = std::clamp((x + touch.begin * r.ux) >> 16, -1, r.width - 1);
    const int32_t xLast = std::clamp((x + (touch.end - 1) * r.ux) >> 16, -1, r.width - 1);
    const int cMin = std::min(xFirst, xLast), cMax = std::max(xFirst, xLast);
    // The SIMD loop reads the tables in the order of its interpolation vectors: in each step of N
    // pixels, position q * (N / 4) + b holds pixel 4b + q.
    const int lanes = HWY_DYNAMIC_DISPATCH(LanesOf)();
    const int blocks = lanes / 4;
    // Lanes are a power of two: a mask, not a division, on this per-pixel path.
    auto position = [&](int i) {
      if (blocks == 0) return i;
      const int p = i & (lanes - 1);
      return i - p + (p % 4) * blocks + p / 4;
    };
    for (int i = 0; i < n; ++i) {
      const int32_t x1 = x + (touch.begin + i) * r.ux;
      const int32_t xi = std::clamp(x1 >> 16, -1, r.width - 1);
      colOf[static_cast<std::size_t>(i)] = xi;
      if (twice) continue;
      const uint32_t wx = static_cast<uint32_t>(x1 >> 9) & 127u;
      const auto k = static_cast<std::size_t>(position(i));
      off[k] = (xi - cMin) * 8;
      wts[k] = (128 - wx) | (wx << 16);
      std::fill_n(wide.begin() + static_cast<std::ptrdiff_t>(4 * k), 4, wts[k]);
    }
    span::UprightTables t;
    t.cMin = cMin;
    t.cols = cMax + 2 - cMin;
    t.inner = std::max(cMin, 0);
    t.innerCols = std::min(cMax + 2, r.width) - t.inner;
    t.pad = pad;
    t.n = n;
    buf.assign(4 * static_cast<std::size_t>(t.cols) + 64, 0);
    t.buf = buf.data();
    t.off = off.data();
    t.wts = wts.data();
    t.wide = wide.data();
    t.twice = twice;
    t.twiceCol = (xs >> 16) - cMin;
    t.twiceLate = ((xs >> 15) & 1) != 0;  // pixel 0 is the second of its pair
    t.twiceWeight = (xs >> 9) & 63;
    if (!pad && zeros.size() < static_cast<std::size_t>(r.width)) zeros.assign(static_cast<std::size_t>(r.width), 0);
    auto rowPtr = [&](int yi) -> const uint32_t* {
      if (pad) yi = std::clamp(yi, 0, r.height - 1);
      else if (yi < 0 || yi >= r.height) return zeros.data();
      return r.src + static_cast<std::size_t>(yi) * static_cast<std::size_t>(r.stride);
    };
    const int64_t x0 = x + static_cast<int64_t>(touch.begin) * r.ux;
    // The part of the row from pixel px0 to px1 - 1, with the picture columns those pixels read.
    auto partOf = [&](int px0, int px1) {
      const auto [ca, cb] = std::minmax(colOf[static_cast<std::size_t>(px0)], colOf[static_cast<std::size_t>(px1 - 1)]);
      return span::UprightPart{px0, px1, std::max(ca, 0), std::min(cb + 2, r.width)};
    };
    for (int j = 0; j < h; ++j) {
      if (!rowStart(j, &x, &y)) continue;
      const int yi = y >> 16;
      if (!pad && (yi < -1 || yi >= r.height)) continue;
      span::UprightPart part{0, n, t.inner, t.inner + t.innerCols};
      if (skip) {
        // The columns of the two source rows that hold more than transparent black, and the pixels
        // that reach them, widened to whole vectors.
        int lo = r.width, hi = -1;
        for (int k : {yi, yi + 1}) {
          if (pad) k = std::clamp(k, 0, r.height - 1);
          int a, b;
          if (k >= 0 && k < r.height && viewSpan(k, &a, &b)) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
          }
        }
        if (lo > hi) continue;
        const auto [xLo, xHi] = reaching(lo, hi, r.width);
        const Range need = solve(x0, r.ux, xLo, xHi, n);
        if (need.empty()) continue;
        part = partOf(need.begin / lanes * lanes, std::min(n, (need.end + lanes - 1) / lanes * lanes));
      }
      auto drawPart = [&](const span::UprightPart& p) {
        HWY_DYNAMIC_DISPATCH(UprightRow)(r, t, p, rowPtr(yi), rowPtr(yi + 1), static_cast<uint32_t>(y >> 9) & 127u,
                                         dst + static_cast<std::size_t>(j) * static_cast<std::size_t>(dstStride) +
                                             touch.begin);
      };
      // Around the pixels a later draw replaces. A part after them starts on a whole vector (the
      // tables are laid out so) unless the row is drawn two pixels a column, and never inside the
      // part before them: a pixel drawn twice would be blended twice.
      const int sb = skipBegin(j) - touch.begin, se = skipEnd(j) - touch.begin;
      if (sb < se && sb < part.px1 && se > part.px0) {
        const int left = std::max(sb, part.px0);
        const int right = std::min(twice ? se : se / lanes * lanes, part.px1);
        if (right >= left) {
          if (left > part.px0) drawPart(partOf(part.px0, left));
          if (right < part.px1) drawPart(partOf(right, part.px1));
          continue;
        }
      }
      drawPart(part);
    }
    return true;
  }

  // Turned: the box around the texels that are not transparent black.
  int bx0 = 0, bx1 = r.width - 1, by0 = 0, by1 = r.height - 1;
  if (skip) {
    bx0 = r.width, bx1 = -1, by0 = r.height, by1 = -1;
    for (int yi = 0; yi < r.height; ++yi) {
      int a, b;
      if (!viewSpan(yi, &a, &b)) continue;
      bx0 = std::min(bx0, a);
      bx1 = std::max(bx1, b);
      by0 = std::min(by0, yi);
      by1 = yi;
    }
    if (bx0 > bx1) return true;
  }
  const auto [boxXLo, boxXHi] = reaching(bx0, bx1, r.width);
  const auto [boxYLo, boxYHi] = reaching(by0, by1, r.height);
  const int lanes = HWY_DYNAMIC_DISPATCH(LanesOf)();
  for (int j = 0; j < h; ++j) {
    int32_t x, y;
    if (!rowStart(j, &x, &y)) continue;
    uint32_t* row = dst + static_cast<std::size_t>(j) * static_cast<std::size_t>(dstStride);
    // Pixels that see the picture at all (with NONE edges, a texel's worth beyond it), and among
    // them those whose four texels are all inside.
    Range touch{0, w};
    if (!pad)
      touch = intersect(solve(x, r.ux, -one, one * r.width, w), solve(y, r.uy, -one, one * r.height, w));
    if (skip)
      touch = intersect(touch, intersect(solve(x, r.ux, boxXLo, boxXHi, w), solve(y, r.uy, boxYLo, boxYHi, w)));
    if (touch.empty()) continue;
    const Range inner = intersect(
        touch, intersect(solve(x, r.ux, 0, one * (r.width - 1), w), solve(y, r.uy, 0, one * (r.height - 1), w)));
    auto run = [&](bool edge, int b, int e) {
      aroundSkip(b, e, skipBegin(j), skipEnd(j), [&](int pb, int pe) {
        HWY_DYNAMIC_DISPATCH(AffineRow)(r, edge, row + pb, pe - pb, x + pb * r.ux, y + pb * r.uy);
      });
    };
    // The edge loop draws any pixel; the inner loop runs whole vectors only, so that at most the
    // row's last vector is a partial one.
    int innerBegin = inner.empty() ? touch.end : touch.begin + (inner.begin - touch.begin + lanes - 1) / lanes * lanes;
    innerBegin = std::min(innerBegin, touch.end);
    int innerEnd = innerBegin;
    if (!inner.empty() && inner.end > innerBegin) innerEnd = innerBegin + (inner.end - innerBegin) / lanes * lanes;
    run(true, touch.begin, innerBegin);
    run(false, innerBegin, innerEnd);
    run(true, innerEnd, touch.end);
  }
  return true;
}

bool spanCoverRows(const DrawCommand& c, int32_t* out) {
  if (c.kind != DrawCommand::Kind::Texture || !c.texture || c.polygon || c.margin >= 0 ||
      c.sampling == DrawCommand::Sampling::Nearest || c.writeMask != 0xffffffffu || c.modA != 255 ||
      (c.op != CompositeOp::Over && c.op != CompositeOp::OverSrcAlpha))
    return false;
  const int n = c.x1 - c.x0, rows = c.y1 - c.y0;
  if (n <= 0 || rows <= 0 || c.viewW <= 0 || c.viewH <= 0) return false;
  const int32_t* runs = c.texture->opaqueRuns();
  if (!runs) return false;
  bool any = false;
  auto put = [&](int j, Range hid) {
    hid = intersect(hid, Range{0, n});
    if (hid.empty()) hid = Range{};
    out[2 * static_cast<std::size_t>(j)] = hid.begin;
    out[2 * static_cast<std::size_t>(j) + 1] = hid.end;
    any = any || !hid.empty();
  };

  if (c.sampling == DrawCommand::Sampling::Copy) {
    // Each pixel is its texel: the run itself, moved.
    for (int j = 0; j < rows; ++j) {
      const int yi = j + c.copyDy;
      int lo, hi;
      if (yi < 0 || yi >= c.viewH || !viewColumns(c, runs, yi, &lo, &hi)) {
        put(j, Range{});
        continue;
      }
      put(j, Range{lo - c.copyDx, hi + 1 - c.copyDx});
    }
    return any;
  }

  const pixman_transform_t tr = fixedTransform(c);
  if (tr.matrix[0][1] != 0 || tr.matrix[1][0] != 0) return false;
  // A bilinear sample of four texels of alpha 255 has alpha 255 (the weights sum to exactly one):
  // the pixels whose two rows and two columns all lie in the runs.
  const bool pad = c.sampling == DrawCommand::Sampling::BilinearPad;
  int32_t x, y;
  if (!samplePoint(tr, 0, 0, &x, &y)) return false;
  // Every row samples the same columns, and pixman's sample point steps down exactly by the
  // transform's second column from row to row. Neighbouring rows mostly read the same texel rows,
  // or rows with the same runs.
  int lastYi = 0, lastLo = 0, lastHi = -1;
  bool started = false;
  Range rowHidden, runHidden;
  for (int j = 0; j < rows; ++j) {
    const int64_t yj = y + int64_t{j} * tr.matrix[1][1];
    if (yj != static_cast<int32_t>(yj)) {  // as pixman refuses points out of range
      put(j, Range{});
      continue;
    }
    const int yi = static_cast<int>(yj >> 16);
    if (!started || yi != lastYi) {
      started = true;
      lastYi = yi;
      int lo = 0, hi = -1;
      if (pad || (yi >= 0 && yi + 1 < c.viewH)) {
        lo = 0;
        hi = c.viewW - 1;
        for (int k : {yi, yi + 1}) {
          int a, b;
          viewColumns(c, runs, std::clamp(k, 0, c.viewH - 1), &a, &b);
          lo = std::max(lo, a);
          hi = std::min(hi, b);
        }
      }
      if (lo > hi) {
        rowHidden = Range{};
      } else {
        if (lo != lastLo || hi != lastHi) {
          const auto [xLo, xHi] = within(lo, hi, c.viewW, pad);
          runHidden = solve(x, tr.matrix[0][0], xLo, xHi, n);
          lastLo = lo;
          lastHi = hi;
        }
        rowHidden = runHidden;
      }
    }
    put(j, rowHidden);
  }
  return any;
}

}  // namespace engine
#endif  // HWY_ONCE
