#pragma once
// A picture in memory: premultiplied 32-bit pixels (pixman's a8r8g8b8, rows top to bottom).
// One texture point is one pixel. A texture of size 0 stands in for a missing picture.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

typedef union pixman_image pixman_image_t;

namespace engine {

class Texture2D : public Ref {
 public:
  // Takes premultiplied a8r8g8b8 pixels, `width * height` of them, rows top to bottom.
  static Texture2D* createWithPixels(int width, int height, std::vector<uint32_t> pixels);
  static Texture2D* createEmpty();
  // Decodes a PNG file; null (with one log line naming it) when it is missing or unreadable.
  static Texture2D* createWithFile(const std::string& path);
  ~Texture2D() override;

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }
  int stride() const { return width_ * 4; }
  // A pixman view of the pixels (null for an empty texture).
  pixman_image_t* pixmanImage() const { return image_; }
  // The pixel at (x, y), y counted from the top; 0 outside.
  uint32_t pixelAt(int x, int y) const;
  // True when every pixel had alpha 255 when the pixels were handed in; lets an OVER become a copy.
  // Whoever writes into data() afterwards calls markModified().
  bool isOpaque() const { return opaque_; }
  void markModified() {
    opaque_ = false;
    ++version_;
  }
  // Changes whenever the pixels are written after creation; caches of derived pictures compare it.
  uint64_t version() const { return version_; }

 private:
  Texture2D() = default;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  pixman_image_t* image_ = nullptr;
  std::string name_;
  bool opaque_ = false;
  uint64_t version_ = 0;
};

}  // namespace engine
