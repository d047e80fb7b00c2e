#pragma once
// A transparent layer that fires celebration bursts: ResetParticle stores the kind and point and
// schedules ResetTimer once after the delay. There is one pending burst at most: a second call before
// the timer fires keeps the first call's time but takes the second call's kind and point. Every burst
// adds a new particle system to the layer (they stay until the layer goes) and plays "particle.mp3".
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class ParticleSetup : public engine::Layer {
 public:
  ENGINE_CREATE_FUNC(ParticleSetup)
  bool init() override;

  // `point` is in this layer's space, already mapped from design space by the caller.
  void ResetParticle(bool phaseComplete, engine::Vec2 point, float delay);
  // The one-shot timer: builds the stored burst.
  void ResetTimer(float dt);

  static constexpr int kToolComplete = 0;
  static constexpr int kPhaseComplete = 1;
  static constexpr int kBurstZ = 10000;

  int getBurstKind() const { return burstKind_; }
  engine::Vec2 getBurstPoint() const { return burstPoint_; }
  engine::Vec2 getTouchPoint() const { return touchPoint_; }

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 protected:
  ParticleSetup() = default;

 private:
  void storeTouch(const std::vector<engine::Touch*>& touches);

  engine::Vec2 touchPoint_;
  int burstKind_ = 0;
  engine::Vec2 burstPoint_;
};
