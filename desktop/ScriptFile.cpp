/*
 * Reads a script file whole and passes it to parseScript, printing either kind of failure,
 * unreadable or malformed, to stderr.
 */
#include "desktop/ScriptFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace desktop {

std::optional<std::vector<ScriptCommand>> loadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "script %s: cannot be read\n", path.c_str());
    return std::nullopt;
  }
  // A '\r' kept by binary mode does no harm; parseScript trims it.
  std::ostringstream text;
  text << in.rdbuf();
  ScriptError error;
  auto commands = parseScript(text.str(), error);
  if (!commands) std::fprintf(stderr, "script %s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
  return commands;
}

}  // namespace desktop
