#pragma once
// Asset lookup by name and the writable directory. Asset names are used exactly as written
// (blanks, apostrophes and parentheses included) and are looked up in the search paths in order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& instance();

  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  void addSearchPath(const std::string& path);

  // Full path of an asset, or empty when no search path has it. Absolute paths are taken as they are.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

  // The directory for the settings file and the screenshot; ends with '/'. Created when set.
  void setWritablePath(const std::string& dir);
  const std::string& getWritablePath() const { return writablePath_; }

  static std::optional<std::vector<uint8_t>> readFile(const std::string& path);
  // Writes to a temporary file beside `path`, fsyncs and renames it over `path`.
  static bool writeFileAtomically(const std::string& path, const void* data, std::size_t size);

 private:
  std::vector<std::string> searchPaths_;
  std::string writablePath_ = "./";
};

}  // namespace engine
