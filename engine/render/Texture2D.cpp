/*
 * Gives a picture's pixels their pixman view and the per-row column ranges that let draws skip or
 * hide work. The factories that have pixels at hand pass through setPixels, which builds the image
 * and stores or computes the ranges. A texture made by createDecoding starts with its size and a
 * job only; the first reader to call awaitPixels runs finishDecoding, which installs the job's
 * result under a mutex and then publishes it through ready_. Each factory autoreleases what it
 * returns, so a caller that keeps a texture must retain it.
 */
#include "engine/render/Texture2D.h"

#include <pixman.h>

#include <algorithm>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/DecodePool.h"
#include "engine/render/PngDecode.h"

namespace engine {

namespace {
bool allOpaque(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels)
    if ((p >> 24) != 0xff) return false;
  return true;
}

// Eight pixels at p all transparent black (the fixed-size loop vectorises).
bool zero8(const uint32_t* p) {
  uint32_t any = 0;
  for (int k = 0; k < 8; ++k) any |= p[k];
  return any == 0;
}

// Eight pixels at p all of alpha 255; none of them.
bool opaque8(const uint32_t* p) {
  uint32_t all = ~0u;
  for (int k = 0; k < 8; ++k) all &= p[k];
  return (all >> 24) == 0xff;
}
bool noneOpaque8(const uint32_t* p) {
  uint32_t any = 0;
  for (int k = 0; k < 8; ++k) any |= static_cast<uint32_t>((p[k] >> 24) == 0xff);
  return any == 0;
}

// The longest run of pixels of alpha 255 in px[a, b): its first and last column (first > last: none).
void longestOpaqueRun(const uint32_t* px, int a, int b, int32_t* lo, int32_t* hi) {
  *lo = 0;
  *hi = -1;
  int start = -1;
  // Ends the current run at `end` (exclusive). The comparison is strict, so the leftmost of
  // equally long runs stays: with opaque columns 2..4 and 6..8 the result is 2 and 4. With nothing
  // found yet the length to beat is 0.
  auto close = [&](int end) {
    if (start >= 0 && end - start > *hi + 1 - *lo) {
      *lo = start;
      *hi = end - 1;
    }
    start = -1;
  };
  int x = a;
  while (x < b) {
    if (x + 8 <= b) {
      if (opaque8(px + x)) {
        if (start < 0) start = x;
        x += 8;
        continue;
      }
      if (noneOpaque8(px + x)) {
        close(x);
        x += 8;
        continue;
      }
    }
    // A mixed block advances by one pixel only, then the block tests are tried again from there,
    // so blocks need no alignment. If columns 0..2 alone are opaque, the run closes at x = 3.
    if ((px[x] >> 24) == 0xff) {
      if (start < 0) start = x;
    } else {
      close(x);
    }
    ++x;
  }
  close(b);
}

}  // namespace

// The result holds 4 * h values: the row spans in the first half, the opaque runs in the second.
// Rows must be contiguous, w pixels each.
std::vector<int32_t> Texture2D::findRowSpans(const uint32_t* px, int w, int h, bool opaque) {
  const std::size_t rows = static_cast<std::size_t>(std::max(h, 0));
  std::vector<int32_t> spans(4 * rows);
  int32_t* out = spans.data();
  int32_t* runs = spans.data() + 2 * rows;
  for (int y = 0; y < h; ++y, px += w, out += 2, runs += 2) {
    if (opaque) {
      out[0] = runs[0] = 0;
      out[1] = runs[1] = w - 1;
      continue;
    }
    int a = 0;
    while (a + 8 <= w && zero8(px + a)) a += 8;
    while (a < w && px[a] == 0) ++a;
    if (a == w) {
      out[0] = runs[0] = w;
      out[1] = runs[1] = -1;
      continue;
    }
    // The backward scan needs no lower bound because px[a] is known to be non-zero. With w = 20
    // and only column 9 set, a stops at 9 and b goes 20, 12, then 10, which gives the span 9..9.
    int b = w;
    while (b - 8 > a && zero8(px + b - 8)) b -= 8;
    while (px[b - 1] == 0) --b;
    out[0] = a;
    out[1] = b - 1;
    // Opaque pixels are never zero, so none can lie outside [a, b).
    longestOpaqueRun(px, a, b, &runs[0], &runs[1]);
  }
  return spans;
}

// `bits` is not copied: pixels_ or decoded_ must own it for as long as image_ exists.
void Texture2D::setPixels(uint32_t* bits, bool opaque, std::vector<int32_t> spans) const {
  bits_ = bits;
  image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, bits_, width_ * 4);
  opaque_ = opaque;
  // A decode on the pool has already found them, off the reader's thread.
  spans_ = spans.size() == 4 * static_cast<std::size_t>(height_) ? std::move(spans)
                                                                 : findRowSpans(bits_, width_, height_, opaque);
  spansKnown_ = true;
}

void Texture2D::markTransparent() {
  opaque_ = false;
  awaitPixels();
  // No row span, no opaque run.
  for (std::size_t k = 0; k < spans_.size(); k += 2) {
    spans_[k] = width_;
    spans_[k + 1] = -1;
  }
  spansKnown_ = !spans_.empty();
  ++version_;
}

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint32_t> pixels) {
  auto* t = new Texture2D();
  // A size that does not match the pixel count yields an empty texture, not null.
  if (width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(pixels);
    t->setPixels(t->pixels_.data(), allOpaque(t->pixels_));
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
  return createWithPngData(path, *bytes);
}

Texture2D* Texture2D::createWithPngData(const std::string& path, const std::vector<uint8_t>& bytes) {
  png::Layout layout;
  png::Decoded d = png::scanPng(bytes.data(), bytes.size(), &layout)
                       ? png::decodePng(bytes.data(), bytes.size(), layout)
                       : png::decodePngReference(bytes.data(), bytes.size());
  if (!d.ok) {
    log("picture %s is not a readable PNG: %s", path.c_str(), d.message.c_str());
    return nullptr;
  }
  auto* t = new Texture2D();
  t->width_ = d.width;
  t->height_ = d.height;
  t->decoded_ = std::move(d.pixels);
  t->setPixels(t->decoded_.get(), d.opaque);
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createDecoding(int width, int height, std::shared_ptr<DecodeJob> job, std::string path) {
  auto* t = new Texture2D();
  t->width_ = width;
  t->height_ = height;
  t->job_ = std::move(job);
  t->path_ = std::move(path);
  // Must be cleared before the texture is handed out, or a reader would take the null bits_ as
  // final.
  t->ready_.store(false, std::memory_order_release);
  t->autorelease();
  return t;
}

void Texture2D::finishDecoding() const {
  std::lock_guard<std::mutex> lock(decodeMutex_);
  // Another reader may have finished while this one waited for the lock; the mutex already orders
  // the memory, so a relaxed load is enough.
  if (ready_.load(std::memory_order_relaxed)) return;
  png::Decoded d = job_->take();
  // From here on the destructor finds no job to cancel.
  job_.reset();
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (d.ok && d.width == width_ && d.height == height_) {
    decoded_ = std::move(d.pixels);
    setPixels(decoded_.get(), d.opaque, std::move(d.rowSpans));
  } else {
    // The size stays what the header said, so the nodes laid out with it keep their places.
    static std::mutex logMutex;  // readers on several threads: one line at a time to the listeners
    {
      std::lock_guard<std::mutex> logLock(logMutex);
      log("picture %s is not a readable PNG: %s", path_.c_str(),
          d.ok ? "its size differs from its header" : d.message.c_str());
    }
    pixels_.assign(count, 0u);
    setPixels(pixels_.data(), false);
  }
  // Comes last: the release store pairs with the acquire load in hasPixels(), so a reader that
  // sees true also sees the fields set above.
  ready_.store(true, std::memory_order_release);
}

Texture2D::~Texture2D() {
  if (job_) job_->cancel();
  // The image only borrows the pixels, and it goes before the members that own them are destroyed.
  if (image_) pixman_image_unref(image_);
}

uint32_t Texture2D::pixelAt(int x, int y) const {
  // Answered from the size alone, without waiting for a decode.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  awaitPixels();
  return bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

}  // namespace engine
