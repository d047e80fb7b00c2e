/*
 * Builds a scene node from a particle description, steps its emitter each frame and draws every
 * visible live particle as a textured square. Both create functions go through initWithConfig,
 * which seeds the emitter, takes over blend and position settings and picks a texture. While the
 * node is scheduled, update passes the emitter an origin in the space chosen by the position type.
 * Drawing maps that stored origin back into node space, so emissionOrigin and
 * originToNodeTransform must agree for each type.
 */
#include "engine/particle/ParticleSystem.h"

#include <cmath>
#include <new>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// Clamps v to 0..1 before scaling, so a colour that overshoots cannot wrap in the byte. With scale
// 255, 0.5 gives 127.5, rounded to 128; with scale 128 it gives 64.
uint8_t channel(float v, uint8_t scale) {
  const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(std::lround(c * static_cast<float>(scale)));
}

// Keeps the trailing slash, so a file name can be appended directly: "fx/fire.plist" gives "fx/",
// and "fire.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  const std::string path = FileUtils::instance().fullPathForFilename(plistFile);
  if (path.empty()) {
    log("particle description \"%s\" is missing; no particle system", plistFile.c_str());
    return nullptr;
  }
  const auto bytes = FileUtils::readFile(path);
  if (!bytes) {
    log("particle description \"%s\" cannot be read; no particle system", plistFile.c_str());
    return nullptr;
  }
  std::string error;
  const auto config =
      parseParticleConfig(reinterpret_cast<const char*>(bytes->data()), bytes->size(), error);
  if (!config) {
    log("particle description \"%s\" is unusable: %s; no particle system", plistFile.c_str(), error.c_str());
    return nullptr;
  }
  auto* system = new (std::nothrow) ParticleSystem();
  // The given name serves for log lines, while the resolved path locates a picture beside the
  // description.
  if (!system || !system->initWithConfig(*config, plistFile, path)) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, const std::string& name) {
  auto* system = new (std::nothrow) ParticleSystem();
  // With no path there is no directory to look in, so a named picture goes straight to the texture
  // cache.
  if (!system || !system->initWithConfig(config, name, "")) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

ParticleSystem::~ParticleSystem() {
  if (texture_) texture_->release();
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, const std::string& name,
                                    const std::string& fullPath) {
  if (!Node::init()) return false;
  // The cast must come before the shift: shifting a 32-bit value by 32 bits is undefined.
  const uint64_t seed = (static_cast<uint64_t>(arc4random()) << 32) | arc4random();
  emitter_.init(config, seed);
  blend_ = config.blend;
  // A negative value means the description sets no type, and the current one stays. Others are
  // cast by enum order: 0 FREE, 1 RELATIVE, 2 GROUPED.
  if (config.positionType >= 0) positionType_ = static_cast<PositionType>(config.positionType);
  setPosition(config.sourcePosition);

  // The embedded picture wins; a broken one falls back to the named file.
  Texture2D* texture = nullptr;
  if (!config.textureImageData.empty()) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::string error;
    if (decodeEmbeddedPicture(config.textureImageData, w, h, pixels, error)) {
      texture = Texture2D::createWithPixels(w, h, std::move(pixels));
      texture->setName(name + " (embedded picture)");
    } else {
      log("particle description \"%s\": %s", name.c_str(), error.c_str());
    }
  }
  if (!texture && !config.textureFileName.empty()) {
    // The picture lies beside the description; fall back to the search paths.
    std::string picture = config.textureFileName;
    const std::string dir = directoryOf(fullPath);
    // front() needs a non-empty name, which the enclosing test ensures. A name starting with a
    // slash is not joined to the directory.
    if (!dir.empty() && picture.front() != '/' && FileUtils::instance().isFileExist(dir + picture)) {
      picture = dir + picture;
    }
    texture = TextureCache::getInstance().addImage(picture);
  }
  if (!texture) {
    if (config.textureImageData.empty()) {
      log("particle description \"%s\" names no texture; its particles draw nothing", name.c_str());
    }
    texture = TextureCache::getInstance().emptyTexture();
  }
  setTexture(texture);
  return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
  // Retaining before releasing keeps the texture alive when the same one is set again. Null is
  // accepted and just drops the old one.
  if (texture) texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

// The node's own zero point, expressed in world space, parent space or, for GROUPED, its own
// space.
Vec2 ParticleSystem::emissionOrigin() const {
  switch (positionType_) {
    case PositionType::FREE: return convertToWorldSpace(Vec2());
    case PositionType::RELATIVE: return getNodeToParentTransform().apply(Vec2());
    case PositionType::GROUPED: break;
  }
  return {};
}

void ParticleSystem::update(float dt) { emitter_.update(dt, emissionOrigin()); }

// Inverse of the mapping in emissionOrigin. An unrotated, unscaled FREE emitter at world (10, 0)
// stores origin (10, 0); once it has moved to (30, 0), that origin maps to (-20, 0) in node space,
// so the particle stays put in the world.
AffineTransform ParticleSystem::originToNodeTransform() const {
  switch (positionType_) {
    case PositionType::FREE: return getWorldToNodeTransform();
    case PositionType::RELATIVE: return getParentToNodeTransform();
    case PositionType::GROUPED: break;
  }
  return AffineTransform::identity();
}

Vec2 ParticleSystem::toNodeSpace(const Particle& p, const AffineTransform& originToNode) const {
  // The offset is added after the transform because it is already in node units.
  return originToNode.apply(p.origin) + p.pos;
}

Vec2 ParticleSystem::getParticlePosition(int i) const {
  if (i < 0 || i >= emitter_.count()) return {};
  return toNodeSpace(emitter_.particle(i), originToNodeTransform());
}

void ParticleSystem::draw(RenderContext& ctx, const AffineTransform& nodeToTarget) {
  const int n = emitter_.count();
  if (n == 0 || !texture_ || texture_->isEmpty()) return;
  // Computed once per draw, since it is the same for every particle.
  const AffineTransform originToNode = originToNodeTransform();
  const Rect source(0, 0, static_cast<float>(texture_->getPixelsWide()), static_cast<float>(texture_->getPixelsHigh()));
  for (int i = 0; i < n; ++i) {
    const Particle& p = emitter_.particle(i);
    if (p.size <= 0) continue;
    const Color4B modulate{channel(p.color.r, color_.r), channel(p.color.g, color_.g), channel(p.color.b, color_.b),
                           channel(p.color.a, opacity_)};
    if (modulate.a == 0) continue;
    const Vec2 at = toNodeSpace(p, originToNode);
    const double half = p.size * 0.5;
    // The rightmost factor applies first: the square is shifted by half its size, turned about its
    // centre, then moved to the particle's place. At size 10 the corner (0, 0) becomes (-5, -5)
    // before the turn.
    AffineTransform quad = nodeToTarget * AffineTransform::translation(at.x, at.y);
    if (p.rotation != 0) quad = quad * AffineTransform::rotationClockwise(p.rotation);
    quad = quad * AffineTransform::translation(-half, -half);
    ctx.drawTexture(*texture_, source, Size(p.size, p.size), quad, modulate, blend_);
  }
}

}  // namespace engine
