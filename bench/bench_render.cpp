// Frame time of one fixed scene: a full-window background and 200 translucent sprites of 40 to 200
// pixels a side, scaled 0.8 to 1.2 times the window factor, every third one turning, every fourth
// tinted, all drawn over.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BlobPicture.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

RefPtr<Texture2D> makePicture(int w, int h, uint32_t seed, bool opaque) {
  return RefPtr<Texture2D>(Texture2D::createWithPixels(w, h, bench::blobPixels(w, h, seed, opaque)));
}

struct Scene {
  RefPtr<Node> root;
  std::vector<Sprite*> turning;
};

Scene buildScene(int width, int height) {
  const double factor = width / 1024.0;
  Scene s;
  s.root = RefPtr<Node>(Node::create());
  auto* bg = Sprite::createWithTexture(makePicture(1024, 768, 1, true));
  bg->setPosition(width / 2.0f, height / 2.0f);
  bg->setScale(static_cast<float>(factor));
  s.root->addChild(bg);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> side(40, 200);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200; ++i) {
    // Drawn in this order (height before width, y before x) since the scene was first made so.
    const int h = side(rng), w = side(rng);
    auto* sp = Sprite::createWithTexture(makePicture(w, h, i, false));
    const double y = unit(rng), x = unit(rng);
    sp->setPosition(static_cast<float>(x * width), static_cast<float>(y * height));
    sp->setScale(static_cast<float>((0.8 + 0.4 * unit(rng)) * factor));
    if (i % 3 == 0) {
      sp->setRotation(static_cast<float>(unit(rng) * 360));
      s.turning.push_back(sp);
    }
    if (i % 4 == 0) sp->setColor(Color3B{static_cast<uint8_t>(128 + i % 127), 200, static_cast<uint8_t>(i % 255)});
    s.root->addChild(sp);
  }
  return s;
}

void BM_RenderFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  Renderer renderer(w, h, threads);
  Scene scene = buildScene(w, h);
  for (auto _ : state) {
    for (Sprite* sp : scene.turning) sp->setRotation(sp->getRotation() + 1.5f);
    renderer.render(scene.root);
    benchmark::DoNotOptimize(renderer.pixels());
  }
  state.counters["threads"] = renderer.threadCount();
  AutoreleasePool::instance().drain();
}

}  // namespace

// threads 0 = one per core.
BENCHMARK(BM_RenderFrame)->Args({1024, 768, 0})->Args({2048, 1536, 0})->Args({1024, 768, 1})->Args({2048, 1536, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
