/*
 * Keeps one retained texture per sprite and draws the whole of it over the content size. The
 * factories pass through build into an init variant, and each variant ends in setTexture, which
 * swaps the picture and the content size together.
 */
#include "engine/scene/Sprite.h"

#include <new>

#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// Holds the raw sprite until init succeeds, then autoreleases it; a failed init deletes it and
// yields null.
template <class F>
Sprite* build(Sprite* s, F init) {
  if (s && init(s)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}
}  // namespace

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
  if (texture_) texture_->release();
}

Sprite* Sprite::create() { return build(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); }); }

Sprite* Sprite::create(const std::string& file) {
  return build(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return build(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

bool Sprite::init() { return initWithTexture(nullptr); }

bool Sprite::initWithFile(const std::string& file) {
  return initWithTexture(TextureCache::getInstance().addImage(file));
}

bool Sprite::initWithTexture(Texture2D* texture) {
  setTexture(texture);
  return true;
}

void Sprite::setTexture(Texture2D* texture) {
  if (!texture) texture = TextureCache::getInstance().emptyTexture();
  // Retaining before releasing matters when the same texture is set again: the other order could
  // drop its last reference.
  texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
  setContentSize(texture_->getContentSize());
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::getInstance().addImage(file)); }

void Sprite::draw(RenderContext& ctx, const AffineTransform& nodeToTarget) {
  if (!texture_ || texture_->isEmpty()) return;
  // The source rectangle is in texture pixels; the drawn size comes from contentSize_.
  const Rect full(0, 0, static_cast<float>(texture_->getPixelsWide()), static_cast<float>(texture_->getPixelsHigh()));
  ctx.drawTexture(*texture_, full, contentSize_, nodeToTarget, Color4B{color_.r, color_.g, color_.b, opacity_},
                  blend_, flipX_, flipY_);
}

}  // namespace engine
