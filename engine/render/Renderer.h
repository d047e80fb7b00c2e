#pragma once
// The window's frame buffer: W x H premultiplied pixels, rows top to bottom. A frame is recorded first
// (the scene visits a recording context) and then composited in horizontal bands on a small pool of
// threads made once; every band clips every command to itself, so the picture does not depend on the
// number of threads. Window points map onto pixels through windowToTarget (identity by default).
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/PixmanRenderContext.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Node;

class Renderer {
 public:
  // threads <= 0: one per core.
  Renderer(int width, int height, int threads = 0);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int width() const { return frame_->getPixelsWide(); }
  int height() const { return frame_->getPixelsHigh(); }
  int threadCount() const;
  void setWindowToTarget(const AffineTransform& t) { context_->setWindowToTarget(t); }

  // Clears to opaque black and draws the scene (null: just the black frame).
  void render(Node* scene);
  // The same frame in two steps, for drawing without nodes: beginFrame() clears the recording and
  // returns the context to draw into; endFrame() composites it.
  PixmanRenderContext& beginFrame();
  void endFrame();

  const Texture2D& frame() const { return *frame_; }
  const uint32_t* pixels() const { return frame_->data(); }
  // The pixel at (x, y), y counted from the top.
  uint32_t pixelAt(int x, int y) const { return frame_->pixelAt(x, y); }
  bool saveFrame(const std::string& path) const;

 private:
  class Pool;
  Texture2D* frame_;  // retained
  std::unique_ptr<PixmanRenderContext> context_;
  std::unique_ptr<Pool> pool_;
};

}  // namespace engine
