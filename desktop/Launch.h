#pragma once
// What both hosts do before the first frame: seed, asset and data paths, the device language, the GL
// view of the window size, and the application delegate's launch.
#include <memory>

#include "desktop/Options.h"
#include "engine/platform/Application.h"

namespace desktop {

void configureEngine(const Options& options);
// Makes the GL view (frame size width x height) and the delegate, then runs it as the phone's start-up
// entry does. The delegate lives as long as the returned pointer.
std::unique_ptr<engine::Application> launchApplication(int width, int height);
// Ends the running scene and releases what the director holds, before the delegate goes.
void shutDown(std::unique_ptr<engine::Application>& app);

}  // namespace desktop
