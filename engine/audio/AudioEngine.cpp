#include "engine/audio/AudioEngine.h"

#include <atomic>
#include <cmath>

#include "engine/audio/simulated/SimulatedAudioEngine.h"

namespace engine {

namespace {
std::unique_ptr<AudioEngine>& slot() {
  static std::unique_ptr<AudioEngine> instance;
  return instance;
}
}  // namespace

AudioEngine& AudioEngine::getInstance() {
  auto& s = slot();
  if (!s) s = std::make_unique<SimulatedAudioEngine>();
  return *s;
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
  auto& s = slot();
  // The old player goes first so that its sounds end before the new one starts any.
  s.reset();
  s = engine ? std::move(engine) : std::make_unique<SimulatedAudioEngine>();
}

unsigned AudioEngine::nextEffectId() {
  static std::atomic<unsigned> next{1};
  unsigned id = next.fetch_add(1, std::memory_order_relaxed);
  // 2^32 plays will not happen in one run; still, never hand out 0.
  if (id == 0) id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

float AudioEngine::clampVolume(float volume) {
  if (std::isnan(volume)) return 0.0f;
  return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

}  // namespace engine
