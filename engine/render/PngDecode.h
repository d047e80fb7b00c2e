#pragma once
// PNG files into premultiplied a8r8g8b8 pixels (rows top to bottom), in two steps that can run on
// different threads:
//
//  - scanPng walks the chunks from the signature to IEND, checking every length, the header's values
//    and the CRC of every chunk but the picture data's; it is cheap (it reads none of the compressed
//    picture) and tells the picture's size. A file it accepts is whole, not cut short.
//  - decodePng turns an accepted file into pixels. Packaged pictures of 8 bits per channel that need
//    no gamma change (grey, grey+alpha, RGB, RGBA, palette with or without tRNS, not interlaced) take
//    a path of our own: the IDAT CRCs are checked, zlib inflates row by row, and each row is
//    unfiltered and premultiplied while it is in the cache. zlib's adler32 is not computed (libpng's
//    PNG_IGNORE_ADLER32): the CRCs already cover the stored bytes, so the one file this path takes
//    that libpng's reader refused is one whose data was wrong before its CRCs were written.
//    Anything else, and anything that path finds wrong, goes through libpng's simplified reader, the
//    engine's reference decoder, which gives the same pixels and the same error message as always.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::png {

struct Layout {
  int width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  bool interlaced = false;
  // The path of our own applies (see above).
  bool fast = false;
  // Palette pictures: the entries premultiplied, alpha from tRNS.
  int paletteSize = 0;
  uint32_t palette[256] = {};
  // Where the IDAT data lies in the file: offset and length of each chunk's data.
  std::vector<std::pair<std::size_t, std::size_t>> idat;
};

// True when the file is a whole PNG with a sound header (see above); fills `layout`.
bool scanPng(const uint8_t* data, std::size_t size, Layout* layout);

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::unique_ptr<uint32_t[]> pixels;  // width * height, premultiplied (not zeroed first: every one is written)
  bool opaque = false;           // every alpha is 255
  std::string message;           // why not, when !ok
  std::vector<int32_t> rowSpans;  // Texture2D::findRowSpans of the pixels when the decode pool found them, else empty
};

// Decodes a file that scanPng accepted, by the quickest path that gives the reference pixels.
Decoded decodePng(const uint8_t* data, std::size_t size, const Layout& layout);
// libpng's simplified reader into premultiplied pixels: the engine's decoder for any file.
Decoded decodePngReference(const uint8_t* data, std::size_t size);

// Premultiplies straight a8r8g8b8 pixels in place, rounding c * a / 255 to the nearest.
void premultiply(uint32_t* pixels, std::size_t count);

}  // namespace engine::png
