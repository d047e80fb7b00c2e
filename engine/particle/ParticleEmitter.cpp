/*
 * Simulates one particle system in an array whose first count_ slots are the live particles. init
 * copies the description, seeds the generator and sizes the array; update then ages and moves the
 * live particles through stepParticle and, while the emitter is active, fills free slots through
 * addParticle. A particle's position is kept apart from the origin it was born at, which is stored
 * beside it. The same seed, description and sequence of calls repeat the same random draws.
 */
#include "engine/particle/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
float radians(float degrees) { return degrees * kPi / 180.0f; }
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

void ParticleEmitter::init(const ParticleConfig& config, uint64_t seed) {
  config_ = config;
  config_.textureImageData.clear();  // the owner decodes the picture; no need to keep the text
  duration_ = config.duration;
  emissionRate_ = config.emissionRate();
  // An xorshift generator can never leave the state zero, so a zero seed is swapped for a non-zero
  // constant.
  rng_ = seed ? seed : 0x9e3779b97f4a7c15ull;
  setTotalParticles(config.maxParticles);
  reset();
}

// Shrinking drops the live particles beyond the new end. The emission rate stays as init worked it
// out.
void ParticleEmitter::setTotalParticles(int total) {
  total_ = std::clamp(total, 0, kMaxParticlesLimit);
  particles_.resize(static_cast<std::size_t>(total_));
  count_ = std::min(count_, total_);
}

// Ends emission only; live particles keep moving in update until their time runs out.
void ParticleEmitter::stop() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleEmitter::reset() {
  active_ = true;
  count_ = 0;
  emitCounter_ = 0;
  elapsed_ = 0;
}

// Unlike reset, this keeps the live particles and the emission time already saved up.
void ParticleEmitter::restart() {
  active_ = true;
  elapsed_ = 0;
}

float ParticleEmitter::random11() {
  // xorshift64*: small, fast and the same on every machine.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  const uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
  // The top 53 bits fit a double exactly and give 0 to just under 1, which is then stretched to
  // the range -1 to 1.
  return static_cast<float>(static_cast<double>(r >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0);
}

void ParticleEmitter::update(float dt, Vec2 origin) {
  // Written as a negated test so that NaN is refused along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;

  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<std::size_t>(i)];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // Dead: the last live particle takes its slot.
      p = particles_[static_cast<std::size_t>(count_ - 1)];
      --count_;
      // The index stays put, since the particle just moved into this slot has not been aged yet.
      continue;
    }
    stepParticle(p, dt);
    ++i;
  }

  if (!active_) return;
  // Emit only for the part of this step that lies inside the duration.
  double emitTime = dt;
  // With a duration of 1, 0.9 elapsed and a step of 0.25, emitTime is 0.1.
  if (duration_ >= 0) emitTime = std::max(0.0, std::min(emitTime, static_cast<double>(duration_) - elapsed_));
  if (emissionRate_ > 0 && emitTime > 0) {
    const double interval = 1.0 / emissionRate_;
    // At 10 particles a second a step of 0.25 emits two, and the remaining 0.05 carries over to
    // the next step.
    emitCounter_ += emitTime;
    // A small tolerance so that steps which add up to whole intervals do not lose a particle to rounding.
    while (count_ < total_ && emitCounter_ + 1e-9 >= interval) {
      addParticle(origin);
      emitCounter_ -= interval;
    }
    // A full system does not save up particles for a burst later.
    if (count_ >= total_ && emitCounter_ > interval) emitCounter_ = interval;
  }
  elapsed_ += dt;
  if (duration_ >= 0 && elapsed_ >= duration_) stop();
}

// The caller must make sure that count_ is below total_. A particle with no lifetime takes no
// slot, yet update still charges its interval, so the emission loop moves on.
void ParticleEmitter::addParticle(Vec2 origin) {
  const ParticleConfig& c = config_;
  const float life = std::max(0.0f, c.particleLifespan + c.particleLifespanVariance * random11());
  // Draw every random number even for a still-born particle, so the sequence does not depend on it.
  Particle p;
  p.origin = origin;
  p.pos = {c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11()};

  // Braced lists evaluate left to right, which fixes the order of the draws.
  Color4F start{clamp01(c.startColor.r + c.startColorVariance.r * random11()),
                clamp01(c.startColor.g + c.startColorVariance.g * random11()),
                clamp01(c.startColor.b + c.startColorVariance.b * random11()),
                clamp01(c.startColor.a + c.startColorVariance.a * random11())};
  Color4F end{clamp01(c.finishColor.r + c.finishColorVariance.r * random11()),
              clamp01(c.finishColor.g + c.finishColorVariance.g * random11()),
              clamp01(c.finishColor.b + c.finishColorVariance.b * random11()),
              clamp01(c.finishColor.a + c.finishColorVariance.a * random11())};
  const float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
  float endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * random11());
  if (c.finishSize == -1) endSize = startSize;
  const float startRotation = c.rotationStart + c.rotationStartVariance * random11();
  const float endRotation = c.rotationEnd + c.rotationEndVariance * random11();
  const float angle = radians(c.angle + c.angleVariance * random11());

  // Either mode draws three numbers here, so the count of draws per particle does not depend on
  // the mode.
  float speed = 0, radial = 0, tangential = 0, startRadius = 0, endRadius = 0, dps = 0;
  if (c.mode == ParticleConfig::Mode::GRAVITY) {
    speed = c.speed + c.speedVariance * random11();
    radial = c.radialAcceleration + c.radialAccelerationVariance * random11();
    tangential = c.tangentialAcceleration + c.tangentialAccelerationVariance * random11();
  } else {
    startRadius = c.maxRadius + c.maxRadiusVariance * random11();
    endRadius = c.minRadius + c.minRadiusVariance * random11();
    dps = radians(c.rotatePerSecond + c.rotatePerSecondVariance * random11());
  }
  if (life <= 0) return;

  // The deltas are rates per second: a size going from 10 to 30 over a life of 2 grows by 10 each
  // second.
  const float inv = 1.0f / life;
  p.timeToLive = p.life = life;
  p.color = start;
  p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                  (end.a - start.a) * inv};
  p.size = startSize;
  p.deltaSize = (endSize - startSize) * inv;
  p.rotation = startRotation;
  p.deltaRotation = (endRotation - startRotation) * inv;
  if (c.mode == ParticleConfig::Mode::GRAVITY) {
    p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = radial;
    p.tangentialAccel = tangential;
  } else {
    p.angle = angle;
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) * inv;
    p.radiansPerSecond = dps;
    // Replaces the random offset set earlier, so the source position variance has no effect in
    // radius mode.
    p.pos = Vec2(std::cos(angle), std::sin(angle)) * startRadius;
  }
  particles_[static_cast<std::size_t>(count_++)] = p;
}

void ParticleEmitter::stepParticle(Particle& p, float dt) const {
  if (config_.mode == ParticleConfig::Mode::GRAVITY) {
    Vec2 radial;
    const float len = p.pos.length();
    // A particle exactly at its origin has no outward direction, and dividing by its length would
    // give NaN.
    if (len > 0) radial = p.pos / len;
    // The outward direction turned 90 degrees counter-clockwise: (1, 0) becomes (0, 1).
    const Vec2 tangential(-radial.y, radial.x);
    const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
    // Velocity is updated before position, so a step already moves with the new velocity; swapping
    // the lines would change every path.
    p.dir += accel * dt;
    p.pos += p.dir * dt;
  } else {
    p.angle += p.radiansPerSecond * dt;
    p.radius += p.deltaRadius * dt;
    p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
  }
  p.color.r += p.deltaColor.r * dt;
  p.color.g += p.deltaColor.g * dt;
  p.color.b += p.deltaColor.b * dt;
  p.color.a += p.deltaColor.a * dt;
  p.size = std::max(0.0f, p.size + p.deltaSize * dt);
  p.rotation += p.deltaRotation * dt;
}

}  // namespace engine
