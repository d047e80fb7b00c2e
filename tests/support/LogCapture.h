#pragma once
// Collects the engine's log lines while it lives, and keeps them off standard error meanwhile.
#include <string>
#include <vector>

#include "engine/base/Log.h"

struct LogCapture {
  std::vector<std::string> lines;
  int handle;
  LogCapture() : handle(engine::addLogListener([this](const std::string& l) { lines.push_back(l); })) {
    engine::setLogToStderr(false);
  }
  ~LogCapture() {
    engine::removeLogListener(handle);
    engine::setLogToStderr(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
};
