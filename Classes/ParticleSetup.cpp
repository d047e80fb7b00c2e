/*
 * Plays a one-shot celebration: ResetParticle records what to show and where, and ResetTimer later
 * builds the particle system and plays the sound. The stored kind and point are the only link
 * between the two, so the timer acts on whatever was stored last. The touch handlers just record
 * the last point in layer space.
 */
#include "ParticleSetup.h"

#include "DesignSpace.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/particle/ParticleSystem.h"

using namespace engine;

bool ParticleSetup::init() {
  if (!Layer::init()) return false;
  setBackKeyEnabled(true);
  setTouchEnabled(true);
  return true;
}

void ParticleSetup::ResetParticle(bool phaseComplete, Vec2 point, float delay) {
  burstKind_ = phaseComplete ? kPhaseComplete : kToolComplete;
  burstPoint_ = point;
  // A pending timer keeps its first delay: the burst then takes this call's kind and point.
  scheduleOnce(schedule_selector(ParticleSetup::ResetTimer), delay);
}

void ParticleSetup::ResetTimer(float) {
  const char* file = nullptr;
  // A kind other than these two leaves here, before the sound as well as the burst.
  if (burstKind_ == kToolComplete) file = "ToolCompleteParticle.plist";
  else if (burstKind_ == kPhaseComplete) file = "PhaseCompleteParticle.plist";
  else return;

  // A missing description is logged by the particle loader; the burst is then only heard.
  if (ParticleSystem* burst = ParticleSystem::create(file)) {
    // Width and height follow the window separately; the position is used as stored, because
    // scaling it here would map it twice.
    burst->setScaleX(DesignSpace::POSX());
    burst->setScaleY(DesignSpace::POSY());
    burst->setPosition(burstPoint_);
    if (burstKind_ == kToolComplete) burst->setPositionType(ParticleSystem::PositionType::GROUPED);
    addChild(burst, kBurstZ);
    burst->resetSystem();
  }
  AudioEngine::getInstance().playEffect("particle.mp3", false);
}

void ParticleSetup::storeTouch(const std::vector<Touch*>& touches) {
  if (touches.empty() || !touches[0]) return;
  touchPoint_ = convertTouchToNodeSpace(touches[0]);
}

void ParticleSetup::onTouchesBegan(const std::vector<Touch*>& touches, Event*) { storeTouch(touches); }
void ParticleSetup::onTouchesMoved(const std::vector<Touch*>& touches, Event*) { storeTouch(touches); }

void ParticleSetup::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  storeTouch(touches);
  engine::log("\n%1f*POSX,%1f*POSY", touchPoint_.x, touchPoint_.y);
}
