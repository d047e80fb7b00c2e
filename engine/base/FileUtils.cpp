/*
 * Finds assets by walking the search paths, and reads or writes whole files. The first directory
 * in the list that holds a name wins, and the writable path is not searched. The static read and
 * write functions use neither setting and take their paths as given.
 */
#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"

namespace engine {

FileUtils& FileUtils::instance() {
  static FileUtils f;
  return f;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }
void FileUtils::addSearchPath(const std::string& path) { searchPaths_.push_back(path); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  std::error_code ec;
  if (name.front() == '/') return std::filesystem::is_regular_file(name, ec) ? name : std::string();
  for (const auto& dir : searchPaths_) {
    // An empty entry gets no slash, so the name is then tried relative to the working directory.
    std::string p = dir;
    if (!p.empty() && p.back() != '/') p += '/';
    p += name;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

void FileUtils::setWritablePath(const std::string& dir) {
  // Replacing an empty name keeps the back() call below valid.
  writablePath_ = dir.empty() ? "./" : dir;
  if (writablePath_.back() != '/') writablePath_ += '/';
  std::error_code ec;
  std::filesystem::create_directories(writablePath_, ec);
  if (ec) log("writable directory %s cannot be created: %s", writablePath_.c_str(), ec.message().c_str());
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
    return false;
  }
  const auto* p = static_cast<const char*>(data);
  std::size_t left = size;
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // The call was interrupted before writing anything, so the same bytes are tried again.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // A write may take only part of the data; the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even after a failed write.
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    log("cannot write %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
