#pragma once
// The engine log: printf-style lines to standard error. Tests and the headless host can listen to
// every line (the script runner's `expect` reads them).
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a line exactly as given (no formatting).
void logLine(const std::string& line);

using LogListener = std::function<void(const std::string& line)>;
// Returns a handle for removeLogListener. Listeners run on the calling thread.
int addLogListener(LogListener listener);
void removeLogListener(int handle);
// Silences standard error (the listeners still hear every line); tests use it to keep output short.
void setLogToStderr(bool enabled);

}  // namespace engine
