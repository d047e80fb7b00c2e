// Node transforms, boxes, drawing order and lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Every Named node appends its name here when drawn. The list outlives a single test, so clear it
// before a visit whose order is checked.
std::vector<std::string> g_drawn;

// A node that leaves a trace: drawing logs its name and keeps the transform it was given, and the
// timer callback counts its calls.
class Named : public Node {
 public:
  static Named* create(const std::string& name, int z = 0) {
    auto* n = new Named();
    n->setName(name);
    n->setLocalZOrder(z);
    // The caller gets a pointer it doesn't own; a test that uses the node after taking it out of
    // its parent must retain it first.
    n->autorelease();
    return n;
  }
  void draw(RenderContext&, const AffineTransform& t) override {
    g_drawn.push_back(getName());
    lastTransform = t;
  }
  AffineTransform lastTransform;
  // A member function of this shape can be passed to schedule_selector; the elapsed time is
  // ignored, as the tests count calls.
  void tick(float) { ++ticks; }
  int ticks = 0;
};

// One recorded picture draw. The texture and its source rectangle are not kept.
struct TextureDraw {
  Size quad;
  Color4B modulate;
  BlendFunc blend;
  bool flipX, flipY;
  AffineTransform t;
};

// Stores draw calls in lists instead of producing pixels, so tests can read back what a visit
// asked for.
class FakeContext : public RenderContext {
 public:
  void drawTexture(const Texture2D&, const Rect&, const Size& quadSize, const AffineTransform& t, Color4B modulate,
                   BlendFunc blend, bool flipX, bool flipY) override {
    textures.push_back({quadSize, modulate, blend, flipX, flipY, t});
  }
  // Keeps size and colour; the transform and blend mode are dropped.
  void fillRect(const Size& size, const AffineTransform&, Color4B color, BlendFunc) override {
    fills.push_back({size, color});
  }
  void setColorMask(bool, bool, bool, bool) override {}
  std::vector<TextureDraw> textures;
  std::vector<std::pair<Size, Color4B>> fills;
};

// Compares with a tolerance because rotated boxes go through sines and cosines, which don't give
// round numbers.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 1e-3);
  EXPECT_NEAR(r.origin.y, y, 1e-3);
  EXPECT_NEAR(r.size.width, w, 1e-3);
  EXPECT_NEAR(r.size.height, h, 1e-3);
}

using NodeTest = EngineFixture;

// Unrotated boxes start at the position minus anchor times scaled size: 200 - 0.5 x 200 = 100 and
// 300 - 0.5 x 25 = 287.5 for the per-axis case. At 45 degrees each side is (100 + 50) x 0.7071 =
// 106.066, so the box starts 53.033 left of and below the centre.
TEST_F(NodeTest, BoundingBoxFollowsScaleRotationAndAnchorOnly) {
  struct Case {
    const char* what;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Rect expected;
  };
  // A 100 x 50 node at (200, 300).
  const std::vector<Case> cases = {
      {"plain, anchor at the corner", {0, 0}, 1, 1, 0, {200, 300, 100, 50}},
      {"centred", {0.5f, 0.5f}, 1, 1, 0, {150, 275, 100, 50}},
      {"scaled per axis about the anchor", {0.5f, 0.5f}, 2, 0.5f, 0, {100, 287.5f, 200, 25}},
      {"quarter turn swaps the sides", {0.5f, 0.5f}, 1, 1, 90, {175, 250, 50, 100}},
      {"half turn about the corner lands below left", {0, 0}, 1, 1, 180, {100, 250, 100, 50}},
      {"45 degrees encloses the turned rectangle", {0.5f, 0.5f}, 1, 1, 45,
       {200 - 53.033f, 300 - 53.033f, 106.066f, 106.066f}},
      {"scale 0 is a zero box at the position", {0.3f, 0.8f}, 0, 0, 30, {200, 300, 0, 0}},
      {"mirroring by negative scale keeps the box", {0.5f, 0.5f}, -1, 1, 0, {150, 275, 100, 50}},
  };
  for (const Case& c : cases) {
    // Adds the case name to failures raised inside expectRect, which could not tell the cases
    // apart by itself.
    SCOPED_TRACE(c.what);
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    expectRect(n->getBoundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
               c.expected.size.height);
  }
}

TEST_F(NodeTest, PositiveRotationTurnsClockwise) {
  Node* n = Node::create();
  n->setRotation(90);
  // A counter-clockwise turn would send this point to (-10, 0), so the sign of x settles the
  // direction.
  const Vec2 p = n->convertToWorldSpace(Vec2(0, 10));  // a point above the pivot
  EXPECT_NEAR(p.x, 10, 1e-4);  // goes to the right
  EXPECT_NEAR(p.y, 0, 1e-4);
}

TEST_F(NodeTest, HiddenFlippedAndFadedSpritesKeepTheirBox) {
  // The pixel list holds width times height entries: 40 x 20 = 800.
  Sprite* s = Sprite::createWithTexture(Texture2D::createWithPixels(40, 20, std::vector<uint32_t>(800, 0xff00ff00u)));
  s->setPosition(100, 100);
  // Taken before the setters below, so the comparison shows that none of them affects the
  // geometry.
  const Rect box = s->getBoundingBox();
  s->setVisible(false);
  s->setFlippedX(true);
  s->setFlippedY(true);
  s->setOpacity(0);
  EXPECT_EQ(s->getBoundingBox(), box);
  // The sprite is anchored at its centre, so the box starts at 100 - 20 = 80 and 100 - 10 = 90,
  // and ends at (120, 110).
  expectRect(box, 80, 90, 40, 20);
  EXPECT_TRUE(box.containsPoint(Vec2(80, 110)));  // edges count
  EXPECT_TRUE(box.intersectsRect(Rect(120, 110, 5, 5)));  // touching corners count
  // A gap of 0.01 already counts as apart, so the test has no hidden tolerance.
  EXPECT_FALSE(box.intersectsRect(Rect(120.01f, 110, 5, 5)));
}

// The game's hit tests: a point on an edge is inside, boxes that only touch intersect, and a zero-size
// box (a node scaled to 0) still contains its own point.
TEST(RectTest, ContainsIncludesEdgesAndTouchingBoxesIntersect) {
  const Rect box(10, 20, 30, 40);  // x 10..40, y 20..60
  struct PointCase {
    Vec2 p;
    bool inside;
  };
  // Covers the corners, points along the edges and one inside, then points 0.01 beyond each of the
  // four sides.
  const PointCase points[] = {
      {{10, 20}, true},     {{40, 60}, true},     {{10, 60}, true},  {{40, 20}, true},  {{25, 20}, true},
      {{40, 35}, true},     {{25, 40}, true},     {{9.99f, 40}, false}, {{40.01f, 40}, false},
      {{25, 19.99f}, false}, {{25, 60.01f}, false},
  };
  for (const PointCase& c : points)
    EXPECT_EQ(box.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;

  struct RectCase {
    const char* what;
    Rect other;
    bool hits;
  };
  // The y axis points up, so the bottom edge is y = 20 and a box spanning 10..20 touches it from
  // below.
  const RectCase rects[] = {
      {"touching the right edge", Rect(40, 30, 5, 5), true},
      {"touching the bottom edge", Rect(15, 10, 5, 10), true},
      {"touching a corner only", Rect(40, 60, 5, 5), true},
      {"inside", Rect(20, 30, 1, 1), true},
      {"enclosing", Rect(0, 0, 100, 100), true},
      {"zero-size on the edge", Rect(10, 30, 0, 0), true},
      {"a hair to the right", Rect(40.01f, 30, 5, 5), false},
      {"a hair above", Rect(15, 60.01f, 5, 5), false},
      {"far away", Rect(564654592.0f, 56456456.0f, 10, 10), false},
  };
  for (const RectCase& c : rects) {
    EXPECT_EQ(box.intersectsRect(c.other), c.hits) << c.what;
    // Asked both ways round, because the answer must not depend on which box makes the call.
    EXPECT_EQ(c.other.intersectsRect(box), c.hits) << c.what << " (swapped)";
  }

  const Rect dot(5, 5, 0, 0);
  EXPECT_TRUE(dot.containsPoint(Vec2(5, 5)));
  EXPECT_FALSE(dot.containsPoint(Vec2(5.01f, 5)));
}

TEST_F(NodeTest, OpacityIsReadBackExactly) {
  Sprite* s = Sprite::create();
  for (int v : {0, 2, 150, 254, 255}) {
    s->setOpacity(static_cast<uint8_t>(v));
    // Even values show the sprite and odd ones hide it, so 255 is read back while hidden and the
    // others while visible.
    s->setVisible(v % 2 == 0);
    EXPECT_EQ(s->getOpacity(), v);
  }
}

TEST_F(NodeTest, CornerPlacedNodesScaleAndRotateAboutTheirCentre) {
  const Size win = Director::getInstance()->getWinSize();
  Layer* layer = Layer::create();
  EXPECT_EQ(layer->getContentSize(), win);
  // The layer's box starts at (0, 0), yet the next step scales it about the middle: the anchor
  // sets the pivot without shifting the layer.
  expectRect(layer->getBoundingBox(), 0, 0, win.width, win.height);
  layer->setScale(0.5f);
  // Halving about the centre leaves a quarter of the window on each side; for 1024 x 768 the box
  // is 512 x 384 at (256, 192).
  expectRect(layer->getBoundingBox(), win.width / 4, win.height / 4, win.width / 2, win.height / 2);

  Scene* scene = Scene::create();
  EXPECT_EQ(scene->getContentSize(), win);
  scene->setAnchorPoint(Vec2(0.5f, 1.0f));
  scene->setScaleY(0.5f);  // squeezed about its top edge
  // With the pivot on the top edge the upper half stays covered, so the box starts at half the
  // height.
  expectRect(scene->getBoundingBox(), 0, win.height / 2, win.width, win.height / 2);

  Menu* menu = Menu::create();
  EXPECT_EQ(menu->getPosition(), Vec2(win.width / 2, win.height / 2));
  MenuItem* item = MenuItem::create();
  menu->addChild(item);
  // The item has no position of its own, so it lands on the menu's position: the menu's anchor
  // doesn't push its children away.
  EXPECT_EQ(item->convertToWorldSpace(Vec2()), Vec2(win.width / 2, win.height / 2));
}

TEST_F(NodeTest, WorldTransformIncludesTheScene) {
  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  Node* child = Node::create();
  scene->addChild(layer);
  layer->addChild(child);
  child->setPosition(100, 200);
  scene->setAnchorPoint(Vec2(0.5f, 1.0f));
  scene->setScale(1.0f, 0.5f);
  const float h = Director::getInstance()->getWinSize().height;
  const Vec2 world = child->convertToWorldSpace(Vec2());
  EXPECT_NEAR(world.x, 100, 1e-3);
  // The scene squeezes y towards its top edge. With a height of 768, a child at 200 is 568 below
  // the top and ends up at 768 - 284 = 484.
  EXPECT_NEAR(world.y, h - (h - 200) * 0.5f, 1e-3);
  // Going back inverts the whole chain, which needs every scale on the way to be non-zero.
  const Vec2 back = child->convertToNodeSpace(world);
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST_F(NodeTest, FarParkedNodesKeepExactTransforms) {
  Node* n = Node::create();
  n->setContentSize(Size(10, 10));
  n->setPosition(564654592.0f, 56456456.0f);
  const Rect box = n->getBoundingBox();
  // Exact comparison works because this value is a multiple of 64, the spacing of floats in this
  // range. For the same reason, adding and then subtracting a small offset in float could change
  // the result.
  EXPECT_EQ(box.origin.x, 564654592.0f);
  EXPECT_EQ(box.origin.y, 56456456.0f);
  EXPECT_FALSE(box.containsPoint(Vec2(512, 384)));
  Named* drawn = Named::create("far");
  drawn->setPosition(564654592.0f, 56456456.0f);
  FakeContext ctx;
  g_drawn.clear();
  drawn->visit(ctx, AffineTransform::identity());
  EXPECT_DOUBLE_EQ(drawn->lastTransform.tx, 564654592.0);
}

TEST_F(NodeTest, DrawingOrderByZThenArrivalNegativeZBeforeTheParent) {
  // The reorders run after all children are added, and the expected order includes the parent.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> children;  // in order of adding
    std::vector<std::pair<std::string, int>> reorders;
    std::vector<std::string> order;  // "P" is the parent's own picture
  };
  // With z values -1, 0 and -2, the brush comes first, then the tyre, then the parent's own
  // picture, then the body.
  const std::vector<Case> cases = {
      {"ties keep the order of adding", {{"a", 0}, {"b", 0}, {"c", 0}}, {}, {"P", "a", "b", "c"}},
      {"higher z draws later", {{"a", 5}, {"b", 1}, {"c", 3}}, {}, {"P", "b", "c", "a"}},
      {"negative z goes behind the parent", {{"tyre", -1}, {"body", 0}, {"brush", -2}}, {},
       {"brush", "tyre", "P", "body"}},
      {"a reordered child goes last among its new z", {{"a", 1}, {"b", 1}, {"c", 1}}, {{"a", 1}},
       {"P", "b", "c", "a"}},
      {"reorder below the parent", {{"a", 0}, {"b", 0}}, {{"b", -1}}, {"b", "P", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Named* parent = Named::create("P");
    std::vector<Named*> kids;
    for (auto& [name, z] : c.children) {
      kids.push_back(Named::create(name));
      // The z given here decides the order; the nodes were created with z 0.
      parent->addChild(kids.back(), z);
    }
    for (auto& [name, z] : c.reorders)
      for (Named* k : kids)
        if (k->getName() == name) parent->reorderChild(k, z);
    FakeContext ctx;
    g_drawn.clear();
    parent->visit(ctx, AffineTransform::identity());
    EXPECT_EQ(g_drawn, c.order);
  }
}

TEST_F(NodeTest, HiddenSubtreesAreSkipped) {
  Named* root = Named::create("root");
  Named* hidden = Named::create("hidden");
  Named* inner = Named::create("inner");
  Named* shown = Named::create("shown");
  root->addChild(hidden);
  hidden->addChild(inner);
  root->addChild(shown);
  // Only this node is hidden. Its child stays visible itself but must be skipped along with it.
  hidden->setVisible(false);
  FakeContext ctx;
  g_drawn.clear();
  root->visit(ctx, AffineTransform::identity());
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"root", "shown"}));
}

TEST_F(NodeTest, VisitWithoutArgumentsUsesOnlyTheNodesOwnTransform) {
  Node* parent = Node::create();
  // A large offset, so the result would be plainly wrong if the parent's transform were included.
  parent->setPosition(1000, 1000);
  Named* n = Named::create("n");
  parent->addChild(n);
  n->setPosition(10, 20);
  g_drawn.clear();
  n->visit();  // no target drawing: one line, nothing drawn
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_TRUE(logContains("no render target"));

  FakeContext ctx;
  ctx.setWindowToTarget(AffineTransform::scale(2, 2));
  // Makes this context the current target. It is a local object, so the pop below must run before
  // it goes out of scope.
  RenderContext::push(&ctx);
  n->visit();
  RenderContext::pop();
  ASSERT_EQ(g_drawn.size(), 1u);
  // The target's scale of 2 turns (10, 20) into (20, 40); the parent's 1000 does not appear.
  EXPECT_DOUBLE_EQ(n->lastTransform.tx, 20);
  EXPECT_DOUBLE_EQ(n->lastTransform.ty, 40);
}

TEST_F(NodeTest, SpriteDrawsItsWholePictureWithTintOpacityFlipAndBlend) {
  Sprite* s = Sprite::createWithTexture(Texture2D::createWithPixels(4, 2, std::vector<uint32_t>(8, 0xffffffffu)));
  s->setColor(Color3B{10, 20, 30});
  s->setOpacity(128);
  s->setFlippedX(true);
  s->setBlendFunc(BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  FakeContext ctx;
  s->visit(ctx, AffineTransform::identity());
  // Stops here if nothing was drawn, since the lines below index the first entry.
  ASSERT_EQ(ctx.textures.size(), 1u);
  EXPECT_EQ(ctx.textures[0].quad, Size(4, 2));
  // Opacity arrives as the alpha of the tint, and the colour is passed unmultiplied: 10 stays 10
  // and isn't halved by the 128.
  EXPECT_EQ(ctx.textures[0].modulate, (Color4B{10, 20, 30, 128}));
  EXPECT_TRUE(ctx.textures[0].flipX);
  EXPECT_FALSE(ctx.textures[0].flipY);
  EXPECT_EQ(ctx.textures[0].blend, (BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(Sprite::create()->getBlendFunc(), BlendFunc::alphaPremultiplied());
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(NodeTest, SpritePictureChangesTakeTheNewSizeAndMissingOnesAreEmpty) {
  Sprite* s = Sprite::createWithTexture(Texture2D::createWithPixels(4, 2, std::vector<uint32_t>(8, 0)));
  // Replacing the picture must also replace the content size, here from 4 x 2 to 6 x 9.
  s->setTexture(Texture2D::createWithPixels(6, 9, std::vector<uint32_t>(54, 0)));
  EXPECT_EQ(s->getContentSize(), Size(6, 9));
  // Empties the log so that the count below covers just the one missing file.
  clearLog();
  Sprite* missing = Sprite::create("no such picture (at all).png");
  // A missing file still gives a usable sprite, so callers can go on without a null check; it has
  // no size and draws nothing.
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getContentSize(), Size(0, 0));
  EXPECT_EQ(logLines().size(), 1u);
  s->setTexture("no such picture (at all).png");
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
  FakeContext ctx;
  missing->visit(ctx, AffineTransform::identity());
  EXPECT_TRUE(ctx.textures.empty());
}

TEST_F(NodeTest, LayerColorFillsItsRectangleWithItsColourAndOpacity) {
  LayerColor* l = LayerColor::create(Color4B{1, 2, 3, 200}, 30, 40);
  EXPECT_EQ(l->getOpacity(), 200);
  // The new opacity replaces the alpha given at creation. The expected 100 shows that the two
  // aren't multiplied, which would give about 78.
  l->setOpacity(100);
  FakeContext ctx;
  l->visit(ctx, AffineTransform::identity());
  ASSERT_EQ(ctx.fills.size(), 1u);
  EXPECT_EQ(ctx.fills[0].first, Size(30, 40));
  EXPECT_EQ(ctx.fills[0].second, (Color4B{1, 2, 3, 100}));
  // Without a width and height the layer takes the window size.
  EXPECT_EQ(LayerColor::create(Color4B{0, 0, 0, 0})->getContentSize(), Director::getInstance()->getWinSize());
}

TEST_F(NodeTest, RemovalWithCleanupEndsActionsAndTimersBeforeRelease) {
  Scene* scene = Scene::create();
  // The node has to be in the running scene for isRunning() to hold and for its timer to be
  // called.
  Director::getInstance()->runWithScene(scene);
  Named* n = Named::create("n");
  scene->addChild(n);
  // Keeps the node alive after its removal, so that the checks below can still read it.
  n->retain();
  n->schedule(schedule_selector(Named::tick));
  step(2);
  EXPECT_EQ(n->ticks, 2);
  EXPECT_TRUE(n->isRunning());
  EXPECT_EQ(n->getScene(), scene);
  n->removeFromParent();
  EXPECT_FALSE(n->isRunning());
  EXPECT_EQ(n->getScene(), nullptr);
  EXPECT_FALSE(n->isScheduled(schedule_selector(Named::tick)));
  // The timer is gone, so two more steps must leave the count at 2.
  step(2);
  EXPECT_EQ(n->ticks, 2);
  // The one reference left is the test's own, so neither the former parent nor the timer still
  // holds the node.
  EXPECT_EQ(n->getReferenceCount(), 1u);
  n->release();
}

TEST_F(NodeTest, AddingAChildThatHasAParentIsRefused) {
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  a->addChild(c);
  // The second parent must leave the child where it is: c stays under a, and b gains nothing.
  b->addChild(c);
  EXPECT_EQ(c->getParent(), a);
  EXPECT_EQ(b->getChildrenCount(), 0u);
  // A null child is ignored and the count stays at 1.
  a->addChild(nullptr);
  EXPECT_EQ(a->getChildrenCount(), 1u);
}

}  // namespace
