// The builder map with every builder and every idle recipe running: one frame = one director step
// (actions, timers) and one software render of the whole scene. Each opening position is measured;
// the counters give the scene's sprite count and how many of them touch the window.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchGame.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

void countSprites(Node* node, const AffineTransform& parentToWorld, const Rect& window, int& all, int& shown) {
  const AffineTransform toWorld = parentToWorld * node->getNodeToParentTransform();
  if (dynamic_cast<Sprite*>(node)) {
    ++all;
    const Size s = node->getContentSize();
    if (node->isVisible() && toWorld.applyToRect(Rect(0, 0, s.width, s.height)).intersectsRect(window))
      ++shown;
  }
  for (Node* child : node->getChildren()) countSprites(child, toWorld, window, all, shown);
}

Scene* enterMap(int width, int height, int level) {
  bench::prepareGame(width, height, level);
  Director* director = Director::getInstance();
  director->runWithScene(Zozera_Rurovad_Ede::scene());
  // Let every recipe get going (the bees grow, the road cleaner drives off).
  for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);
  return director->getRunningScene();
}

void BM_MapFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2)), level = static_cast<int>(state.range(3));
  Renderer renderer(w, h, threads);
  Scene* scene = enterMap(w, h, level);
  Director* director = Director::getInstance();
  for (auto _ : state) {
    director->mainLoop(1.0f / 60);
    renderer.render(director->getRunningScene());
    benchmark::DoNotOptimize(renderer.pixels());
  }
  int all = 0, shown = 0;
  countSprites(scene, AffineTransform::identity(), Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), all,
               shown);
  state.counters["sprites"] = all;
  state.counters["on_window"] = shown;
  state.counters["threads"] = renderer.threadCount();
  bench::finishGame();
}

void MapArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 0})
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{2048, 1536}})
      for (int level = 1; level <= 6; ++level) b->Args({w, h, threads, level});
}

}  // namespace

// threads 0 = one per core; the last argument is the opening position (the site number).
BENCHMARK(BM_MapFrame)->Apply(MapArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
