/*
 * Returns directories fixed at compile time by macros, and creates uniquely named temporary ones
 * that the caller has to remove.
 */
#include "support/TestPaths.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace testing_support {
std::string dataDir() { return BRINDLE_TEST_DATA_DIR; }
std::string assetDir() { return BRINDLE_TEST_ASSET_DIR; }
std::string sourceDir() { return BRINDLE_SOURCE_DIR; }

std::string makeTempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  return buf.data();
}
}  // namespace testing_support
