#pragma once
// A particle description read from an XML property list. Keys that are absent read as 0, except the
// colours (opaque white) and the blend pair (ONE, ONE_MINUS_SRC_ALPHA). maxParticles and
// particleLifespan must be present and above 0: without them nothing can be emitted.
// Lengths are points, angles degrees counter-clockwise (90 = up), colours 0..1, times seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Types.h"

namespace engine {

struct ParticleConfig {
  enum class Mode { GRAVITY = 0, RADIUS = 1 };

  int maxParticles = 0;
  float duration = -1;  // below 0: endless
  Mode mode = Mode::GRAVITY;

  float angle = 0, angleVariance = 0;
  float particleLifespan = 0, particleLifespanVariance = 0;
  float startSize = 0, startSizeVariance = 0;
  float finishSize = 0, finishSizeVariance = 0;  // -1: keep the start size
  float rotationStart = 0, rotationStartVariance = 0;
  float rotationEnd = 0, rotationEndVariance = 0;
  Color4F startColor{1, 1, 1, 1}, startColorVariance;
  Color4F finishColor{1, 1, 1, 1}, finishColorVariance;
  Vec2 sourcePosition, sourcePositionVariance;

  // gravity mode
  float speed = 0, speedVariance = 0;
  Vec2 gravity;
  float radialAcceleration = 0, radialAccelerationVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;

  // radius mode: particles circle the emitter, going from maxRadius to minRadius over their life
  float maxRadius = 0, maxRadiusVariance = 0;
  float minRadius = 0, minRadiusVariance = 0;
  float rotatePerSecond = 0, rotatePerSecondVariance = 0;

  BlendFunc blend = BlendFunc::alphaPremultiplied();
  int positionType = -1;  // optional key: 0 free, 1 relative, 2 grouped; -1 when absent

  std::string textureFileName;
  std::string textureImageData;  // base64 of a gzip-compressed PNG, as written in the file

  float emissionRate() const { return particleLifespan > 0 ? maxParticles / particleLifespan : 0; }
};

// More would only come from a broken file, and storage is allocated up front.
constexpr int kMaxParticlesLimit = 20000;

// Parses a property list held in memory. On failure returns nothing and sets `error` to a short reason.
std::optional<ParticleConfig> parseParticleConfig(const char* data, std::size_t size, std::string& error);

// Decodes textureImageData: base64, then gzip (or zlib), then PNG, into premultiplied a8r8g8b8 pixels.
bool decodeEmbeddedPicture(const std::string& base64, int& width, int& height, std::vector<uint32_t>& pixels,
                           std::string& error);

}  // namespace engine
