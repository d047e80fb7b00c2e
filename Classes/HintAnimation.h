#pragma once
// A transparent layer with a pulsing ring that shows the child where to tap. The host adds it at its
// own origin, unscaled, so points in this layer are points in the host layer. RoundHint puts the ring
// at the point at once (its box is there while it is still transparent) and fades it in after the
// delay; HideRoundHint parks it, transparent, and cancels a pending fade-in.
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

class HintAnimation : public engine::Layer {
 public:
  ENGINE_CREATE_FUNC(HintAnimation)
  bool init() override;

  void RoundHint(engine::Vec2 point, float delay);
  void HideRoundHint();

  // The ring: hosts test taps against its bounding box.
  engine::Sprite* getRing() const { return ring_; }
  engine::Sprite* getHand() const { return hand_; }
  // The last touch seen, in this layer's space.
  engine::Vec2 getTouchPoint() const { return touchPoint_; }

  // Parking points, raw window points.
  static constexpr float kCreatedParkX = 1000000, kCreatedParkY = 1000000;
  static constexpr float kHiddenParkX = 10000, kHiddenParkY = 100000;
  static constexpr int kRingZ = 100000;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

 protected:
  HintAnimation() = default;

 private:
  void storeTouch(const std::vector<engine::Touch*>& touches);

  engine::Vec2 touchPoint_;
  engine::Sprite* hand_ = nullptr;  // children of the layer
  engine::Sprite* ring_ = nullptr;
};
