#pragma once
// A picture in memory: premultiplied 32-bit pixels (pixman's a8r8g8b8, rows top to bottom).
// One texture point is one pixel. A texture of size 0 stands in for a missing picture.
//
// A texture can also be made while its picture is still being decoded on another thread (the
// texture cache does so): its size is known at once, and whatever reads its pixels (data(),
// pixmanImage(), pixelAt(), isOpaque()) first waits for them, from any thread. A body that turns out
// unreadable then logs one line and leaves the picture transparent at its size.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

typedef union pixman_image pixman_image_t;

namespace engine {

class DecodeJob;

class Texture2D : public Ref {
 public:
  // Takes premultiplied a8r8g8b8 pixels, `width * height` of them, rows top to bottom.
  static Texture2D* createWithPixels(int width, int height, std::vector<uint32_t> pixels);
  static Texture2D* createEmpty();
  // Decodes a PNG file; null (with one log line naming it) when it is missing or unreadable.
  static Texture2D* createWithFile(const std::string& path);
  // The same for a file already in memory; `path` names it in the log line.
  static Texture2D* createWithPngData(const std::string& path, const std::vector<uint8_t>& bytes);
  // A picture of the given size whose pixels `job` delivers; `path` names it if they cannot be had.
  static Texture2D* createDecoding(int width, int height, std::shared_ptr<DecodeJob> job, std::string path);
  ~Texture2D() override;

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

  uint32_t* data() {
    awaitPixels();
    return bits_;
  }
  const uint32_t* data() const {
    awaitPixels();
    return bits_;
  }
  int stride() const { return width_ * 4; }
  // A pixman view of the pixels (null for an empty texture).
  pixman_image_t* pixmanImage() const {
    awaitPixels();
    return image_;
  }
  // The pixel at (x, y), y counted from the top; 0 outside.
  uint32_t pixelAt(int x, int y) const;
  // True when every pixel had alpha 255 when the pixels were handed in; lets an OVER become a copy.
  // Whoever writes into data() afterwards calls markModified().
  bool isOpaque() const {
    awaitPixels();
    return opaque_;
  }
  // False while the pixels are still being decoded.
  bool hasPixels() const { return ready_.load(std::memory_order_acquire); }
  // Waits for the pixels (at once for a texture that has them).
  void awaitPixels() const {
    if (!hasPixels()) finishDecoding();
  }
  void markModified() {
    opaque_ = false;
    spansKnown_ = false;
    ++version_;
  }
  // For whoever has just set every pixel to transparent black.
  void markTransparent();
  // Per pixel row, two columns: the first and the last pixel that is not transparent black (first >
  // last for a row without one). Null when not known: the pixels were written since they were handed
  // in. Lets a draw skip the parts of the picture that leave every destination unchanged.
  const int32_t* rowSpans() const {
    awaitPixels();
    return spansKnown_ && !spans_.empty() ? spans_.data() : nullptr;
  }
  // Per pixel row, the same way: the first and the last pixel of a run of pixels of alpha 255 (the
  // longest one). Null when not known, as rowSpans(). Lets a later draw hide what lies under it.
  const int32_t* opaqueRuns() const {
    awaitPixels();
    return spansKnown_ && !spans_.empty() ? spans_.data() + 2 * static_cast<std::size_t>(height_) : nullptr;
  }
  // The row spans (see rowSpans()) of w x h pixels, followed by their opaque runs (see opaqueRuns()).
  static std::vector<int32_t> findRowSpans(const uint32_t* pixels, int w, int h, bool opaque);
  // Changes whenever the pixels are written after creation; caches of derived pictures compare it.
  uint64_t version() const { return version_; }

 private:
  Texture2D() = default;
  // `spans`: the pixels' row spans when already found; found here otherwise.
  void setPixels(uint32_t* bits, bool opaque, std::vector<int32_t> spans = {}) const;
  void finishDecoding() const;

  int width_ = 0, height_ = 0;
  // Set once, by the first reader of a decoding texture (under decodeMutex_), before ready_.
  // The pixels are in pixels_ when handed in, in decoded_ when they came from a decoder.
  mutable std::vector<uint32_t> pixels_;
  mutable std::unique_ptr<uint32_t[]> decoded_;
  mutable uint32_t* bits_ = nullptr;
  mutable pixman_image_t* image_ = nullptr;
  mutable bool opaque_ = false;
  mutable std::vector<int32_t> spans_;  // see rowSpans() and opaqueRuns(), set with the pixels
  mutable bool spansKnown_ = false;
  std::string name_;
  uint64_t version_ = 0;

  mutable std::atomic<bool> ready_{true};
  mutable std::mutex decodeMutex_;
  mutable std::shared_ptr<DecodeJob> job_;
  std::string path_;  // of a decoding texture, for the log line
};

}  // namespace engine
