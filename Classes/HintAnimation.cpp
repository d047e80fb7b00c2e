/*
 * Shows a tap hint as a ring whose size pulses at a given point, and remembers the last touch in
 * the layer's own space. Both sprites are made once in init and kept transparent far off screen;
 * RoundHint and HideRoundHint then only move, fade and scale the same ring, so a new hint replaces
 * the old one.
 */
#include "HintAnimation.h"

#include "DesignSpace.h"
#include "engine/action/Actions.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

using namespace engine;

bool HintAnimation::init() {
  if (!Layer::init()) return false;
  setTouchEnabled(true);
  const float s = DesignSpace::uniformScale();

  hand_ = Sprite::create("Indication_Hand.png");
  ring_ = Sprite::create("Indication.png");
  if (!hand_ || !ring_) return false;
  hand_->setScale(s);
  hand_->setPosition(kCreatedParkX, kCreatedParkY);
  addChild(hand_);
  hand_->setOpacity(0);

  ring_->setScale(s);
  ring_->setPosition(kCreatedParkX, kCreatedParkY);
  addChild(ring_);
  ring_->setOpacity(0);
  return true;
}

void HintAnimation::RoundHint(Vec2 point, float delay) {
  const float s = DesignSpace::uniformScale();
  ring_->setScale(s);
  ring_->stopAllActions();
  reorderChild(ring_, kRingZ);
  // The fade-in waits for the delay; a ring that is already opaque stays so.
  ring_->runAction(Sequence::create({DelayTime::create(delay), FadeTo::create(0.01f, 255), ScaleTo::create(0, 0.8f * s)}));
  // At the new point at once: a host testing taps against the ring's box sees it there already.
  ring_->setVisible(true);
  ring_->setPosition(point);
  // Runs beside the delayed fade-in, so the ring already pulses unseen during the delay. One cycle
  // takes 0.5 + 0.01 + 0.5 + 0.01 = 1.02 s.
  auto* pulse = Sequence::create({ScaleTo::create(0.5f, 0.3f * s), DelayTime::create(0.01f),
                                  ScaleTo::create(0.5f, 0.8f * s), DelayTime::create(0.01f)});
  ring_->runAction(RepeatForever::create(pulse));
}

void HintAnimation::HideRoundHint() {
  // Must come before the opacity is set to 0, or a waiting fade would turn the parked ring opaque
  // again. The scale stays wherever the pulse stopped; RoundHint resets it.
  ring_->stopAllActions();
  ring_->setPosition(kHiddenParkX, kHiddenParkY);
  ring_->setOpacity(0);
}

void HintAnimation::storeTouch(const std::vector<Touch*>& touches) {
  if (touches.empty() || !touches[0]) return;
  touchPoint_ = convertTouchToNodeSpace(touches[0]);
}

void HintAnimation::onTouchesBegan(const std::vector<Touch*>& touches, Event*) { storeTouch(touches); }
void HintAnimation::onTouchesMoved(const std::vector<Touch*>& touches, Event*) { storeTouch(touches); }
void HintAnimation::onTouchesEnded(const std::vector<Touch*>& touches, Event*) { storeTouch(touches); }
