/*
 * Holds typed settings in a map in memory and carries them to and from one JSON file. The first
 * read, write or flush loads the file through ensureLoaded; after that, getters and setters work
 * on the map alone, and flush writes the whole map back. A value set but not flushed is therefore
 * lost on reload or exit. The public calls that touch the map take the mutex, while ensureLoaded,
 * loadLocked and filePathLocked expect it to be held already, since a std::mutex cannot be locked
 * twice by one thread.
 */
#include "engine/storage/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Moves a corrupt file out of the way under the first free "<path>.corrupt-<n>".
std::string setAside(const std::string& path) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = path + ".corrupt-" + std::to_string(n);
    // With ".corrupt-1" already there, the file becomes ".corrupt-2", so earlier copies are kept.
    // An empty result means that the rename failed or that all 9999 names are taken.
    if (std::filesystem::exists(aside, ec)) continue;
    std::filesystem::rename(path, aside, ec);
    return ec ? std::string() : aside;
  }
  return {};
}

// The double that prints as the float's shortest form (0.1f is written as 0.1, not 0.100000001...);
// it still reads back as the same float.
double shortestDouble(float f) {
  char buf[32];
  // Without a precision, to_chars writes the fewest digits that identify the float. It adds no
  // terminating zero, so the string is built from the range it filled.
  const auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

}  // namespace

SettingsStore& SettingsStore::getInstance() {
  static SettingsStore store;
  return store;
}

std::string SettingsStore::filePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return filePathLocked();
}

std::string SettingsStore::filePathLocked() const {
  std::string dir = dir_ ? *dir_ : FileUtils::instance().getWritablePath();
  // The slash is added only where it is missing: "/data/app" and "/data/app/" both give
  // "/data/app/settings.json".
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + kFileName;
}

void SettingsStore::ensureLoaded() {
  if (!loaded_) loadLocked();
}

void SettingsStore::loadLocked() {
  // Set before the read, so a missing or broken file is not tried again on each access; only
  // reload or resetForTests reads it once more.
  loaded_ = true;
  values_.clear();
  const std::string path = filePathLocked();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;

  const auto bytes = FileUtils::readFile(path);
  std::string problem;
  // Filled apart from values_ and moved in only when the file as a whole was usable.
  std::map<std::string, Value> loaded;
  if (!bytes) {
    problem = "cannot be read";
  } else {
    // With exceptions off, a syntax error gives a discarded value instead of a throw.
    json doc = json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      problem = "is not valid JSON";
    } else if (!doc.is_object()) {
      problem = "is not a JSON object";
    } else {
      // A value that fits none of the store's types is dropped on its own; the rest is kept.
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        const json& v = it.value();
        std::string unfit;
        // The JSON type alone decides the stored type: 2 becomes an int and 2.0 a float, so
        // getFloatForKey on a hand-written 2 returns its default.
        if (v.is_boolean()) {
          loaded.emplace(it.key(), v.get<bool>());
        } else if (v.is_number_integer()) {
          // Signed and unsigned JSON integers both land here; only the int range is ours.
          const bool fits = v.is_number_unsigned()
                                ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                      v.get<std::int64_t>() <= std::numeric_limits<int>::max();
          // The range was tested in the value's own signedness, so the cast cannot wrap:
          // 2147483647 is kept, 2147483648 is dropped.
          if (fits)
            loaded.emplace(it.key(), static_cast<int>(v.get<std::int64_t>()));
          else
            unfit = "an integer out of range";
        } else if (v.is_number_float()) {
          // An integer too long for 64 bits is parsed as a double and so lands here, stored as a
          // float if it is in range.
          const double d = v.get<double>();
          // Below FLT_MAX plus half a float step, the value rounds to a finite float.
          constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
          if (std::isfinite(d) && std::fabs(d) < kFloatLimit)
            loaded.emplace(it.key(), static_cast<float>(d));
          else
            unfit = "a number out of range";
        } else if (v.is_string()) {
          loaded.emplace(it.key(), v.get<std::string>());
        } else {
          unfit = "a value of the wrong type";
        }
        if (!unfit.empty())
          log("settings: %s has %s for \"%s\"; that value is dropped, the others are kept", path.c_str(),
              unfit.c_str(), it.key().c_str());
      }
    }
  }
  if (problem.empty()) {
    values_ = std::move(loaded);
    return;
  }
  // Moved away before anything can be flushed, so the next write does not replace contents that
  // might still be recovered by hand.
  const std::string aside = setAside(path);
  if (aside.empty())
    log("settings: %s %s and cannot be moved aside; starting from defaults", path.c_str(), problem.c_str());
  else
    log("settings: %s %s; kept as %s, starting from defaults", path.c_str(), problem.c_str(), aside.c_str());
}

void SettingsStore::reload() {
  std::lock_guard<std::mutex> lock(mutex_);
  loadLocked();
}

void SettingsStore::resetForTests(const std::string& dir) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dir.empty()) {
    dir_.reset();
  } else {
    dir_ = dir;
    // A failure to create the directory is not reported; the load below then finds no file and the
    // store starts empty.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  loadLocked();
}

// A null key, an unknown key and a value of another type all give the default; nothing is
// converted between int, float and bool. The result is a copy, so it stays valid after the lock is
// released.
template <typename T>
T SettingsStore::get(const char* key, T defaultValue) {
  if (!key) return defaultValue;
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

void SettingsStore::set(const char* key, Value value) {
  if (!key) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Loading has to come first: otherwise the first later access would load the file and clear the
  // value just set.
  ensureLoaded();
  values_[key] = value;
}

bool SettingsStore::getBoolForKey(const char* key, bool defaultValue) { return get<bool>(key, defaultValue); }
int SettingsStore::getIntegerForKey(const char* key, int defaultValue) { return get<int>(key, defaultValue); }
float SettingsStore::getFloatForKey(const char* key, float defaultValue) { return get<float>(key, defaultValue); }
std::string SettingsStore::getStringForKey(const char* key, const std::string& defaultValue) {
  return get<std::string>(key, defaultValue);
}

void SettingsStore::setBoolForKey(const char* key, bool value) { set(key, value); }
void SettingsStore::setIntegerForKey(const char* key, int value) { set(key, value); }
void SettingsStore::setStringForKey(const char* key, const std::string& value) { set(key, value); }

void SettingsStore::setFloatForKey(const char* key, float value) {
  if (!std::isfinite(value)) {
    log("settings: refused a non-finite value for \"%s\"", key ? key : "");
    return;
  }
  set(key, value);
}

bool SettingsStore::flush() {
  // The lock is held through the write: two flushes must not share the temporary file.
  std::lock_guard<std::mutex> lock(mutex_);
  // Without this, a flush before any other access would replace the existing file with an empty
  // object.
  ensureLoaded();
  json doc = json::object();
  for (const auto& [key, value] : values_) {
    if (const bool* b = std::get_if<bool>(&value))
      doc[key] = *b;
    else if (const int* i = std::get_if<int>(&value))
      doc[key] = *i;
    else if (const std::string* text = std::get_if<std::string>(&value))
      doc[key] = *text;
    else
      doc[key] = shortestDouble(std::get<float>(value));
  }
  // Keys are arbitrary bytes; invalid UTF-8 is replaced rather than failing the whole write.
  const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // On failure the map is untouched, so the caller can simply flush again.
  return FileUtils::writeFileAtomically(filePathLocked(), text.data(), text.size());
}

}  // namespace engine
