// The mask node: texture size and place per window class, the cut, redraws, references and reports.
#include <gtest/gtest.h>

#include "CCMask_For_Nail.h"
#include "DesignSpace.h"
#include "Globals.h"
#include "KitFixture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// A solid picture; `a` = 0 leaves it transparent.
Sprite* solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint32_t px = (uint32_t{a} << 24) | (uint32_t{uint8_t(r * a / 255)} << 16) |
                      (uint32_t{uint8_t(g * a / 255)} << 8) | uint8_t(b * a / 255);
  return Sprite::createWithTexture(Texture2D::createWithPixels(w, h, std::vector<uint32_t>(size_t(w) * h, px)));
}

// A picture whose left half is opaque and right half transparent.
Sprite* leftHalfOpaque(int w, int h) {
  std::vector<uint32_t> px(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) px[size_t(y) * w + x] = 0xff000000u;
  return Sprite::createWithTexture(Texture2D::createWithPixels(w, h, std::move(px)));
}

uint8_t alphaAt(const RenderTexture* rt, int x, int y) { return rt->getTexture()->pixelAt(x, y) >> 24; }

struct MaskTest : KitFixture {
  Scene* scene = nullptr;
  void SetUp() override {
    KitFixture::SetUp();
    scene = runEmptyScene();
  }
  // A full-window opaque red object at the window centre.
  Sprite* redWall() {
    const Size w = Director::getInstance()->getWinSize();
    Sprite* s = solid(int(w.width), int(w.height), 255, 0, 0, 255);
    s->setPosition(w.width / 2, w.height / 2);
    return s;
  }
  // The same in white, so that a tint shows as its own colour.
  Sprite* whiteWall() {
    Sprite* s = redWall();
    const Size w = Director::getInstance()->getWinSize();
    s->setTexture(Texture2D::createWithPixels(int(w.width), int(w.height),
                                              std::vector<uint32_t>(size_t(w.width) * size_t(w.height), 0xffffffffu)));
    return s;
  }
};

TEST_F(MaskTest, OpaqueMaskOverTheWholeWindowLeavesNothing) {
  const Size w = Director::getInstance()->getWinSize();
  Sprite* mask = solid(int(w.width), int(w.height), 0, 0, 0, 255);
  mask->setPosition(w.width / 2, w.height / 2);
  auto* node = CCMask_For_Nail::createMaskForObject(redWall(), redWall(), nullptr, nullptr, mask);
  ASSERT_NE(node, nullptr);
  scene->addChild(node, 15);
  node->mask();
  const Texture2D* t = node->getMasked()->getTexture();
  for (int i = 0; i < t->getPixelsWide() * t->getPixelsHigh(); ++i) ASSERT_EQ(t->data()[i] >> 24, 0u) << i;
  EXPECT_EQ(mask->getBlendFunc(), (BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(node->getMasked()->getSprite()->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
}

TEST_F(MaskTest, AHalfTransparentMaskHalvesTheAlphaAndKeepsTheColours) {
  const Size w = Director::getInstance()->getWinSize();
  Sprite* mask = solid(int(w.width), int(w.height), 0, 0, 0, 128);
  mask->setPosition(w.width / 2, w.height / 2);
  auto* node = CCMask_For_Nail::createMaskForObject(whiteWall(), nullptr, nullptr, nullptr, mask);
  ASSERT_NE(node, nullptr);
  scene->addChild(node);
  node->mask();
  // Alpha 255 (1 - 128/255); red, green and blue are not written, so they stay white.
  EXPECT_EQ(node->getMasked()->getTexture()->pixelAt(500, 300), 0x7fffffffu);
  // Shown over black: half white, not the dark fringe a darkened colour would give.
  Renderer renderer(1024, 768, 1);
  renderer.render(scene);
  const uint32_t px = renderer.pixelAt(500, 300);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(int((px >> shift) & 0xff), 0x7f, 1) << std::hex << px;
}

TEST_F(MaskTest, CutKeepsColoursWhereTheMaskIsClearAndRedrawRules) {
  const Size w = Director::getInstance()->getWinSize();
  Sprite* wall = whiteWall();
  Sprite* mask = leftHalfOpaque(int(w.width), int(w.height));
  mask->setPosition(w.width / 2, w.height / 2);
  auto* node = CCMask_For_Nail::createMaskForObject(wall, nullptr, nullptr, nullptr, mask);
  ASSERT_NE(node, nullptr);
  scene->addChild(node);
  node->mask();
  RenderTexture* rt = node->getMasked();
  EXPECT_EQ(alphaAt(rt, 10, 10), 0);
  EXPECT_EQ(rt->getTexture()->pixelAt(1000, 10), 0xffffffffu);

  // Nothing redraws by itself; mask() takes the objects as they are now.
  wall->setColor(Color3B{0, 0, 255});
  EXPECT_EQ(rt->getTexture()->pixelAt(1000, 10), 0xffffffffu);
  node->mask();
  EXPECT_EQ(rt->getTexture()->pixelAt(1000, 10), 0xff0000ffu);

  // reDrawMask only cuts again: a moved mask takes more away, the objects are not drawn again.
  wall->setColor(Color3B{0, 255, 0});
  mask->setPosition(w.width * 0.75f, w.height / 2);  // its opaque half now covers the middle half
  node->reDrawMask();
  EXPECT_EQ(alphaAt(rt, 600, 10), 0);
  EXPECT_EQ(alphaAt(rt, 10, 10), 0);
  EXPECT_EQ(rt->getTexture()->pixelAt(1000, 10), 0xff0000ffu);  // still the blue of the last draw

  // Clearing to a colour shows through where no object lies.
  Sprite* corner = solid(8, 8, 255, 255, 255, 255);
  corner->setPosition(4, 4);
  auto* node2 = CCMask_For_Nail::createMaskForObject(corner, nullptr, nullptr, nullptr, solid(1, 1, 0, 0, 0, 0));
  ASSERT_NE(node2, nullptr);
  node2->maskWithClear(0, 1, 0, 1);
  EXPECT_EQ(node2->getMasked()->getTexture()->pixelAt(500, 300), 0xff00ff00u);
  node2->maskWithoutClear();
  EXPECT_EQ(node2->getMasked()->getTexture()->pixelAt(500, 300), 0xff00ff00u);
}

TEST_F(MaskTest, MissingObjectOrMaskFailsWithTheReport) {
  struct Case {
    bool object, mask;
    const char* report;
  };
  for (const Case& c : {Case{false, true, "Invalid sprite for object"}, Case{true, false, "Invalid sprite for mask"},
                        Case{false, false, "Invalid sprite for object"}}) {
    clearLog();
    auto* node = CCMask_For_Nail::createMaskForObject(c.object ? redWall() : nullptr, nullptr, nullptr, nullptr,
                                                      c.mask ? solid(4, 4, 0, 0, 0, 255) : nullptr);
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(logContains(c.report)) << c.report;
    // One line naming the file, the function and the line.
    int reports = 0;
    for (const std::string& l : logLines()) {
      if (l.find(c.report) == std::string::npos) continue;
      ++reports;
      EXPECT_EQ(l.find('\n'), std::string::npos) << l;
      EXPECT_NE(l.find("CCMask_For_Nail.cpp"), std::string::npos) << l;
      EXPECT_NE(l.find("initWithObject"), std::string::npos) << l;
      EXPECT_NE(l.find("line "), std::string::npos) << l;
    }
    EXPECT_EQ(reports, 1);
  }
}

TEST_F(MaskTest, ReferencesAreHeldAndGivenBack) {
  Sprite* objs[4] = {redWall(), solid(2, 2, 0, 0, 0, 255), solid(2, 2, 0, 0, 0, 255), solid(2, 2, 0, 0, 0, 255)};
  Sprite* mask = solid(2, 2, 0, 0, 0, 255);
  for (Sprite* s : objs) s->retain();
  mask->retain();
  auto* node = CCMask_For_Nail::createMaskForObject(objs[0], objs[1], objs[2], objs[3], mask);
  ASSERT_NE(node, nullptr);
  node->retain();
  step(1);  // drains the pool: only our references and the node's remain
  for (Sprite* s : objs) EXPECT_EQ(s->getReferenceCount(), 2u);
  EXPECT_EQ(mask->getReferenceCount(), 2u);
  EXPECT_EQ(node->getChildrenCount(), 1u);
  EXPECT_EQ(node->getChildren()[0], node->getMasked());
  for (Sprite* s : objs) EXPECT_EQ(s->getParent(), nullptr) << "objects are not children";

  // The current object again keeps it alive.
  node->setObject(objs[0]);
  EXPECT_EQ(objs[0]->getReferenceCount(), 2u);
  EXPECT_EQ(node->getObject(0), objs[0]);

  // Null is ignored with a line.
  clearLog();
  node->setObject(nullptr);
  node->setMask(nullptr);
  EXPECT_EQ(node->getObject(0), objs[0]);
  EXPECT_EQ(node->maskSprite(), mask);
  EXPECT_EQ(logLines().size(), 2u);

  // setMask swaps and takes the cut blend.
  Sprite* mask2 = solid(2, 2, 0, 0, 0, 255);
  mask2->retain();
  node->setMask(mask2);
  step(1);
  EXPECT_EQ(mask->getReferenceCount(), 1u);
  EXPECT_EQ(mask2->getReferenceCount(), 2u);
  EXPECT_EQ(mask2->getBlendFunc(), (BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}));

  // setMasked: same texture changes nothing, another swaps the member only.
  RenderTexture* rt = node->getMasked();
  const unsigned rtRefs = rt->getReferenceCount();
  node->setMasked(rt);
  EXPECT_EQ(rt->getReferenceCount(), rtRefs);
  RenderTexture* other = RenderTexture::create(4, 4);
  node->setMasked(other);
  EXPECT_EQ(node->getMasked(), other);
  EXPECT_EQ(rt->getReferenceCount(), rtRefs - 1);
  EXPECT_EQ(node->getChildren()[0], rt);

  node->release();
  step(1);
  for (Sprite* s : objs) EXPECT_EQ(s->getReferenceCount(), 1u);
  EXPECT_EQ(mask2->getReferenceCount(), 1u);
  for (Sprite* s : objs) s->release();
  mask->release();
  mask2->release();
}

TEST_F(MaskTest, SetObjectWithTheCurrentObjectWhenOnlyTheNodeHoldsIt) {
  auto* node = CCMask_For_Nail::createMaskForObject(redWall(), nullptr, nullptr, nullptr, solid(2, 2, 0, 0, 0, 255));
  ASSERT_NE(node, nullptr);
  scene->addChild(node);
  step(1);  // the pool lets go: the node's reference is the object's only one
  Node* only = node->getObject(0);
  ASSERT_EQ(only->getReferenceCount(), 1u);
  node->setObject(only);
  ASSERT_EQ(node->getObject(0), only);
  EXPECT_EQ(only->getReferenceCount(), 1u);
  node->mask();  // still drawable (a freed object would trip the sanitizer here)
  EXPECT_EQ(node->getMasked()->getTexture()->pixelAt(500, 300), 0xffff0000u);
}

TEST_F(MaskTest, MissingLaterObjectsAreSkipped) {
  Sprite* mask = solid(4, 4, 0, 0, 0, 255);
  auto* node = CCMask_For_Nail::createMaskForObject(redWall(), nullptr, nullptr, nullptr, mask);
  ASSERT_NE(node, nullptr);
  node->mask();
  node->maskWithoutClear();
  node->reDrawMask();
  EXPECT_EQ(node->getMasked()->getTexture()->pixelAt(500, 300), 0xffff0000u);
}

struct MaskWindowCase {
  float w, h;
  int texW, texH;
  Vec2 position;
  Vec2 scale;
};

struct MaskWindowTest : KitFixture, ::testing::WithParamInterface<MaskWindowCase> {
  engine::Size windowSize() const override { return {GetParam().w, GetParam().h}; }
};

TEST_P(MaskWindowTest, TextureSizeAndPlaceAndWhatItShowsLandsWhereItWasTaken) {
  const MaskWindowCase& c = GetParam();
  DesignSpace::classifyWindow();
  Scene* s = runEmptyScene();
  // Object 1: a red square in the upper left quarter; the mask (a clear pixel) cuts nothing.
  Sprite* obj = solid(40, 40, 255, 0, 0, 255);
  obj->setPosition(c.w / 4, c.h * 3 / 4);
  auto* node = CCMask_For_Nail::createMaskForObject(obj, nullptr, nullptr, nullptr, solid(2, 2, 0, 0, 0, 0));
  ASSERT_NE(node, nullptr);
  s->addChild(node);
  RenderTexture* rt = node->getMasked();
  EXPECT_EQ(rt->getTexture()->getPixelsWide(), c.texW);
  EXPECT_EQ(rt->getTexture()->getPixelsHigh(), c.texH);
  EXPECT_EQ(rt->getPosition(), c.position);
  EXPECT_FLOAT_EQ(rt->getScaleX(), c.scale.x);
  EXPECT_FLOAT_EQ(rt->getScaleY(), c.scale.y);
  // Shown over the whole window.
  const Rect box = rt->getBoundingBox();
  EXPECT_NEAR(box.size.width, c.w, 1.0f);
  EXPECT_NEAR(box.size.height, c.h, 1.0f);

  // Drawn, the square shows where the object stands, and nowhere else.
  node->mask();
  const int W = int(c.w), H = int(c.h);
  Renderer renderer(W, H, 1);
  renderer.render(s);
  auto frameAt = [&](float x, float y) { return renderer.pixelAt(int(x), H - 1 - int(y)) & 0xffffffu; };
  EXPECT_EQ(frameAt(c.w / 4, c.h * 3 / 4), 0xff0000u);
  for (Vec2 d : {Vec2(-12, -12), Vec2(12, 12), Vec2(-12, 12), Vec2(12, -12)})
    EXPECT_EQ(frameAt(c.w / 4 + d.x, c.h * 3 / 4 + d.y), 0xff0000u) << d.x << "," << d.y;
  for (Vec2 d : {Vec2(-30, 0), Vec2(30, 0), Vec2(0, -30), Vec2(0, 30)})
    EXPECT_EQ(frameAt(c.w / 4 + d.x, c.h * 3 / 4 + d.y), 0u) << d.x << "," << d.y;
  EXPECT_EQ(frameAt(c.w * 3 / 4, c.h / 4), 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, MaskWindowTest,
                         ::testing::Values(MaskWindowCase{1024, 768, 1024, 768, {512, 384}, {1, 1}},
                                           MaskWindowCase{1280, 800, 1280, 800, {640, 400}, {1, 1}},
                                           MaskWindowCase{568, 320, 568, 320, {284, 160}, {1, 1}},
                                           MaskWindowCase{1136, 640, 568, 320, {568, 320}, {2, 2}},
                                           MaskWindowCase{1334, 750, 568, 320, {667, 375}, {1334.0f / 568, 750.0f / 320}},
                                           MaskWindowCase{768, 1024, 768, 1024, {384, 512}, {1, 1}},
                                           MaskWindowCase{320, 568, 320, 568, {160, 284}, {1, 1}},
                                           MaskWindowCase{640, 1136, 320, 568, {320, 568}, {2, 2}},
                                           MaskWindowCase{750, 1334, 320, 568, {375, 667}, {750.0f / 320, 1334.0f / 568}}),
                         [](const auto& info) {
                           return std::to_string(int(info.param.w)) + "x" + std::to_string(int(info.param.h));
                         });

}  // namespace
