#pragma once
// Stand-in splash: shows the splash picture at the window centre and gives way to a placeholder title
// scene after 0.5 s. The real splash and title screens replace this file.
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class SplashScreen : public engine::Layer {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(SplashScreen)
  bool init() override;

  void RunMyScene(float dt);

 protected:
  SplashScreen() = default;

 private:
  engine::Sprite* picture_ = nullptr;
};
