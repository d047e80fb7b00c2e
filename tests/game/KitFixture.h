#pragma once
// The game fixture for the scene-kit tests: frames also move the simulated audio clock on, so a test
// can ask how long a sound was heard.
#include <cmath>

#include "KitHostScene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/GameFixture.h"

struct KitFixture : GameFixture {
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      step();
      audio().advance(kFrame);
    }
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
  void tapAndAdvance(engine::Vec2 p) {
    touchDown(0, p);
    audio().advance(kFrame);
    touchUp(0, p);
    audio().advance(kFrame);
  }

  // Runs a kit host scene and returns its layer.
  KitHostLayer* runHost(const KitHostOptions& options = {}) {
    KitHostLayer* layer = nullptr;
    engine::Scene* s = KitHostLayer::scene(options, &layer);
    engine::Director::getInstance()->runWithScene(s);
    frames(1);
    return layer;
  }

  // A bare running scene for components tested on their own.
  engine::Scene* runEmptyScene() {
    engine::Scene* s = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(s);
    frames(1);
    return s;
  }
};
