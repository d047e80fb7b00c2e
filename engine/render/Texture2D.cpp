#include "engine/render/Texture2D.h"

#include <pixman.h>
#include <png.h>

#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint32_t> pixels) {
  auto* t = new Texture2D();
  if (width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(pixels);
    t->image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, t->pixels_.data(), width * 4);
    t->opaque_ = true;
    for (uint32_t p : t->pixels_) {
      if ((p >> 24) != 0xff) {
        t->opaque_ = false;
        break;
      }
    }
  }
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createEmpty() {
  auto* t = new Texture2D();
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createWithFile(const std::string& path) {
  auto bytes = FileUtils::readFile(path);
  if (!bytes) {
    log("picture %s cannot be read", path.c_str());
    return nullptr;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) {
    log("picture %s is not a readable PNG: %s", path.c_str(), image.message);
    return nullptr;
  }
  image.format = PNG_FORMAT_BGRA;  // a8r8g8b8 in little-endian memory
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), w * 4, nullptr)) {
    log("picture %s is not a readable PNG: %s", path.c_str(), image.message);
    png_image_free(&image);
    return nullptr;
  }
  for (uint32_t& p : pixels) {
    const uint32_t a = p >> 24;
    if (a == 255) continue;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
  }
  return createWithPixels(w, h, std::move(pixels));
}

Texture2D::~Texture2D() {
  if (image_) pixman_image_unref(image_);
}

uint32_t Texture2D::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

}  // namespace engine
