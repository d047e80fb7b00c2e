// brindlewerks: the desktop program. A window with sound, or a headless scripted run for tests.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/HeadlessHost.h"
#include "desktop/Options.h"
#include "desktop/WindowHost.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = desktop::parseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "brindlewerks: %s\n%s", error.c_str(), desktop::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(desktop::usage().c_str(), stdout);
    return 0;
  }
  return options->headless ? desktop::runHeadless(*options) : desktop::runWindow(*options);
}
