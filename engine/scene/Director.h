#pragma once
// The one director: it holds the running scene and drives frames. One frame (mainLoop) does, in order:
// 1. the queued host calls and input events (touches, back key, functions posted from other threads),
// 2. the actions, 3. the timers, 4. a pending scene change, 5. the draw hook, 6. the pool drain.
// replaceScene only records the new scene; the swap happens at step 4, so code after the call still
// runs on the old scene. The old scene then gets onExit and cleanup and is released at once.
// While the animation is stopped frames step neither actions nor timers, and the first frame after
// it starts again is charged at most one frame interval.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/base/Geometry.h"

namespace engine {

class ActionManager;
class GLView;
class Scene;
class Scheduler;
class TouchDispatcher;

class Director {
 public:
  static Director* getInstance();

  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return runningScene_; }
  // Changes each time another scene starts running (and at reset): the touch dispatcher tells by it
  // under which running scene a touch began. Game thread only.
  uint64_t getRunningSceneSerial() const { return runningSceneSerial_; }

  // The design resolution of the GL view (1024 x 768 while there is none).
  Size getWinSize() const;
  GLView* getOpenGLView() const { return glView_; }
  void setOpenGLView(GLView* view);
  // View coordinates (origin top left, y down) to GL (origin bottom left, y up), in window points.
  Vec2 convertToGL(const Vec2& view) const;
  Vec2 convertToUI(const Vec2& gl) const;

  void stopAnimation();
  void startAnimation();
  bool isAnimating() const { return animating_; }
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return animationInterval_; }
  void setDisplayStats(bool show) { displayStats_ = show; }
  bool isDisplayStats() const { return displayStats_; }
  // Re-applies the drawing defaults after a GL context rebuild; nothing to do for the software renderer.
  void setGLDefaultValues() {}

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }

  // One frame of `dt` seconds.
  void mainLoop(float dt);
  // The host's renderer draws the running scene here (step 5).
  void setDrawHook(std::function<void(Scene*)> hook) { drawHook_ = std::move(hook); }

  // Thread-safe: runs `fn` on the game thread at the start of the next frame.
  void performFunctionInGameThread(std::function<void()> fn);

  // Input entry points (any thread); the events are delivered at the start of the next frame.
  // Coordinates are view coordinates in window points.
  void handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]);
  void handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]);
  void handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]);
  void handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]);
  void handleBackKey();

  uint64_t getTotalFrames() const { return totalFrames_; }
  double getTotalTime() const { return totalTime_; }

  // Ends the running scene (cleanup, release), clears timers, actions, the pending scene, the queues
  // and the touches in flight, drains the pool and restores the defaults. The GL view stays.
  void reset();

 private:
  Director();
  ~Director();
  void setNextScene();
  void runQueued();
  enum class TouchPhase { Began, Moved, Ended, Cancelled };
  void queueTouches(TouchPhase phase, int n, const int ids[], const float xs[], const float ys[]);

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<TouchDispatcher> touchDispatcher_;
  Scene* runningScene_ = nullptr;  // retained
  Scene* nextScene_ = nullptr;     // retained
  uint64_t runningSceneSerial_ = 0;
  GLView* glView_ = nullptr;       // retained
  bool animating_ = true;
  bool justResumed_ = false;
  double animationInterval_ = 1.0 / 60;
  bool displayStats_ = false;
  uint64_t totalFrames_ = 0;
  double totalTime_ = 0;
  std::function<void(Scene*)> drawHook_;
  std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace engine
