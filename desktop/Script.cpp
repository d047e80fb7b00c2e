/*
 * Parses a test script into commands and plays them against a ScriptDriver. parseScript checks the
 * whole text first; ScriptRunner::run then queues input on the driver and steps it frame by frame,
 * so the script's time is counted in frames. Meanwhile a log listener gathers lines under a mutex,
 * and expect and expect-not search and empty that list. Failed checks and shots are counted
 * without stopping the run, and the count decides the exit status.
 */
#include "desktop/Script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/base/Log.h"

namespace desktop {

namespace {

// A day of frames is the longest a single command may take; beyond that it is a typo.
constexpr double kMaxSeconds = 86400;

// Strips '\r' too, so files with CRLF line ends parse the same.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// An empty string fails in from_chars. The finite test refuses "inf" and "nan", which from_chars
// would accept.
bool number(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

}  // namespace

long framesFor(double seconds, double interval) {
  // Guards the division. At an interval of 1/60, 0.5 seconds give 30 frames, 0.01 gives 1 (0.6
  // rounded) and 0.008 gives 0 (0.48 rounded).
  if (interval <= 0) return 0;
  return std::lround(seconds / interval);
}

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, ScriptError& error) {
  using Kind = ScriptCommand::Kind;
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++lineNo;
    auto fail = [&](const std::string& msg) {
      error = {lineNo, msg};
      return std::nullopt;
    };
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const auto sp = line.find_first_of(" \t");
    const std::string verb = line.substr(0, sp);
    const std::string rest = sp == std::string::npos ? std::string() : trim(line.substr(sp));
    ScriptCommand c;
    c.line = lineNo;

    // expect takes the rest of the line as it stands, '#' included: log lines may contain one.
    if (verb == "expect" || verb == "expect-not") {
      if (rest.empty()) return fail(verb + " needs a text");
      c.kind = verb == "expect" ? Kind::Expect : Kind::ExpectNot;
      c.text = rest;
      out.push_back(c);
      continue;
    }
    // Cuts a trailing comment: "10 20 # ok" becomes "10 20". This holds for shot as well, so its
    // file name cannot contain '#'.
    const std::string args = trim(rest.substr(0, rest.find('#')));
    const std::vector<std::string> w = words(args);
    std::vector<double> n(w.size());
    // Succeeds only if there are exactly count words and all are numbers. The checks below call it
    // first in their || chain, because n is empty when there are no words and n[0] would then be
    // out of range.
    auto numbers = [&](std::size_t count) {
      if (w.size() != count) return false;
      for (std::size_t i = 0; i < count; ++i)
        if (!number(w[i], n[i])) return false;
      return true;
    };

    if (verb == "wait") {
      if (!numbers(1) || n[0] < 0 || n[0] > kMaxSeconds) return fail("wait wants seconds from 0 to 86400");
      c.kind = Kind::Wait;
      c.seconds = n[0];
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
      if (!numbers(2)) return fail(verb + " wants X Y");
      c.kind = verb == "tap" ? Kind::Tap : verb == "down" ? Kind::Down : verb == "move" ? Kind::Move : Kind::Up;
      c.a = engine::Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
    } else if (verb == "drag") {
      if (!numbers(5) || n[4] < 0 || n[4] > kMaxSeconds) return fail("drag wants X1 Y1 X2 Y2 SECONDS");
      c.kind = Kind::Drag;
      c.a = engine::Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
      c.b = engine::Vec2(static_cast<float>(n[2]), static_cast<float>(n[3]));
      c.seconds = n[4];
    } else if (verb == "back" || verb == "quit") {
      if (!w.empty()) return fail(verb + " takes no arguments");
      c.kind = verb == "back" ? Kind::Back : Kind::Quit;
    } else if (verb == "shot") {
      // File names may hold blanks, so the whole rest of the line is the name.
      if (args.empty()) return fail("shot wants FILE.png");
      const std::string& f = args;
      // Five characters are the least that leave a name before ".png". The ending is
      // case-sensitive.
      if (f.size() < 5 || f.compare(f.size() - 4, 4, ".png") != 0) return fail("shot wants a .png file name");
      c.kind = Kind::Shot;
      c.text = f;
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    out.push_back(c);
  }
  return out;
}

ScriptRunner::ScriptRunner() {
  // Collecting starts at construction, not in run, so lines logged during launch count for the
  // first expect. The listener holds this, which is why the runner cannot be copied and must
  // unregister itself when it is destroyed.
  listener_ = engine::addLogListener([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  });
}

ScriptRunner::~ScriptRunner() { engine::removeLogListener(listener_); }

// Matches any part of a line. The list is emptied whether or not the text was found, so of two
// expects in a row the second sees only what was logged after the first.
bool ScriptRunner::takeExpect(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool found = false;
  for (const std::string& l : lines_)
    if (l.find(text) != std::string::npos) {
      found = true;
      break;
    }
  lines_.clear();
  return found;
}

int ScriptRunner::run(const std::vector<ScriptCommand>& commands, ScriptDriver& driver,
                      const std::string& shotsDir) {
  using Kind = ScriptCommand::Kind;
  using Phase = ScriptDriver::Phase;
  int failures = 0;
  bool open = true;
  // Once the driver says stop, open stays false and the driver is not stepped again, however many
  // frames a command still asks for.
  auto frame = [&] {
    if (open) open = driver.frame();
    return open;
  };
  for (const ScriptCommand& c : commands) {
    // Commands left over after the window is closed are skipped and do not count as failures.
    if (!open) break;
    switch (c.kind) {
      case Kind::Wait:
        for (long i = framesFor(c.seconds, driver.frameInterval()); i > 0 && frame(); --i) {
        }
        break;
      case Kind::Tap:
        driver.touch(Phase::Began, c.a);
        // Press and release fall in separate frames, so the program runs a frame with the finger
        // down.
        frame();
        driver.touch(Phase::Ended, c.a);
        frame();
        break;
      case Kind::Down:
      case Kind::Move:
      case Kind::Up:
        driver.touch(c.kind == Kind::Down ? Phase::Began : c.kind == Kind::Move ? Phase::Moved : Phase::Ended, c.a);
        frame();
        break;
      case Kind::Drag: {
        driver.touch(Phase::Began, c.a);
        frame();
        // At least one step, so a drag of 0 seconds still moves. With 30 steps from x 0 to x 90
        // the first move is at 3 and the last, at t = 1, exactly on the end point.
        const long steps = std::max(1L, framesFor(c.seconds, driver.frameInterval()));
        for (long i = 1; i <= steps && open; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(steps);
          driver.touch(Phase::Moved, engine::Vec2(c.a.x + (c.b.x - c.a.x) * t, c.a.y + (c.b.y - c.a.y) * t));
          frame();
        }
        driver.touch(Phase::Ended, c.b);
        frame();
        break;
      }
      case Kind::Back:
        driver.back();
        frame();
        break;
      case Kind::Shot: {
        std::filesystem::path p(c.text);
        // An absolute name ignores shotsDir.
        if (p.is_relative() && !shotsDir.empty()) p = std::filesystem::path(shotsDir) / p;
        std::error_code ec;
        // The error is not looked at here: if the directory is missing, writing the shot fails and
        // is reported below.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        if (!driver.shot(p.string())) {
          std::fprintf(stderr, "script line %d: shot could not be written to %s\n", c.line, p.c_str());
          ++failures;
        }
        break;
      }
      case Kind::Expect:
        // Runs no frame of its own, so it sees what the commands before it caused to be logged.
        if (!takeExpect(c.text)) {
          std::fprintf(stderr, "script line %d: expect failed: \"%s\" was not logged since the last expect\n",
                       c.line, c.text.c_str());
          ++failures;
        }
        break;
      case Kind::ExpectNot:
        if (takeExpect(c.text)) {
          std::fprintf(stderr, "script line %d: expect-not failed: \"%s\" was logged since the last expect\n",
                       c.line, c.text.c_str());
          ++failures;
        }
        break;
      case Kind::Quit:
        return failures ? 1 : 0;
    }
  }
  return failures ? 1 : 0;
}

}  // namespace desktop
