#pragma once
// A node that emits and draws particles from a property-list description (see ParticleConfig.h).
// It starts emitting when created; its emission clock runs only while it is in the running scene.
// When its duration ends it stops emitting and stays where it is: nothing removes it by itself.
// Position types:
// - FREE: particles start at the emitter's world position and stay there when the emitter moves;
// - RELATIVE: the same, but in the parent's space (they follow the parent, not the emitter);
// - GROUPED: particles move with the emitter.
// The node's scale and rotation apply to every particle's offset and quad. Each particle draws as its
// texture on a square of `size` points centred on it, rotated, modulated by its colour, with the
// system's blend pair passed through to the renderer as the description gives it.
#include <string>

#include "engine/base/Ref.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/particle/ParticleEmitter.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
 public:
  enum class PositionType { FREE, RELATIVE, GROUPED };

  // Null, with one log line, when the description is missing or unreadable.
  static ParticleSystem* create(const std::string& plistFile);
  // From a description already in memory; `name` is used in log lines and to find a texture file.
  static ParticleSystem* createWithConfig(const ParticleConfig& config, const std::string& name = "");
  ~ParticleSystem() override;

  void stopSystem() { emitter_.stop(); }
  void resetSystem() { emitter_.reset(); }
  // Like resetSystem, but the live particles stay and finish their lives.
  void restartSystem() { emitter_.restart(); }
  bool isActive() const { return emitter_.isActive(); }
  int getParticleCount() const { return emitter_.count(); }

  void setPositionType(PositionType type) { positionType_ = type; }
  PositionType getPositionType() const { return positionType_; }
  void setDuration(float seconds) { emitter_.setDuration(seconds); }
  float getDuration() const { return emitter_.getDuration(); }
  void setTotalParticles(int total) { emitter_.setTotalParticles(total); }
  int getTotalParticles() const { return emitter_.getTotalParticles(); }
  float getEmissionRate() const { return emitter_.getEmissionRate(); }
  void setEmissionRate(float perSecond) { emitter_.setEmissionRate(perSecond); }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  Texture2D* getTexture() const { return texture_; }
  void setTexture(Texture2D* texture);

  // Where particle i is drawn, in this node's space.
  Vec2 getParticlePosition(int i) const;
  const ParticleEmitter& getEmitter() const { return emitter_; }

  void onEnter() override;
  void update(float dt) override;
  void draw(RenderContext& ctx, const AffineTransform& nodeToTarget) override;

 protected:
  ParticleSystem() = default;
  bool initWithConfig(const ParticleConfig& config, const std::string& name, const std::string& fullPath);

 private:
  Vec2 emissionOrigin() const;
  Vec2 toNodeSpace(const Particle& p, const AffineTransform& originToNode) const;
  AffineTransform originToNodeTransform() const;

  ParticleEmitter emitter_;
  PositionType positionType_ = PositionType::FREE;
  BlendFunc blend_;
  Texture2D* texture_ = nullptr;  // retained
};

}  // namespace engine
