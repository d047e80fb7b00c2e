#pragma once
// Shared set-up of the game benchmarks: a clean director with a window of w x h points (design =
// window), the generated assets, silent audio and the start-of-game globals, the way the host sets
// things up before the first scene.
#include <memory>

#include "Globals.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"

namespace bench {

inline void prepareGame(int width, int height, int level) {
  using namespace engine;
  setLogToStderr(false);
  Director* director = Director::getInstance();
  director->reset();
  GLView* view = GLView::create("bench");
  view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
  view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), ResolutionPolicy::SHOW_ALL);
  director->setOpenGLView(view);
  FileUtils::instance().setSearchPaths({BRINDLE_BENCH_ASSET_DIR});
  AudioEngine::setInstance(std::make_unique<SimulatedAudioEngine>());
  seedRandom(1);
  resetGlobals();
  First_Play = 1;
  Level_No = level;
}

inline void finishGame() {
  engine::Director::getInstance()->reset();
  engine::AudioEngine::setInstance(nullptr);
}

}  // namespace bench
