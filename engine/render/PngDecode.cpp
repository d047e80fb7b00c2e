#include "engine/render/PngDecode.h"

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace engine::png {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// libpng's default limits on a side.
constexpr uint32_t kMaxSide = 1000000;
// Larger pictures are left to the reference decoder on the spot.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool isType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// c * a / 255 rounded to the nearest, for c, a in 0..255: exactly (c * a + 127) / 255.
uint32_t mul255(uint32_t c, uint32_t a) {
  const uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Straight a8r8g8b8 -> premultiplied, both colour pairs of a word at once (exact per channel).
uint32_t premultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  uint32_t rb = (p & 0x00ff00ffu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  return (a << 24) | rb | (mul255((p >> 8) & 0xffu, a) << 8);
}

// --- unfiltering (PNG filter types 0-4), `row` in place against the row above ---------------------

typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));

void unfilterUp(uint8_t* __restrict row, const uint8_t* __restrict up, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    U8x16 a, b;
    std::memcpy(&a, row + i, 16);
    std::memcpy(&b, up + i, 16);
    a += b;
    std::memcpy(row + i, &a, 16);
  }
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + up[i]);
}

template <int Bpp>
void unfilterSub(uint8_t* row, std::size_t n) {
  for (std::size_t i = Bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
}

template <int Bpp>
void unfilterAverage(uint8_t* __restrict row, const uint8_t* __restrict up, std::size_t n) {
  for (std::size_t i = 0; i < Bpp && i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + (up[i] >> 1));
  for (std::size_t i = Bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + ((row[i - Bpp] + up[i]) >> 1));
}

inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  // a when it is nearest, then b, then c; ties go in that order.
  int best = a, bestDistance = pa;
  if (pb < bestDistance) {
    best = b;
    bestDistance = pb;
  }
  return pc < bestDistance ? c : best;
}

template <int Bpp>
void unfilterPaeth(uint8_t* __restrict row, const uint8_t* __restrict up, std::size_t n) {
  for (std::size_t i = 0; i < Bpp && i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + up[i]);
  for (std::size_t i = Bpp; i < n; ++i)
    row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - Bpp], up[i], up[i - Bpp]));
}

// Four channels at once in 16-bit lanes: the chain from one pixel to the next is a few vector steps.
typedef int16_t I16x4 __attribute__((vector_size(8)));

// Four bytes to and from 16-bit lanes through a 64-bit word (cheaper than the compilers' widening).
inline I16x4 load4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  uint64_t w = v;
  w = (w | (w << 16)) & 0x0000ffff0000ffffull;
  w = (w | (w << 8)) & 0x00ff00ff00ff00ffull;
  I16x4 r;
  std::memcpy(&r, &w, 8);
  return r;
}
// The first Bpp lanes, back to bytes.
template <int Bpp>
inline void store(uint8_t* p, I16x4 v) {
  uint64_t w;
  std::memcpy(&w, &v, 8);
  w = (w | (w >> 8)) & 0x0000ffff0000ffffull;
  w = (w | (w >> 16)) & 0xffffffffull;
  const uint32_t bytes = static_cast<uint32_t>(w);
  std::memcpy(p, &bytes, Bpp);
}
inline I16x4 abs4(I16x4 v) {
  const I16x4 sign = v >> 15;
  return (v ^ sign) - sign;
}

// RGB and RGBA: each pixel's channels at once (an RGB pixel is read with the next pixel's first byte,
// which is ignored; the row buffers leave room for that at their ends).
template <int Bpp>
void unfilterPaethVector(uint8_t* __restrict row, const uint8_t* __restrict up, std::size_t n) {
  if (n < Bpp) return;
  for (std::size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + up[i]);
  I16x4 a = load4(row), c = load4(up);
  for (std::size_t i = Bpp; i + Bpp <= n; i += Bpp) {
    const I16x4 b = load4(up + i), raw = load4(row + i);
    const I16x4 bc = b - c, ac = a - c, abc = ac + bc;
    const I16x4 pa = abs4(bc), pb = abs4(ac), pc = abs4(abc);
    // a when it is nearest, then b, then c (as paeth() above).
    const I16x4 ab = pb < pa ? b : a;
    const I16x4 nearest = pb < pa ? pb : pa;
    const I16x4 out = (raw + (pc < nearest ? c : ab)) & 0xff;
    store<Bpp>(row + i, out);
    a = out;
    c = b;
  }
}

template <>
void unfilterPaeth<3>(uint8_t* __restrict row, const uint8_t* __restrict up, std::size_t n) {
  unfilterPaethVector<3>(row, up, n);
}
template <>
void unfilterPaeth<4>(uint8_t* __restrict row, const uint8_t* __restrict up, std::size_t n) {
  unfilterPaethVector<4>(row, up, n);
}

template <int Bpp>
bool unfilterRow(int filter, uint8_t* row, const uint8_t* up, std::size_t n) {
  switch (filter) {
    case 0: return true;
    case 1: unfilterSub<Bpp>(row, n); return true;
    case 2: unfilterUp(row, up, n); return true;
    case 3: unfilterAverage<Bpp>(row, up, n); return true;
    case 4: unfilterPaeth<Bpp>(row, up, n); return true;
    default: return false;  // libpng: "bad adaptive filter value"
  }
}

bool unfilter(int bpp, int filter, uint8_t* row, const uint8_t* up, std::size_t n) {
  switch (bpp) {
    case 1: return unfilterRow<1>(filter, row, up, n);
    case 2: return unfilterRow<2>(filter, row, up, n);
    case 3: return unfilterRow<3>(filter, row, up, n);
    default: return unfilterRow<4>(filter, row, up, n);
  }
}

// --- one unfiltered row into premultiplied pixels; returns the AND of the alphas -------------------

typedef uint16_t U16x8 __attribute__((vector_size(16)));

// Premultiplies 4 straight pixels, in 16-bit lanes: (b, r) and (g, a) times (a, a), rounded as mul255().
inline U32x4 premultiplied4(U32x4 q) {
  const U16x8 a = reinterpret_cast<U16x8>((q >> 24) | ((q >> 8) & 0x00ff0000u));
  U16x8 rb = reinterpret_cast<U16x8>(q & 0x00ff00ffu) * a + 128;
  rb = (rb + (rb >> 8)) >> 8;
  U16x8 ga = reinterpret_cast<U16x8>((q >> 8) & 0x00ff00ffu) * a + 128;
  ga = (ga + (ga >> 8)) >> 8;
  return (q & 0xff000000u) | reinterpret_cast<U32x4>(rb) | ((reinterpret_cast<U32x4>(ga) & 0xffu) << 8);
}

uint32_t convertRgba(const uint8_t* in, uint32_t* out, int w) {
  // First the channel order (bytes r g b a, the word a b g r, into a r g b), then, for a row that
  // is not opaque, the premultiplication in place.
  int x = 0;
  U32x4 alphas = {~0u, ~0u, ~0u, ~0u};
  for (; x + 4 <= w; x += 4) {
    U32x4 p;
    std::memcpy(&p, in + 4 * x, 16);
    const U32x4 q = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
    std::memcpy(out + x, &q, 16);
    alphas &= p;
  }
  uint32_t all = alphas[0] & alphas[1] & alphas[2] & alphas[3];
  for (; x < w; ++x) {
    const uint8_t* s = in + 4 * x;
    out[x] = (uint32_t{s[3]} << 24) | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
    all &= out[x];
  }
  if ((all >> 24) == 0xff) return ~0u;
  for (x = 0; x + 4 <= w; x += 4) {
    U32x4 q;
    std::memcpy(&q, out + x, 16);
    q = premultiplied4(q);
    std::memcpy(out + x, &q, 16);
  }
  for (; x < w; ++x) out[x] = premultiplied(out[x]);
  return all | 0x00ffffffu;
}

uint32_t convertRgb(const uint8_t* in, uint32_t* out, int w) {
  for (int x = 0; x < w; ++x, in += 3)
    out[x] = 0xff000000u | (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
  return ~0u;
}

uint32_t convertGrey(const uint8_t* in, uint32_t* out, int w) {
  for (int x = 0; x < w; ++x) out[x] = 0xff000000u | (uint32_t{in[x]} * 0x010101u);
  return ~0u;
}

uint32_t convertGreyAlpha(const uint8_t* in, uint32_t* out, int w) {
  uint32_t all = ~0u;
  for (int x = 0; x < w; ++x, in += 2) {
    const uint32_t a = in[1];
    out[x] = (a << 24) | (mul255(in[0], a) * 0x010101u);
    all &= a << 24;
  }
  return all | 0x00ffffffu;
}

// False on an index past the palette.
bool convertPalette(const uint8_t* in, uint32_t* out, int w, const Layout& layout, uint32_t* all) {
  uint32_t a = ~0u;
  int highest = 0;
  for (int x = 0; x < w; ++x) {
    const int i = in[x];
    highest = i > highest ? i : highest;
    out[x] = layout.palette[i];
    a &= out[x];
  }
  *all &= a | 0x00ffffffu;
  return highest < layout.paletteSize;
}

int channelsOf(int colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 4;
  }
}

// zlib's inflate over the IDAT chunks, a row at a time; each chunk's CRC is checked before its bytes
// go in.
class IdatStream {
 public:
  IdatStream(const uint8_t* file, const Layout& layout) : file_(file), layout_(layout) {
    // Window size from the stream's header, as libpng reads it: a stream reaching further back than
    // its header says is refused by both.
    ok_ = inflateInit2(&zs_, 0) == Z_OK;
    // No adler32: the CRCs cover the stored bytes (see PngDecode.h).
    if (ok_) inflateValidate(&zs_, 0);
  }
  ~IdatStream() {
    if (ok_) inflateEnd(&zs_);
  }
  bool read(uint8_t* out, std::size_t n) {
    if (!ok_) return false;
    zs_.next_out = out;
    zs_.avail_out = static_cast<uInt>(n);
    while (zs_.avail_out > 0) {
      if (zs_.avail_in == 0) {
        if (!nextChunk()) return false;  // not enough image data
        continue;
      }
      const int r = inflate(&zs_, Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        ended_ = true;
        return zs_.avail_out == 0;
      }
      if (r != Z_OK) return false;
    }
    return true;
  }
  // After the last row, as libpng's reader: the rest of the stream is inflated up to its end, which
  // the IDAT chunks must reach; damage past the picture only made libpng warn.
  bool finish() {
    uint8_t sink[512];
    while (ok_ && !ended_) {
      if (zs_.avail_in == 0) {
        if (!nextChunk()) return false;
        continue;
      }
      zs_.next_out = sink;
      zs_.avail_out = sizeof sink;
      const int r = inflate(&zs_, Z_NO_FLUSH);
      if (r != Z_OK) ended_ = true;
    }
    return ok_;
  }

 private:
  bool nextChunk() {
    if (next_ == layout_.idat.size()) return false;
    const auto& [offset, length] = layout_.idat[next_++];
    const uint8_t* type = file_ + offset - 4;
    if (crc32(0, type, static_cast<uInt>(length + 4)) != be32(file_ + offset + length)) return false;
    zs_.next_in = const_cast<Bytef*>(file_ + offset);
    zs_.avail_in = static_cast<uInt>(length);
    return true;
  }

  const uint8_t* file_;
  const Layout& layout_;
  z_stream zs_{};
  bool ok_ = false;
  bool ended_ = false;
  std::size_t next_ = 0;
};

Decoded decodeOwn(const uint8_t* data, const Layout& layout) {
  Decoded d;
  const int w = layout.width, h = layout.height;
  const int bpp = channelsOf(layout.colorType);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
  // Two rows, each after its filter byte, and a few bytes that reads past a row's end may touch; the
  // row above the first is zeros.
  std::vector<uint8_t> rows(2 * (rowBytes + 1) + 8, 0);
  uint8_t* up = rows.data();
  uint8_t* cur = up + rowBytes + 1;
  IdatStream stream(data, layout);
  d.pixels.reset(new uint32_t[static_cast<std::size_t>(w) * static_cast<std::size_t>(h)]);
  uint32_t alphas = ~0u;
  for (int y = 0; y < h; ++y) {
    if (!stream.read(cur, rowBytes + 1)) return Decoded{};
    if (!unfilter(bpp, cur[0], cur + 1, up + 1, rowBytes)) return Decoded{};
    uint32_t* out = d.pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    switch (layout.colorType) {
      case 0: alphas &= convertGrey(cur + 1, out, w); break;
      case 2: alphas &= convertRgb(cur + 1, out, w); break;
      case 3:
        if (!convertPalette(cur + 1, out, w, layout, &alphas)) return Decoded{};
        break;
      case 4: alphas &= convertGreyAlpha(cur + 1, out, w); break;
      default: alphas &= convertRgba(cur + 1, out, w); break;
    }
    std::swap(up, cur);
  }
  if (!stream.finish()) return Decoded{};
  d.ok = true;
  d.width = w;
  d.height = h;
  d.opaque = (alphas >> 24) == 0xff;
  return d;
}

}  // namespace

void premultiply(uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) pixels[i] = premultiplied(pixels[i]);
}

bool scanPng(const uint8_t* data, std::size_t size, Layout* layout) {
  *layout = Layout{};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  bool havePalette = false, haveTransparency = false, haveGamma = false, haveProfile = false;
  bool inIdat = false, afterIdat = false;
  uint32_t gamma = 0;
  int transparencyLength = 0;
  uint8_t transparency[256] = {};
  uint8_t palette[256 * 3] = {};
  for (std::size_t pos = 8;;) {
    if (size - pos < 12) return false;
    const uint32_t length = be32(data + pos);
    if (length > 0x7fffffffu || size - pos - 12 < length) return false;
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    for (int i = 0; i < 4; ++i) {
      const uint8_t c = type[i] | 0x20;
      if (c < 'a' || c > 'z') return false;
    }
    // The picture data's CRCs are checked by the decode, off the main thread.
    if (!isType(type, "IDAT") && crc32(0, type, length + 4) != be32(body + length)) return false;
    const bool first = pos == 8;
    pos += 12 + std::size_t{length};

    if (first != isType(type, "IHDR")) return false;
    if (first) {
      if (length != 13) return false;
      layout->width = static_cast<int>(be32(body));
      layout->height = static_cast<int>(be32(body + 4));
      const uint32_t w = be32(body), h = be32(body + 4);
      const int depth = body[8], colorType = body[9];
      if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t{w} * h > kMaxPixels) return false;
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
      const bool combination = colorType == 0 || (colorType == 3 && depth <= 8) ||
                               ((colorType == 2 || colorType == 4 || colorType == 6) && depth >= 8);
      if (!combination) return false;
      if (body[10] != 0 || body[11] != 0 || body[12] > 1) return false;
      layout->bitDepth = depth;
      layout->colorType = colorType;
      layout->interlaced = body[12] == 1;
      continue;
    }
    if (isType(type, "IDAT")) {
      if (afterIdat || (layout->colorType == 3 && !havePalette)) return false;
      inIdat = true;
      layout->idat.emplace_back(body - data, length);
      continue;
    }
    if (inIdat) {
      inIdat = false;
      afterIdat = true;
    }
    if (isType(type, "IEND")) {
      if (length != 0 || !afterIdat) return false;
      break;
    }
    if (afterIdat) {
      // Only chunks that libpng's reader skips may follow the picture.
      if (!(type[0] & 0x20)) return false;
      continue;
    }
    if (isType(type, "PLTE")) {
      const uint32_t entries = length / 3;
      if (havePalette || haveTransparency || layout->colorType == 0 || layout->colorType == 4 ||
          length % 3 != 0 || entries == 0 || entries > 256 ||
          (layout->colorType == 3 && entries > (1u << layout->bitDepth)))
        return false;
      havePalette = true;
      layout->paletteSize = static_cast<int>(entries);
      std::memcpy(palette, body, length);
    } else if (isType(type, "tRNS")) {
      if (haveTransparency) return false;
      haveTransparency = true;
      if (layout->colorType == 3) {
        if (!havePalette || length == 0 || length > static_cast<uint32_t>(layout->paletteSize)) return false;
        transparencyLength = static_cast<int>(length);
        std::memcpy(transparency, body, length);
      } else if (!((layout->colorType == 0 && length == 2) || (layout->colorType == 2 && length == 6))) {
        return false;
      }
    } else if (isType(type, "gAMA")) {
      if (haveGamma || length != 4) return false;
      haveGamma = true;
      gamma = be32(body);
    } else if (isType(type, "iCCP")) {
      haveProfile = true;
    } else if (!(type[0] & 0x20)) {
      return false;  // a critical chunk that the engine does not know
    }
  }

  for (int i = 0; i < layout->paletteSize; ++i) {
    const uint32_t a = i < transparencyLength ? transparency[i] : 255;
    const uint8_t* rgb = palette + 3 * i;
    layout->palette[i] =
        premultiplied((a << 24) | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | uint32_t{rgb[2]});
  }
  // The simplified reader changes the pixels for a file gamma away from sRGB's (by more than libpng's
  // 5% threshold) and for 16-bit data; an ICC profile is left to it as well. Grey and RGB with a
  // transparent colour are rare enough to leave too.
  const bool gammaNeutral = !haveGamma || (gamma >= 44000 && gamma <= 47000);
  layout->fast = layout->bitDepth == 8 && !layout->interlaced && gammaNeutral && !haveProfile &&
                 !(haveTransparency && layout->colorType != 3);
  return true;
}

Decoded decodePngReference(const uint8_t* data, std::size_t size) {
  Decoded d;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    d.message = image.message;
    return d;
  }
  image.format = PNG_FORMAT_BGRA;  // a8r8g8b8 in little-endian memory
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::unique_ptr<uint32_t[]> pixels(new uint32_t[count]);
  if (!png_image_finish_read(&image, nullptr, pixels.get(), w * 4, nullptr)) {
    d.message = image.message;
    png_image_free(&image);
    return d;
  }
  uint32_t alphas = ~0u;
  for (std::size_t i = 0; i < count; ++i) {
    alphas &= pixels[i];
    pixels[i] = premultiplied(pixels[i]);
  }
  d.ok = true;
  d.width = w;
  d.height = h;
  d.pixels = std::move(pixels);
  d.opaque = (alphas >> 24) == 0xff;
  return d;
}

Decoded decodePng(const uint8_t* data, std::size_t size, const Layout& layout) {
  if (layout.fast) {
    Decoded d = decodeOwn(data, layout);
    if (d.ok) return d;
  }
  // Anything unusual, and a body that our path cannot read, gets libpng's pixels or its message.
  return decodePngReference(data, size);
}

}  // namespace engine::png
