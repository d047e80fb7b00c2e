/*
 * Records a frame's draws into one context and then composites them into the frame's pixels in
 * horizontal bands shared out among threads. beginFrame empties the recording and starts it with a
 * black clear, the caller or a scene adds draws, and endFrame runs the bands and waits for them
 * before it drops the recording. The pool's threads live as long as the renderer and sleep between
 * frames.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"

namespace engine {

// Runs job(0..count-1) on the workers and the calling thread; returns when every index is done.
class Renderer::Pool {
 public:
  explicit Pool(int threads) {
    // Starts at 1 because the thread that calls run works too: 4 threads means 3 workers, and 1
    // means none, so run loops inline.
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }
  ~Pool() {
    {
      // Set under the lock so that a worker between testing its wait condition and going to sleep
      // cannot miss the wake-up.
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }
  int size() const { return static_cast<int>(workers_.size()) + 1; }

  void run(int count, const std::function<void(int)>& job) {
    if (workers_.empty() || count <= 1) {
      for (int i = 0; i < count; ++i) job(i);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_.store(&job);
      count_.store(count);
      next_.store(0);
      pending_ = count;
      ++generation_;
    }
    wake_.notify_all();
    drain();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_.store(nullptr);
  }

 private:
  void drain() {
    int finished = 0;
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
      (*job_.load())(i);
      ++finished;
    }
    if (finished > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ -= finished;
      if (pending_ == 0) done_.notify_all();
    }
  }
  void work() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The generation number tells a new run from a spurious wake-up; a worker that slept
        // through several runs joins only the latest.
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
      }
      drain();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // Atomic: a worker late from the previous run may still be reading them.
  std::atomic<const std::function<void(int)>*> job_{nullptr};
  std::atomic<int> count_{0};
  int pending_ = 0;
  std::atomic<int> next_{0};
  uint64_t generation_ = 0;
  bool quit_ = false;
};

namespace {
int defaultThreads() {
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, 32u));
}
}  // namespace

Renderer::Renderer(int width, int height, int threads) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  frame_ = Texture2D::createWithPixels(
      width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xff000000u));
  frame_->retain();
  context_ = std::make_unique<PixmanRenderContext>(frame_, PixmanRenderContext::Mode::Record);
  pool_ = std::make_unique<Pool>(threads > 0 ? threads : defaultThreads());
}

Renderer::~Renderer() {
  pool_.reset();
  context_.reset();
  frame_->release();
}

int Renderer::threadCount() const { return pool_->size(); }

PixmanRenderContext& Renderer::beginFrame() {
  context_->reset();
  context_->clear(0, 0, 0, 1);
  return *context_;
}

void Renderer::endFrame() {
  const int h = height();
  // A few bands per thread evens out uneven scenes; bands under 16 rows cost more than they give.
  const int bands = std::clamp(h / 16, 1, pool_->size() * 3);
  // With h = 100 and 4 threads there are 6 bands, cut at 0, 16, 33, 50, 66, 83 and 100: each
  // starts where the previous one ends, so the cuts leave no gap or overlap.
  const std::function<void(int)> job = [this, h, bands](int i) {
    context_->executeBand(h * i / bands, h * (i + 1) / bands);
  };
  pool_->run(bands, job);
  context_->reset();
  frame_->markModified();
}

void Renderer::render(Node* scene) {
  PixmanRenderContext& ctx = beginFrame();
  if (scene) scene->visit(ctx, ctx.windowToTarget());
  endFrame();
}

bool Renderer::saveFrame(const std::string& path) const { return Image::savePng(path, *frame_); }

}  // namespace engine
