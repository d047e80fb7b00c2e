#pragma once
// Where tests find their fixtures, the generated assets and the source tree.
#include <string>

namespace testing_support {
std::string dataDir();    // tests/data in the source tree
std::string assetDir();   // assets generated into the build tree
std::string sourceDir();  // the repository root
std::string makeTempDir(const std::string& prefix);  // a fresh empty directory under /tmp
}
