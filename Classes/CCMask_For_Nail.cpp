#include "CCMask_For_Nail.h"

#include <new>

#include "DesignSpace.h"
#include "Globals.h"
#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr BlendFunc kCutBlend{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA};

// The assertion report, on one line: message, source file, function and line.
void assertReport(const char* message, const char* function, int line) {
  engine::log("assertion failed: %s (file %s, function %s, line %d)", message, "CCMask_For_Nail.cpp", function, line);
}

}  // namespace

CCMask_For_Nail* CCMask_For_Nail::createMaskForObject(Node* object1, Node* object2, Node* object3, Node* object4,
                                                      Sprite* maskSprite) {
  auto* node = new (std::nothrow) CCMask_For_Nail();
  if (node && node->initWithObject(object1, object2, object3, object4, maskSprite)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

CCMask_For_Nail::~CCMask_For_Nail() {
  for (Node*& o : objects_) {
    if (o) o->release();
    o = nullptr;
  }
  if (mask_) mask_->release();
  if (masked_) masked_->release();
}

bool CCMask_For_Nail::initWithObject(Node* object1, Node* object2, Node* object3, Node* object4, Sprite* maskSprite) {
  // Without object 1 or the mask there is nothing to cut: fail, so the caller goes on without a mask.
  if (!object1) {
    assertReport("Invalid sprite for object", "initWithObject", __LINE__);
    return false;
  }
  if (!maskSprite) {
    assertReport("Invalid sprite for mask", "initWithObject", __LINE__);
    return false;
  }
  if (!Node::init()) return false;

  Node* given[4] = {object1, object2, object3, object4};
  for (int i = 0; i < 4; ++i) {
    objects_[i] = given[i];
    if (objects_[i]) objects_[i]->retain();
  }
  mask_ = maskSprite;
  mask_->retain();
  mask_->setBlendFunc(kCutBlend);

  const Size win = Director::getInstance()->getWinSize();
  RenderTexture* rt = nullptr;
  if (isIphone5) {
    // The tall-phone frame in the window's orientation: 568 x 320, or 320 x 568 in portrait. Drawing maps
    // the whole window onto it, so shown at the frame scale about the window's centre every pixel lands
    // back where it was taken from.
    const bool portrait = win.width < win.height;
    const int w = portrait ? kTallPhoneHeight : kTallPhoneWidth;
    const int h = portrait ? kTallPhoneWidth : kTallPhoneHeight;
    rt = RenderTexture::create(w, h);
    if (!rt) return false;
    rt->setPosition(DesignSpace::tallPhonePoint(w / 2.0f, h / 2.0f));
    const Vec2 k = DesignSpace::tallPhoneFrameScale();
    rt->setScale(k.x, k.y);
  } else {
    rt = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!rt) return false;
    rt->setPosition(win.width / 2, win.height / 2);
  }
  masked_ = rt;
  masked_->retain();
  if (Sprite* display = masked_->getSprite()) display->setBlendFunc(BlendFunc::alphaNonPremultiplied());
  addChild(masked_);
  return true;
}

void CCMask_For_Nail::setMasked(RenderTexture* texture) {
  if (texture == masked_) return;
  if (texture) texture->retain();
  if (masked_) masked_->release();
  masked_ = texture;
}

void CCMask_For_Nail::drawObjects() {
  for (Node* o : objects_) {
    if (o) o->visit();
  }
}

void CCMask_For_Nail::cutMask() {
  // Colour writes off: the mask only takes alpha away, the colours stay.
  setColorMask(false, false, false, true);
  mask_->visit();
  setColorMask(true, true, true, true);
}

void CCMask_For_Nail::mask() { maskWithClear(0, 0, 0, 0); }

void CCMask_For_Nail::maskWithClear(float r, float g, float b, float a) {
  if (!masked_) {
    engine::log("CCMask_For_Nail: no render texture to draw into");
    return;
  }
  masked_->beginWithClear(r, g, b, a);
  drawObjects();
  cutMask();
  masked_->end();
}

void CCMask_For_Nail::maskWithoutClear() {
  if (!masked_) {
    engine::log("CCMask_For_Nail: no render texture to draw into");
    return;
  }
  masked_->begin();
  drawObjects();
  cutMask();
  masked_->end();
}

void CCMask_For_Nail::reDrawMask() {
  if (!masked_) {
    engine::log("CCMask_For_Nail: no render texture to draw into");
    return;
  }
  masked_->begin();
  cutMask();
  masked_->end();
}

void CCMask_For_Nail::setObject(Node* node) {
  if (!node) {
    engine::log("CCMask_For_Nail: setObject with no node ignored");
    return;
  }
  // New reference first: the same node given again stays alive.
  node->retain();
  if (objects_[0]) objects_[0]->release();
  objects_[0] = node;
}

void CCMask_For_Nail::setMask(Sprite* sprite) {
  if (!sprite) {
    engine::log("CCMask_For_Nail: setMask with no sprite ignored");
    return;
  }
  sprite->retain();
  if (mask_) mask_->release();
  mask_ = sprite;
  mask_->setBlendFunc(kCutBlend);
}
