/*
 * Drives the shared Director for a test: it installs a view, advances frames by a fixed time step,
 * feeds in input and records log lines. Touch helpers meet in queueTouch, which converts the
 * point, calls the director's handler and then steps, so afterFrame runs after input too. A
 * listener fills the log buffer, and the query methods read it under the same mutex.
 */
#include "support/EngineFixture.h"

#include <algorithm>

#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "support/TestPaths.h"

using namespace engine;

void EngineFixture::SetUp() {
  setLogToStderr(false);
  // The callback captures this, so it must be unregistered before the fixture is destroyed;
  // TearDown does that.
  listener_ = addLogListener([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.push_back(line);
  });
  Director::getInstance()->reset();
  const Size size = windowSize();
  setWindowSize(size.width, size.height);
  FileUtils::instance().setSearchPaths({testing_support::assetDir()});
  seedRandom(1);
}

void EngineFixture::TearDown() {
  // Reset while the listener is still registered, so lines logged during the reset still reach
  // log_.
  Director::getInstance()->reset();
  removeLogListener(listener_);
  setLogToStderr(true);
}

void EngineFixture::setWindowSize(float width, float height) {
  GLView* view = GLView::create("test");
  view->setFrameSize(width, height);
  // Design size equals frame size, so an 800x600 window is also 800x600 points, without scaling.
  view->setDesignResolutionSize(width, height, ResolutionPolicy::SHOW_ALL);
  Director::getInstance()->setOpenGLView(view);
}

void EngineFixture::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    Director::getInstance()->mainLoop(kFrame);
    afterFrame();
  }
}

// 0.25 s gives 15 frames; 0.008 s is 0.48 of a frame, rounds to 0 and steps nothing.
void EngineFixture::stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds * 60.0))); }

void EngineFixture::queueTouch(int phase, int id, Vec2 glPoint) {
  Director* d = Director::getInstance();
  const Vec2 view = d->convertToUI(glPoint);
  const int ids[] = {id};
  const float xs[] = {view.x}, ys[] = {view.y};
  switch (phase) {
    case 0: d->handleTouchesBegin(1, ids, xs, ys); break;
    case 1: d->handleTouchesMove(1, ids, xs, ys); break;
    case 2: d->handleTouchesEnd(1, ids, xs, ys); break;
    default: d->handleTouchesCancel(1, ids, xs, ys); break;
  }
  step();
}

void EngineFixture::touchDown(int id, Vec2 p) { queueTouch(0, id, p); }
void EngineFixture::touchMove(int id, Vec2 p) { queueTouch(1, id, p); }
void EngineFixture::touchUp(int id, Vec2 p) { queueTouch(2, id, p); }
void EngineFixture::touchCancel(int id, Vec2 p) { queueTouch(3, id, p); }

void EngineFixture::tap(Vec2 p) {
  touchDown(0, p);
  touchUp(0, p);
}

void EngineFixture::pressBack() {
  Director::getInstance()->handleBackKey();
  step();
}

std::vector<std::string> EngineFixture::logLines() const {
  std::lock_guard<std::mutex> lock(logMutex_);
  return log_;
}

void EngineFixture::clearLog() {
  std::lock_guard<std::mutex> lock(logMutex_);
  log_.clear();
}

int EngineFixture::logCount(const std::string& text) const {
  std::lock_guard<std::mutex> lock(logMutex_);
  // Counts lines, not occurrences: a line holding the text twice adds 1, and an empty text matches
  // every line.
  return static_cast<int>(
      std::count_if(log_.begin(), log_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

int EngineFixture::logCountExact(const std::string& line) const {
  std::lock_guard<std::mutex> lock(logMutex_);
  return static_cast<int>(std::count(log_.begin(), log_.end(), line));
}

bool EngineFixture::logContains(const std::string& text) const {
  std::lock_guard<std::mutex> lock(logMutex_);
  for (const auto& l : log_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}
