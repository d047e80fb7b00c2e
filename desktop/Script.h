#pragma once
// The test script: one command a line, '#' starts a comment. Points are window points in GL
// convention (origin bottom left). The whole file is parsed before anything runs, so a malformed line
// never leaves a half-played run behind.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace desktop {

struct ScriptCommand {
  enum class Kind { Wait, Tap, Down, Move, Up, Drag, Back, Shot, Expect, ExpectNot, Quit };
  Kind kind = Kind::Wait;
  int line = 0;
  double seconds = 0;  // wait, drag
  engine::Vec2 a;      // the point; the start of a drag
  engine::Vec2 b;      // the end of a drag
  std::string text;    // shot file, expected (or refused) text
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses the text of a script; on the first malformed line returns nullopt and fills `error`.
std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, ScriptError& error);

// What a script runs against: the headless host or the window.
class ScriptDriver {
 public:
  enum class Phase { Began, Moved, Ended };
  virtual ~ScriptDriver() = default;
  // One frame. False when the program should stop (the window was closed).
  virtual bool frame() = 0;
  virtual double frameInterval() const = 0;
  // Queued for the next frame; the point is in GL window points.
  virtual void touch(Phase phase, engine::Vec2 glPoint) = 0;
  virtual void back() = 0;
  virtual bool shot(const std::string& path) = 0;
};

// Runs the commands, collecting the engine log for `expect` and `expect-not` (a text that must not have
// been logged since the last of either). Returns the exit status: 0 when every expect held and every
// shot was written, 1 otherwise. Failures are printed with their line numbers.
class ScriptRunner {
 public:
  ScriptRunner();
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  int run(const std::vector<ScriptCommand>& commands, ScriptDriver& driver, const std::string& shotsDir);

 private:
  // Whether `text` was logged since the last expect; forgets what was logged.
  bool takeExpect(const std::string& text);
  int listener_ = 0;
  std::mutex mutex_;  // the renderer's threads may log too
  std::vector<std::string> lines_;
};

// Whole frames covering `seconds` at `interval` (rounded to the nearest frame).
long framesFor(double seconds, double interval);

}  // namespace desktop
