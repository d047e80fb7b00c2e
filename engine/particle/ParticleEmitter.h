#pragma once
// The particle simulation, apart from the node that shows it. Storage for every particle is allocated
// when the emitter is set up (and when the total changes), never while it steps.
// Emission: maxParticles / particleLifespan per second while active, for `duration` seconds (below 0:
// endless); then it stops by itself and the live particles finish their lives.
// Each particle keeps the point it was emitted from (`origin`, in whatever space the owner chooses)
// and its offset from there (`pos`, in the emitter's own units), so an owner can let particles stay
// behind or move with the emitter.
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Types.h"
#include "engine/particle/ParticleConfig.h"

namespace engine {

struct Particle {
  Vec2 origin;
  Vec2 pos;
  Color4F color, deltaColor;
  float size = 0, deltaSize = 0;
  float rotation = 0, deltaRotation = 0;  // degrees, positive clockwise like node rotation
  float timeToLive = 0, life = 0;
  // gravity mode
  Vec2 dir;
  float radialAccel = 0, tangentialAccel = 0;
  // radius mode (radians)
  float angle = 0, radiansPerSecond = 0, radius = 0, deltaRadius = 0;
};

class ParticleEmitter {
 public:
  void init(const ParticleConfig& config, uint64_t seed);

  // Ages the live particles by dt, then emits the particles due in dt at `origin`.
  void update(float dt, Vec2 origin);
  // No new particles; the live ones finish.
  void stop();
  // Clears the live particles and starts emitting again from the beginning of the duration.
  void reset();
  // Starts emitting again from the beginning of the duration, keeping the live particles and the
  // emission rhythm: restarting every frame gives a steady stream, not a flicker of fresh particles.
  void restart();
  bool isActive() const { return active_; }

  int count() const { return count_; }
  const Particle& particle(int i) const { return particles_[static_cast<std::size_t>(i)]; }

  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  int getTotalParticles() const { return total_; }
  // Reallocates the storage; live particles beyond the new total are dropped.
  void setTotalParticles(int total);
  float getEmissionRate() const { return emissionRate_; }
  void setEmissionRate(float rate) { emissionRate_ = rate > 0 ? rate : 0; }
  double getElapsed() const { return elapsed_; }
  const ParticleConfig& config() const { return config_; }

 private:
  float random11();  // uniform in [-1, 1]
  void addParticle(Vec2 origin);
  void stepParticle(Particle& p, float dt) const;

  ParticleConfig config_;
  std::vector<Particle> particles_;
  int count_ = 0;
  int total_ = 0;
  float duration_ = -1;
  float emissionRate_ = 0;
  double emitCounter_ = 0;
  double elapsed_ = 0;
  bool active_ = true;
  uint64_t rng_ = 1;
};

}  // namespace engine
