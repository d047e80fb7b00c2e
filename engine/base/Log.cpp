/*
 * Formats log lines and passes them to standard error and the listeners, with one mutex guarding
 * the listener map, the handle counter and the stderr switch.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
std::map<int, LogListener> g_listeners;
int g_nextHandle = 1;
bool g_toStderr = true;
}  // namespace

void logLine(const std::string& line) {
  // Listeners are called from a copy after the lock is released, so they may log or remove
  // themselves without deadlock. One removed meanwhile can still get this line.
  std::vector<LogListener> listeners;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    for (auto& [handle, l] : g_listeners) listeners.push_back(l);
  }
  for (auto& l : listeners) l(line);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up an argument list, so it works on a copy and leaves args for the real
  // formatting.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  logLine(line);
}

int addLogListener(LogListener listener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const int handle = g_nextHandle++;
  g_listeners[handle] = std::move(listener);
  return handle;
}

void removeLogListener(int handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listeners.erase(handle);
}

void setLogToStderr(bool enabled) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_toStderr = enabled;
}

}  // namespace engine
