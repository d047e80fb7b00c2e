#pragma once
// The program's command line and the defaults it falls back on (data directory, device language).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
  int width = 1024;
  int height = 768;
  std::optional<std::string> lang;  // --lang; unset: from the locale
  std::string dataDir;              // resolved: --data-dir or the per-user default
  std::string assetsDir;            // resolved: --assets or the build tree's assets
  std::optional<uint64_t> seed;
  bool headless = false;
  std::string script;    // --script
  std::string shotsDir;  // --shots-dir; relative shot names go here (empty: the working directory)
  double fpsCap = 0;     // --frames-per-second-cap N; 0: the director's animation interval
  std::string windowShot;  // hidden --window-shot FILE: the window's first frames, read back, as PNG
  bool help = false;
};

// Parses argv. On a bad argument returns nullopt and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// $XDG_DATA_HOME/brindlewerks, else ~/.local/share/brindlewerks (absolute XDG paths only).
std::string defaultDataDir(const char* xdgDataHome, const char* home);
// The language part of a locale value ("fr_FR.UTF-8" gives "fr"); empty for C, POSIX or no value.
std::string languageFromLocale(const char* value);
// LC_ALL, then LC_MESSAGES, then LANG (the first that is set and not empty).
std::string languageFromEnvironment();

}  // namespace desktop
