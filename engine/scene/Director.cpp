/*
 * Keeps the running scene and turns a call per frame into queued work, stepping, a scene swap,
 * drawing and a pool drain. Host input and posted functions go into a queue guarded by a mutex,
 * and mainLoop empties it before stepping anything, so touches reach the dispatcher on the thread
 * that calls mainLoop. A requested scene waits in nextScene_ with its own retain, which
 * setNextScene hands over to runningScene_.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

namespace engine {

Director* Director::getInstance() {
  // Never destroyed: nodes that outlive main still reach it from their destructors.
  static Director* instance = new Director();
  return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()) {}

Director::~Director() = default;

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    log("runWithScene: no scene given; nothing runs");
    return;
  }
  if (runningScene_) {
    replaceScene(scene);
    return;
  }
  // The scene is retained and recorded before onEnter, so a replaceScene call made inside onEnter
  // finds a running scene and just queues the change.
  scene->retain();
  runningScene_ = scene;
  ++runningSceneSerial_;
  scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
  if (!scene) {
    log("replaceScene: no scene given; the running scene stays");
    return;
  }
  if (!runningScene_) {
    runWithScene(scene);
    return;
  }
  // Retaining comes before the pending scene is released: asking twice for the same scene could
  // otherwise drop its last reference.
  scene->retain();
  // A second request in the same frame wins; the first scene never enters.
  if (nextScene_) nextScene_->release();
  nextScene_ = scene;
}

void Director::setNextScene() {
  if (!nextScene_) return;
  Scene* old = runningScene_;
  Scene* next = nextScene_;
  // Cleared before the handlers run, so a replaceScene call from onExit or onEnter is kept for the
  // next frame's swap.
  nextScene_ = nullptr;
  if (old == next) {
    // runningScene_ already has its own retain, so the pending one is given back and the scene
    // neither exits nor enters.
    next->release();
    return;
  }
  if (old) {
    old->onExit();
    old->cleanup();
  }
  runningScene_ = next;
  ++runningSceneSerial_;
  next->onEnter();
  if (old) old->release();
}

Size Director::getWinSize() const {
  if (glView_) return glView_->getDesignResolutionSize();
  return Size(1024, 768);
}

void Director::setOpenGLView(GLView* view) {
  if (view == glView_) return;
  if (view) view->retain();
  if (glView_) glView_->release();
  glView_ = view;
}

// With a window 768 high, y = 100 from the top becomes 668 from the bottom; convertToUI does the
// same subtraction and gives 100 again.
Vec2 Director::convertToGL(const Vec2& view) const { return Vec2(view.x, getWinSize().height - view.y); }

Vec2 Director::convertToUI(const Vec2& gl) const { return Vec2(gl.x, getWinSize().height - gl.y); }

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
  if (animating_) return;
  animating_ = true;
  justResumed_ = true;
}

void Director::setAnimationInterval(double seconds) {
  if (seconds > 0) animationInterval_ = seconds;
}

void Director::performFunctionInGameThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(std::move(fn));
}

void Director::runQueued() {
  std::deque<std::function<void()>> batch;
  {
    // The lock covers just the swap. The mutex is not recursive, so a function that posts more
    // work would deadlock if it ran under the lock.
    std::lock_guard<std::mutex> lock(queueMutex_);
    batch.swap(queue_);
  }
  // Work posted while these run waits for the next frame.
  for (auto& fn : batch) fn();
}

void Director::queueTouches(TouchPhase phase, int n, const int ids[], const float xs[], const float ys[]) {
  if (n <= 0 || !ids || !xs || !ys) return;
  // The points are copied because delivery waits for a later runQueued, when the caller's arrays
  // may be gone.
  std::vector<TouchDispatcher::Point> points;
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) points.push_back({ids[i], Vec2(xs[i], ys[i])});
  TouchDispatcher::Phase p = phase == TouchPhase::Began   ? TouchDispatcher::Phase::Began
                             : phase == TouchPhase::Moved ? TouchDispatcher::Phase::Moved
                             : phase == TouchPhase::Ended ? TouchDispatcher::Phase::Ended
                                                          : TouchDispatcher::Phase::Cancelled;
  performFunctionInGameThread([this, p, points = std::move(points)] { touchDispatcher_->dispatchTouches(p, points); });
}

void Director::handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]) {
  queueTouches(TouchPhase::Began, n, ids, xs, ys);
}
void Director::handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]) {
  queueTouches(TouchPhase::Moved, n, ids, xs, ys);
}
void Director::handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]) {
  queueTouches(TouchPhase::Ended, n, ids, xs, ys);
}
void Director::handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]) {
  queueTouches(TouchPhase::Cancelled, n, ids, xs, ys);
}

void Director::handleBackKey() {
  performFunctionInGameThread([this] { touchDispatcher_->dispatchBackKey(); });
}

void Director::mainLoop(float dt) {
  runQueued();
  if (animating_) {
    if (dt < 0) dt = 0;
    // The time spent stopped is not charged to the first frame after the restart.
    if (justResumed_) dt = std::min(dt, static_cast<float>(animationInterval_));
    // With the default interval, a first dt of 2 s after a restart counts as about 0.0167 s; later
    // frames are charged in full.
    justResumed_ = false;
    totalTime_ += dt;
    scheduler_->holdNewTimers(true);
    actionManager_->update(dt);
    scheduler_->update(dt);
  }
  // Runs while the animation is stopped too, and before the draw hook, so the hook gets the new
  // scene in the frame of the swap.
  setNextScene();
  if (animating_) {
    if (drawHook_ && runningScene_) drawHook_(runningScene_);
    ++totalFrames_;
  }
  AutoreleasePool::instance().drain();
}

void Director::reset() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
  }
  touchDispatcher_->reset();
  if (nextScene_) {
    nextScene_->release();
    nextScene_ = nullptr;
  }
  if (runningScene_) {
    Scene* old = runningScene_;
    runningScene_ = nullptr;
    // The serial goes up rather than back to 0, so a value noted before the reset does not match a
    // later scene's.
    ++runningSceneSerial_;
    old->onExit();
    old->cleanup();
    old->release();
  }
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  scheduler_->holdNewTimers(false);
  AutoreleasePool::instance().drain();
  animating_ = true;
  justResumed_ = false;
  animationInterval_ = 1.0 / 60;
  displayStats_ = false;
  totalFrames_ = 0;
  totalTime_ = 0;
  drawHook_ = nullptr;
}

}  // namespace engine
