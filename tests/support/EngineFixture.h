#pragma once
// A clean director for each test: window of windowSize() points, fixed 1/60 s frames, captured log.
// Input helpers queue the event as a host would and step one frame, so the handlers have run when
// they return. Points are GL window points (origin bottom left).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

struct EngineFixture : ::testing::Test {
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override;
  void TearDown() override;
  // Override to run a test in another window size.
  virtual engine::Size windowSize() const { return engine::Size(1024, 768); }
  void setWindowSize(float width, float height);

  void step(int frames = 1);
  // Runs after every frame that the fixture steps (input helpers included).
  virtual void afterFrame() {}
  // Whole frames of 1/60 s covering `seconds` (rounded to the nearest frame).
  void stepSeconds(double seconds);

  void touchDown(int id, engine::Vec2 glPoint);
  void touchMove(int id, engine::Vec2 glPoint);
  void touchUp(int id, engine::Vec2 glPoint);
  void touchCancel(int id, engine::Vec2 glPoint);
  // Down, one frame, up, one frame (touch id 0).
  void tap(engine::Vec2 glPoint);
  void pressBack();

  std::vector<std::string> logLines() const;
  void clearLog();
  bool logContains(const std::string& text) const;
  // Captured lines that contain `text`, and lines equal to `line`.
  int logCount(const std::string& text) const;
  int logCountExact(const std::string& line) const;

 private:
  void queueTouch(int phase, int id, engine::Vec2 glPoint);
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
  int listener_ = 0;
};
