// Every scene of the game: how long building it takes, what one frame of it costs while its intro
// plays, and the painting's worst input, one move event that drags the brush across the whole wall.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchGame.h"
#include "Globals.h"
#include "Phase1_PaintView.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/render/DecodePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/AllScenes.h"

using namespace engine;

namespace {

using testing_support::allScenes;
using testing_support::SceneEntry;

constexpr float kFrame = 1.0f / 60;

void prepare(int width, int height) { bench::prepareGame(width, height, 1); }
void finish() { bench::finishGame(); }

void stepSeconds(float seconds) {
  const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
  for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(kFrame);
}

// The build as the host pays it: the scene function, the pool drain that follows in the same frame,
// and the wait until every picture it asked for has its pixels (they are decoded on the decode pool
// while the scene is built; the first frame would wait for them). `build` is the part before that
// wait, in ms. The reset outside the clock ends whatever the build scheduled, so no iteration
// inherits timers. cold:1 empties the texture cache first (the pictures are decoded inside the clock,
// as on the first visit); cold:0 builds once beforehand, so only the node work is timed (every later
// visit) unless the scene itself empties the cache, as the map and the excavator do.
void BM_SceneBuild(benchmark::State& state, Scene* (*build)()) {
  const bool cold = state.range(0) != 0;
  prepare(1024, 768);
  Director* director = Director::getInstance();
  TextureCache& cache = TextureCache::getInstance();
  if (!cold) {
    build();
    AutoreleasePool::instance().drain();
    cache.awaitPixels();
    director->reset();
    Level_No = 1;
  }
  double buildSeconds = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      cache.removeAllTextures();
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    Scene* scene = build();
    benchmark::DoNotOptimize(scene);
    AutoreleasePool::instance().drain();
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cache.awaitPixels();
    state.PauseTiming();
    director->reset();
    Level_No = 1;
    state.ResumeTiming();
  }
  state.counters["textures"] = static_cast<double>(cache.size());
  state.counters["build"] = benchmark::Counter(buildSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["decoders"] = DecodePool::instance().threadCount();
  finish();
}

// One director step and one full render, a few seconds into the scene so its intro is under way.
void BM_SceneFrame(benchmark::State& state, Scene* (*build)()) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  Renderer renderer(w, h, threads);
  prepare(w, h);
  Director* director = Director::getInstance();
  Scene* built = build();
  director->runWithScene(built);
  stepSeconds(3.0f);
  const bool leftEarly = director->getRunningScene() != built;
  for (auto _ : state) {
    director->mainLoop(kFrame);
    renderer.render(director->getRunningScene());
    benchmark::DoNotOptimize(renderer.pixels());
  }
  if (leftEarly || director->getRunningScene() != built) state.SetLabel("scene changed while measured");
  state.counters["threads"] = renderer.threadCount();
  finish();
}

Touch* touchAt(const Vec2& glPoint) {
  Touch* t = Touch::create(0, Director::getInstance()->convertToUI(glPoint));
  t->retain();
  return t;
}

// A 600-point horizontal stroke through the middle of the wall in one move event: ~600 stamps into
// the canvas, then the coverage test. The roller is picked first so the stamp has its real size.
void BM_PaintLongStroke(benchmark::State& state) {
  prepare(1024, 768);
  Director* director = Director::getInstance();
  Scene* scene = Phase1_PaintView::scene();
  auto* view = static_cast<Phase1_PaintView*>(scene->getChildren().front());
  director->runWithScene(scene);
  stepSeconds(4.5f);
  if (!view->isTouchEnabled()) {
    state.SkipWithError("touch still off after the intro");
    finish();
    return;
  }

  Event began(Event::Type::TouchesBegan), moved(Event::Type::TouchesMoved), ended(Event::Type::TouchesEnded);
  {
    const Vec2 roller = view->roller()->getParent()->convertToWorldSpace(view->roller()->getPosition());
    Touch* t = touchAt(roller);
    view->onTouchesBegan({t}, &began);
    view->onTouchesEnded({t}, &ended);
    t->release();
  }
  const Rect wall = view->wallMask()->getBoundingBox();
  const Vec2 from = view->convertToWorldSpace(Vec2(wall.getMidX() - 300, wall.getMidY()));
  const Vec2 to = view->convertToWorldSpace(Vec2(wall.getMidX() + 300, wall.getMidY()));
  const Vec2 toView = director->convertToUI(to);

  for (auto _ : state) {
    state.PauseTiming();
    Touch* t = touchAt(from);
    view->onTouchesBegan({t}, &began);
    t->setTouchInfo(0, toView);
    state.ResumeTiming();
    view->onTouchesMoved({t}, &moved);
    state.PauseTiming();
    view->onTouchesEnded({t}, &ended);
    t->release();
    AutoreleasePool::instance().drain();
    state.ResumeTiming();
  }
  // A move lays one stamp per point of travel plus the one on the end point.
  state.counters["stamps"] = static_cast<double>(static_cast<int>(from.distance(to)) + 1);
  state.counters["tool"] = view->selectedTool();
  finish();
}

}  // namespace

int main(int argc, char** argv) {
  for (const SceneEntry& s : allScenes())
    benchmark::RegisterBenchmark((std::string("BM_SceneBuild/") + s.name).c_str(), BM_SceneBuild, s.make)
        ->ArgName("cold")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
  // threads 0 = one per core.
  for (const SceneEntry& s : allScenes()) {
    auto* b = benchmark::RegisterBenchmark((std::string("BM_SceneFrame/") + s.name).c_str(), BM_SceneFrame, s.make);
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{2048, 1536}})
      for (int threads : {0, 1}) b->Args({w, h, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("BM_PaintLongStroke", BM_PaintLongStroke)->Unit(benchmark::kMicrosecond)->UseRealTime();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
