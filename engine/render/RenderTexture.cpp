/*
 * Runs a picture that can be drawn into and shown: initWithSize makes the pixels and a sprite over
 * the same texture, begin puts a drawing context for them on the RenderContext stack, and end
 * takes it off and destroys it. A non-null context_ marks drawing in progress, so begin and end
 * pair up and do not nest on one object. Between them clear uses that context; outside them it
 * makes a temporary one.
 */
#include "engine/render/RenderTexture.h"

#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
constexpr int kMaxSide = 16384;
}

RenderTexture* RenderTexture::create(int width, int height) {
  auto* rt = new (std::nothrow) RenderTexture();
  if (rt && rt->initWithSize(width, height)) {
    rt->autorelease();
    return rt;
  }
  delete rt;
  return nullptr;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
  // The stack holds a plain pointer to context_, so it must come off before the member is
  // destroyed.
  if (context_) {
    log("render texture destroyed while drawing; drawing ended");
    end();
  }
  if (sprite_) sprite_->release();
  if (texture_) texture_->release();
}

bool RenderTexture::initWithSize(int width, int height) {
  if (!Node::init()) return false;
  // A refused size still counts as success: 0 x 50 logs, gets the empty texture and goes on to
  // make the sprite; false is left for a failed Node::init or sprite.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log("render texture of %d x %d pixels cannot be made; it stays empty", width, height);
    texture_ = Texture2D::createEmpty();
  } else {
    texture_ = Texture2D::createWithPixels(
        width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u));
  }
  texture_->retain();
  sprite_ = Sprite::createWithTexture(texture_);
  if (!sprite_) return false;
  sprite_->retain();
  const Size size = texture_->getContentSize();
  setContentSize(size);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  sprite_->setPosition(size.width * 0.5f, size.height * 0.5f);
  return true;
}

void RenderTexture::begin() {
  if (context_) {
    log("render texture begin while already drawing; ignored");
    return;
  }
  context_ = std::make_unique<PixmanRenderContext>(texture_);
  const Size win = Director::getInstance()->getWinSize();
  // A 512 x 256 texture under a 1024 x 512 window scales points by 0.5 both ways; a window without
  // size would divide by zero, so the context keeps its own transform.
  if (win.width > 0 && win.height > 0) {
    context_->setWindowToTarget(
        AffineTransform::scale(texture_->getPixelsWide() / static_cast<double>(win.width),
                               texture_->getPixelsHigh() / static_cast<double>(win.height)));
  }
  RenderContext::push(context_.get());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  // If drawing is already under way, begin only logs and the clear still applies to that drawing.
  begin();
  if (context_) context_->clear(r, g, b, a);
}

void RenderTexture::end() {
  if (!context_) {
    log("render texture end without begin; ignored");
    return;
  }
  if (RenderContext::current() == context_.get()) {
    RenderContext::pop();
  } else {
    log("render texture end out of order; its drawing target is dropped from the stack anyway");
    RenderContext::remove(context_.get());
  }
  context_.reset();
}

void RenderTexture::clear(float r, float g, float b, float a) {
  if (context_) {
    context_->clear(r, g, b, a);
    return;
  }
  PixmanRenderContext ctx(texture_);
  ctx.clear(r, g, b, a);
}

bool RenderTexture::saveToFile(const std::string& name) {
  if (texture_->isEmpty()) {
    log("render texture is empty; %s not saved", name.c_str());
    return false;
  }
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || (name.compare(dot, std::string::npos, ".png") != 0 &&
                                   name.compare(dot, std::string::npos, ".PNG") != 0)) {
    log("render texture saves PNG only; %s is written as PNG", name.c_str());
  }
  return Image::savePng(FileUtils::instance().getWritablePath() + name, *texture_);
}

void RenderTexture::draw(RenderContext& ctx, const AffineTransform& nodeToTarget) {
  if (sprite_) sprite_->visit(ctx, nodeToTarget);
}

}  // namespace engine
