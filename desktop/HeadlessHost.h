#pragma once
#include "desktop/Options.h"

namespace desktop {

// Runs the script without a window or sound device; returns the exit status (2: the script is
// malformed or unreadable).
int runHeadless(const Options& options);

}  // namespace desktop
