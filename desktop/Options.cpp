/*
 * Turns the command line into an Options value and works out the defaults for what was not given.
 * parseOptions walks the arguments once, checks each value as it is read and stops at the first
 * error; the directories are resolved after the loop. The locale functions stand apart:
 * parseOptions leaves lang unset, and a caller asks languageFromEnvironment when it needs a
 * language.
 */
#include "desktop/Options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#ifndef BRINDLE_BUILD_ASSET_DIR
// When the build sets no path, assets are looked for relative to the working directory.
#define BRINDLE_BUILD_ASSET_DIR "assets"
#endif

namespace desktop {

namespace {

// The whole string must be the number: "12px" stops before the end and fails. from_chars takes no
// leading blank or plus sign, no minus for an unsigned type, and reports overflow as an error.
template <typename T>
bool parseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// "1024x768" splits at index 4 into 1024 and 768. "10x20x30" fails, as "20x30" is not a number. w
// and h may be changed even on failure, so the caller must drop them then.
bool parseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  if (!parseNumber(s.substr(0, x), w) || !parseNumber(s.substr(x + 1), h)) return false;
  // Beyond this the frame buffer alone would take gigabytes.
  return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

}  // namespace

std::string usage() {
  return "usage: brindlewerks [--size WxH] [--lang CODE] [--data-dir DIR] [--assets DIR] [--seed N]\n"
         "                    [--headless --script FILE] [--shots-dir DIR] [--frames-per-second-cap N]\n";
}

// args must not contain the program name, since the first entry is already read as an option. When
// an option is repeated, the last value wins.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  std::optional<std::string> dataDir, assetsDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value, so the loop does not read it as an option. The next argument is
    // taken whatever it looks like, even with leading dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      if (!parseSize(v, o.width, o.height)) {
        error = "--size wants WxH with sides from 1 to 8192, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--lang") {
      if (!value(v)) return std::nullopt;
      o.lang = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--data-dir wants a directory";
        return std::nullopt;
      }
      dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return std::nullopt;
      assetsDir = v;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      uint64_t seed = 0;
      if (!parseNumber(v, seed)) {
        error = "--seed wants a non-negative integer, not \"" + v + "\"";
        return std::nullopt;
      }
      o.seed = seed;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--shots-dir") {
      if (!value(o.shotsDir)) return std::nullopt;
    } else if (a == "--window-shot") {
      if (!value(o.windowShot)) return std::nullopt;
    } else if (a == "--frames-per-second-cap") {
      // The value is optional: alone the flag keeps the director's own interval.
      double fps = 0;
      // The next argument is used up only if it is a number. In "--frames-per-second-cap --seed 5"
      // it is not, so --seed is read as an option in the next round.
      if (i + 1 < args.size() && parseNumber(args[i + 1], fps)) {
        ++i;
        // from_chars accepts "inf" and "nan"; the finite test is what stops NaN, for which both
        // comparisons are false.
        if (!std::isfinite(fps) || fps < 1 || fps > 1000) {
          error = "--frames-per-second-cap wants a rate from 1 to 1000";
          return std::nullopt;
        }
        o.fpsCap = fps;
      }
    } else {
      error = "unknown argument \"" + a + "\"";
      return std::nullopt;
    }
  }
  // Checked after the loop, so --script may come before or after --headless.
  if (o.headless && o.script.empty()) {
    error = "--headless needs --script FILE";
    return std::nullopt;
  }
  o.dataDir = dataDir ? *dataDir : defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  o.assetsDir = assetsDir ? *assetsDir : std::string(BRINDLE_BUILD_ASSET_DIR);
  return o;
}

std::string defaultDataDir(const char* xdgDataHome, const char* home) {
  // The XDG rules say a relative value is invalid and must be ignored.
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/brindlewerks";
  if (home && home[0]) return std::string(home) + "/.local/share/brindlewerks";
  return "brindlewerks-data";
}

std::string languageFromLocale(const char* value) {
  if (!value || !value[0]) return {};
  const std::string s(value);
  if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0 || s.rfind("C@", 0) == 0) return {};
  // The casts matter: isalpha is undefined for negative char values, which bytes above 127 can be.
  if (s.size() < 2 || !std::isalpha(static_cast<unsigned char>(s[0])) ||
      !std::isalpha(static_cast<unsigned char>(s[1])))
    return {};
  // "fil_PH" has three letters; such a language is not two-letter and stays unknown.
  if (s.size() > 2 && std::isalpha(static_cast<unsigned char>(s[2]))) return {};
  std::string code = s.substr(0, 2);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

std::string languageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // The first variable that is set decides, even if it names no language: LC_ALL=C with
    // LANG=fr_FR gives an empty result, not "fr".
    if (v && v[0]) return languageFromLocale(v);
  }
  return {};
}

}  // namespace desktop
