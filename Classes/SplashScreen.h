#pragma once
// The splash: one picture for half a second, then the title screen.
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class SplashScreen : public engine::Layer {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(SplashScreen)
  ~SplashScreen() override;
  bool init() override;

  void RunMyScene(float dt);

  static constexpr float kShowSeconds = 0.5f;
  engine::Sprite* picture() const { return picture_; }

 protected:
  SplashScreen() = default;

 private:
  engine::Sprite* picture_ = nullptr;
};
