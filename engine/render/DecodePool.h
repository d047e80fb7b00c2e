#pragma once
// Picture decodes off the main thread. A DecodeJob holds a PNG file that png::scanPng accepted and,
// once run, its pixels or libpng's message. The pool's workers take jobs in the order they were
// handed in; whoever needs a job's result first and finds it not yet started runs it on its own
// thread instead of waiting behind the queue, so results never depend on the pool (nor on its
// size, nor on whether it still exists at exit). The job owns its bytes and its result: a texture
// that goes away while its decode runs just drops its share.
//
// The pool is separate from the Renderer's band pool: that one runs one frame's bands at a time and
// blocks its caller, while decodes run while the main thread goes on building the scene.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/PngDecode.h"

namespace engine {

class DecodeJob {
 public:
  DecodeJob(std::vector<uint8_t> bytes, const png::Layout& layout);
  DecodeJob(const DecodeJob&) = delete;
  DecodeJob& operator=(const DecodeJob&) = delete;

  // The result, decoding it here first when no worker has started it; waits while one runs it.
  // Call once: the pixels are moved out to the caller.
  png::Decoded take();
  // A job nobody waits for any more: not started, it is skipped.
  void cancel();
  // For the pool's workers: runs the job unless someone else has taken it.
  void runIfQueued();

 private:
  enum class State { Queued, Running, Done, Cancelled };
  void run();

  std::mutex mutex_;
  std::condition_variable done_;
  State state_ = State::Queued;
  std::vector<uint8_t> bytes_;
  png::Layout layout_;
  png::Decoded result_;
};

class DecodePool {
 public:
  // The process's pool; its threads start with the first job.
  static DecodePool& instance();
  // threads <= 0: one per core but one (at least one, at most 8).
  explicit DecodePool(int threads = 0);
  ~DecodePool();
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  void submit(std::shared_ptr<DecodeJob> job);
  int threadCount() const { return threads_; }

 private:
  void work();

  int threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<DecodeJob>> queue_;
  std::vector<std::thread> workers_;
  bool quit_ = false;
};

}  // namespace engine
