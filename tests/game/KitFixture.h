#pragma once
// The game fixture for the scene-kit tests, with a host scene that uses every component.
#include <cmath>
#include <string>

#include "KitHostScene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/GameFixture.h"

struct KitFixture : GameFixture {
  static constexpr double kF = 1.0 / 60;  // one frame

  // Frames until the clock reads `t` (not counted from a mark).
  void stepToClock(double t) {
    while (audio().now() < t - 1e-6) step(1);
  }

  // Runs a kit host scene and returns its layer.
  KitHostLayer* runHost(const KitHostOptions& options = {}) {
    KitHostLayer* layer = nullptr;
    engine::Scene* s = KitHostLayer::scene(options, &layer);
    engine::Director::getInstance()->runWithScene(s);
    step(1);
    return layer;
  }

  // A bare running scene for components tested on their own.
  engine::Scene* runEmptyScene() {
    engine::Scene* s = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(s);
    step(1);
    return s;
  }
};
