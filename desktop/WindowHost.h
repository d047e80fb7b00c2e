#pragma once
#include "desktop/Options.h"

namespace desktop {

// Opens the window and runs until it is closed; with --script the script drives it through synthetic
// mouse and key events (the path a real mouse takes) and `shot` reads the window back.
int runWindow(const Options& options);

}  // namespace desktop
