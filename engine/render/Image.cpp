/*
 * Turns premultiplied pixels into a PNG in memory and, through savePng, into a file. encodePng
 * divides alpha out into a tightly packed copy, asks libpng for the size and then encodes; an
 * empty result makes savePng stop before it touches the file.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

std::optional<std::vector<uint8_t>> Image::encodePng(const uint32_t* pixels, int width, int height,
                                                     int strideBytes) {
  if (!pixels || width <= 0 || height <= 0) {
    log("cannot encode an empty picture as PNG");
    return std::nullopt;
  }
  // Straight BGRA bytes: a8r8g8b8 words in little-endian memory, with alpha divided out.
  std::vector<uint32_t> straight(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The offset is worked out in bytes, so rows may be padded, and in ptrdiff_t, so a tall
    // picture does not overflow int.
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * strideBytes);
    uint32_t* out = straight.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      if (a == 255) {
        out[x] = p;
      } else if (a == 0) {
        // Any colour left under zero alpha is dropped; there is nothing to divide by.
        out[x] = 0;
      } else {
        auto un = [a](uint32_t c) {
          // Rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A colour above its
          // alpha, such as 200 at 100, gives 510 and is held at 255, or it would spill into the
          // next channel.
          const uint32_t v = (c * 255 + a / 2) / a;
          return v > 255 ? 255u : v;
        };
        out[x] = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
      }
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, straight.data(), width * 4, nullptr)) {
    log("PNG encoding failed: %s", image.message);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  // size goes in as the buffer's capacity and comes back as the length written, which the resize
  // below applies.
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, straight.data(), width * 4, nullptr)) {
    log("PNG encoding failed: %s", image.message);
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

bool Image::savePng(const std::string& path, const uint32_t* pixels, int width, int height, int strideBytes) {
  auto bytes = encodePng(pixels, width, height, strideBytes);
  if (!bytes) {
    log("picture %s not saved", path.c_str());
    return false;
  }
  return FileUtils::writeFileAtomically(path, bytes->data(), bytes->size());
}

bool Image::savePng(const std::string& path, const Texture2D& texture) {
  return savePng(path, texture.data(), texture.getPixelsWide(), texture.getPixelsHigh(), texture.stride());
}

}  // namespace engine
