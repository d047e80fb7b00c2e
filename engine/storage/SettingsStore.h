#pragma once
// Bool, int and float values by key, kept in "settings.json" in the writable directory.
//
// Values keep their type (bool, int, float or text): reading a key with a different type returns the
// default. flush() writes
// the whole store atomically (temporary file, fsync, rename), so a crash leaves either the old or the
// new file. A missing file means defaults; a corrupt one (not JSON, or not a JSON object) is renamed
// aside to "settings.json.corrupt-<n>", logged, and the store starts empty. A single value that fits
// none of the types (an integer beyond the int range, a number beyond the float range, null, a list
// or an object) is dropped alone, with one log line naming its key; the other keys are kept.
// The file is read at the first use; reload() reads it again (the host may have changed it).
// All calls are safe from any thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
 public:
  static SettingsStore& getInstance();

  bool getBoolForKey(const char* key, bool defaultValue = false);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  float getFloatForKey(const char* key, float defaultValue = 0.0f);
  // Text values carry configuration (for instance an identifier the deployment sets).
  std::string getStringForKey(const char* key, const std::string& defaultValue = std::string());

  void setBoolForKey(const char* key, bool value);
  void setIntegerForKey(const char* key, int value);
  void setStringForKey(const char* key, const std::string& value);
  // Infinite and NaN values cannot be written as JSON; they are refused (logged) and the key keeps
  // its old value.
  void setFloatForKey(const char* key, float value);

  bool flush();
  void reload();

  // Points the store at `dir` instead of the writable directory and reads it anew. An empty dir
  // goes back to the writable directory.
  void resetForTests(const std::string& dir);

  std::string filePath() const;
  static constexpr const char* kFileName = "settings.json";

 private:
  using Value = std::variant<bool, int, float, std::string>;

  SettingsStore() = default;
  void ensureLoaded();
  void loadLocked();
  std::string filePathLocked() const;
  template <typename T>
  T get(const char* key, T defaultValue);
  void set(const char* key, Value value);

  mutable std::mutex mutex_;
  bool loaded_ = false;
  std::optional<std::string> dir_;  // set by resetForTests
  std::map<std::string, Value> values_;
};

}  // namespace engine
