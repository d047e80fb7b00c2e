#pragma once
// Span loops for the renderer's most frequent draws: a picture copied or sampled bilinearly through an
// affine transform (pixman's PAD or NONE edges), multiplied by a solid colour (tint and opacity) and
// blended with any of the supported pairs, in one pass over each destination row.
//
// The results are pixman's to the bit: a sample point is (box pixel + 0.5) through the 16.16 inverse
// transform as pixman_transform_point_3d gives it, stepped by the transform's first column along the
// row; the bilinear weights are pixman's 7-bit ones, the interpolation is exact integer arithmetic
// truncated once (as in every pixman implementation), and every multiply of two 8-bit values rounds
// as pixman's MUL_UN8 does. The loops are written with Highway, compiled for every x86-64 SIMD level
// (SSSE3, SSE4, AVX2, AVX-512, and plain C++ for the baseline) and picked at run time. Upright
// pictures interpolate each destination row from one vertically blended copy of the two source rows;
// turned ones fetch their texel pairs per pixel. Pictures enlarged exactly twice across (1x pictures
// in a 2x window) need no per-pixel tables; on quarter-texel sample points their weights are 32 and
// 96 only and they run in 16 bits. Steps whose texels are all transparent black leave
// the destination alone, and opaque fragments over it replace it without reading it. Rows and runs of
// pixels that can read only transparent black (as the picture's row spans tell) are not visited.
#include <cstdint>

#include "engine/render/PixmanRenderContext.h"

namespace engine {

// Composites texture command `c` over the region [0, w) x [0, h) at `dst` (row stride `dstStride`
// pixels), whose top-left pixel is (rx, ry) inside the command's box. False when the command is not
// one the span loops draw (fills, clears, polygons, nearest sampling): the caller uses pixman.
// `hidden`: null, or for each region row j the columns [hidden[2j], hidden[2j + 1]) that a later draw
// replaces whatever is there; they need not be drawn (a few may be, none twice).
bool spanComposite(const DrawCommand& c, uint32_t* dst, int dstStride, int rx, int ry, int w, int h,
                   const int32_t* hidden = nullptr);

// The pixels where texture command `c` replaces the destination, whatever it was: those whose sample
// reads only texels of the picture's opaque runs, and whose blend is OVER of full opacity into every
// channel. For each row j of the command's box, the box columns [out[2j], out[2j + 1]); `out` holds
// two values per row. False when there are none (a turned or translucent draw, other blends, opaque
// runs not known).
bool spanCoverRows(const DrawCommand& c, int32_t* out);

// On by default. Off: every draw goes through the pixman reference path (for tests and comparisons).
void setSpanCompositeEnabled(bool enabled);
bool spanCompositeEnabled();

// The name of the SIMD target the span loops run with on this machine ("AVX2", "SSE4", ...).
const char* spanCompositeTarget();

namespace span {

// One destination row's worth of state shared by the scalar and SIMD loops.
struct RowJob {
  const uint32_t* src = nullptr;  // the view's top-left texel
  int32_t stride = 0;             // texels per source row
  int32_t width = 0, height = 0;  // the view's size
  int32_t ux = 0, uy = 0;         // 16.16 step of the sample point per destination pixel
  uint8_t op = 0;                 // a SpanOp
  bool modulate = false;
  bool pad = false;  // bilinear edges: PAD (clamped) or NONE (transparent)
  uint16_t mod[4] = {255, 255, 255, 255};  // multipliers for b, g, r, a (a8r8g8b8 byte order)
};

// An upright picture's columns for one command: every row samples the same ones.
struct UprightTables {
  int cMin = 0, cols = 0;         // buffer columns cMin .. cMin + cols - 1 (may include -1 and width)
  int inner = 0, innerCols = 0;   // those inside the picture
  bool pad = false;
  int n = 0;                      // destination pixels in the row
  uint16_t* buf = nullptr;        // four 16-bit channels per column, vertically interpolated
  const int32_t* off = nullptr;   // per pixel: byte offset of its left column in buf (padded to 64)
  const uint32_t* wts = nullptr;  // per pixel: (128 - wx) | wx << 16
  const uint32_t* wide = nullptr; // the same, four times a pixel (one per channel)
  // Enlarged exactly twice across (the 16.16 step is an exact half): pixels come in pairs that read
  // the same two columns, the first with weight twiceWeight (< 64) on its right column, the second
  // with twiceWeight + 64, and the row is drawn from the columns alone, without off/wts/wide.
  // Pixel i reads buffer columns twiceCol + (i + twiceLate) / 2 and the next one; it is the first
  // of its pair when i + twiceLate is even.
  bool twice = false;
  int twiceCol = 0, twiceLate = 0, twiceWeight = 0;
};

// The part of an upright row that is drawn: pixels px0 .. px1 - 1 (px0 a multiple of the vector
// length, as the tables are laid out in whole vectors), which read no buffer column but those built
// from picture columns col0 .. col1 - 1 and the edge columns beside them.
struct UprightPart {
  int px0 = 0, px1 = 0;
  int col0 = 0, col1 = 0;
};

enum SpanOp : uint8_t { kSrc, kOver, kOverSrcAlpha, kCutOut, kAdd, kAddSrcAlpha, kOpCount };

}  // namespace span
}  // namespace engine
