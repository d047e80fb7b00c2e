/*
 * Decodes PNG files on worker threads, or on the thread that asks for the result first. A job
 * moves from Queued to Running to Done, or from Queued to Cancelled; whoever makes the first
 * change under the job's mutex owns the decode, so it happens at most once. submit feeds the
 * queue, work drains it and take collects the result.
 */
#include "engine/render/DecodePool.h"

#include <algorithm>

#include "engine/render/Texture2D.h"

namespace engine {

DecodeJob::DecodeJob(std::vector<uint8_t> bytes, const png::Layout& layout)
    : bytes_(std::move(bytes)), layout_(layout) {}

void DecodeJob::run() {
  // Reads bytes_ without the lock: the state is Running by now, and cancel leaves the bytes alone
  // unless the job is still Queued.
  png::Decoded result = png::decodePng(bytes_.data(), bytes_.size(), layout_);
  // Here rather than at the first read: the pixels are still warm and the reader does not pay for it.
  if (result.ok)
    result.rowSpans = Texture2D::findRowSpans(result.pixels.get(), result.width, result.height, result.opaque);
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
  bytes_ = {};
  state_ = State::Done;
  done_.notify_all();
}

void DecodeJob::runIfQueued() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Queued) return;
    state_ = State::Running;
  }
  run();
}

png::Decoded DecodeJob::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ == State::Queued) {
    state_ = State::Running;
    lock.unlock();
    run();
    lock.lock();
  }
  done_.wait(lock, [this] { return state_ == State::Done || state_ == State::Cancelled; });
  return std::move(result_);
}

void DecodeJob::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::Queued) return;
  state_ = State::Cancelled;
  bytes_ = {};
  done_.notify_all();
}

DecodePool& DecodePool::instance() {
  static DecodePool pool;
  return pool;
}

DecodePool::DecodePool(int threads) {
  if (threads <= 0) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // An unknown core count is reported as 0, which gives -1 and is clamped to 1; 16 cores give 8.
    threads = std::clamp(cores - 1, 1, 8);
  }
  threads_ = threads;
}

DecodePool::~DecodePool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void DecodePool::submit(std::shared_ptr<DecodeJob> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
    if (workers_.empty())
      for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void DecodePool::work() {
  for (;;) {
    std::shared_ptr<DecodeJob> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      // Jobs still queued at shutdown are left undecoded; take runs such a job itself.
      if (quit_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job->runIfQueued();
  }
}

}  // namespace engine
