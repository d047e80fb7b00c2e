/*
 * Registers layers with the touch dispatcher as their input switches change, and gives LayerColor
 * its colour, size and rectangle fill. A switch acts only when its value changes, so turning touch
 * on twice registers the layer once. The destructor withdraws both registrations so that the
 * dispatcher does not keep a pointer to a destroyed layer.
 */
#include "engine/scene/Layer.h"

#include <new>

#include "engine/input/TouchDispatcher.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Director.h"

namespace engine {

Layer::Layer() {
  ignoreAnchorForPosition_ = true;
  anchor_ = Vec2(0.5f, 0.5f);
}

Layer::~Layer() {
  TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
  d->removeTouchLayer(this);
  d->removeBackKeyLayer(this);
}

bool Layer::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

void Layer::setTouchEnabled(bool enabled) {
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
  if (enabled) {
    d->addTouchLayer(this);
  } else {
    d->removeTouchLayer(this);
  }
}

void Layer::setBackKeyEnabled(bool enabled) {
  if (enabled == backKeyEnabled_) return;
  backKeyEnabled_ = enabled;
  TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
  if (enabled) {
    d->addBackKeyLayer(this);
  } else {
    d->removeBackKeyLayer(this);
  }
}

LayerColor* LayerColor::create(const Color4B& color) {
  LayerColor* layer = new (std::nothrow) LayerColor();
  if (layer && layer->initWithColor(color)) {
    // The autorelease pool now owns this reference, and the director drains it at the end of a
    // frame: a caller that keeps the layer must retain it or add it to a parent before then.
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  LayerColor* layer = new (std::nothrow) LayerColor();
  if (layer && layer->initWithColor(color, width, height)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B{0, 0, 0, 0}); }

bool LayerColor::initWithColor(const Color4B& color) {
  const Size win = Director::getInstance()->getWinSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  // The qualified call matters: a plain init() would dispatch to LayerColor::init, which comes
  // back here without end. Layer::init sets the window size, so setContentSize below must follow
  // it.
  if (!Layer::init()) return false;
  color_ = Color3B{color.r, color.g, color.b};
  opacity_ = color.a;
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::draw(RenderContext& ctx, const AffineTransform& nodeToTarget) {
  if (opacity_ == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
  ctx.fillRect(contentSize_, nodeToTarget, Color4B{color_.r, color_.g, color_.b, opacity_}, blend_);
}

}  // namespace engine
