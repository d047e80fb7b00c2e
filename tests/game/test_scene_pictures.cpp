// Every scene built with a cold texture cache, its pictures decoded on the decode pool while it is
// built, against the same build with the pictures decoded on the spot inside addImage (as before the
// pool): the same node tree, the same log lines in the same order, and the same first frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Globals.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/AllScenes.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

void describe(const Node* node, int depth, std::ostringstream& out) {
  const Size size = node->getContentSize();
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << typeid(*node).name() << " tag " << node->getTag()
      << " z " << node->getLocalZOrder() << " at " << node->getPositionX() << "," << node->getPositionY()
      << " size " << size.width << "x" << size.height << " scale " << node->getScaleX() << "," << node->getScaleY()
      << " turn " << node->getRotation() << (node->isVisible() ? "" : " hidden") << " picture \""
      << pictureOf(const_cast<Node*>(node)) << "\"\n";
  for (const Node* child : node->getChildren()) describe(child, depth + 1, out);
}

struct Built {
  std::string tree;
  std::vector<std::string> log;
  std::vector<uint32_t> frame;
};

struct ScenePicturesTest : GameFixture {
  Built build(Scene* (*make)(), bool background) {
    TextureCache& cache = TextureCache::getInstance();
    cache.setDecodeInBackground(background);
    cache.removeAllTextures();
    AutoreleasePool::instance().drain();
    Director::getInstance()->reset();
    resetGlobals();
    First_Play = 1;
    Level_No = 1;
    seedRandom(1);
    clearLog();
    Built b;
    RefPtr<Scene> scene(make());
    std::ostringstream tree;
    describe(scene.get(), 0, tree);
    b.tree = tree.str();
    b.log = logLines();
    Renderer renderer(512, 384, 4);
    renderer.setWindowToTarget(AffineTransform::scale(0.5, 0.5));
    renderer.render(scene.get());
    b.frame.assign(renderer.pixels(), renderer.pixels() + 512 * 384);
    Director::getInstance()->reset();
    return b;
  }
  void TearDown() override {
    TextureCache::getInstance().setDecodeInBackground(true);
    GameFixture::TearDown();
  }
};

TEST_F(ScenePicturesTest, ColdBuildsMatchDecodingOnTheSpot) {
  for (const testing_support::SceneEntry& e : testing_support::allScenes()) {
    SCOPED_TRACE(e.name);
    const Built onTheSpot = build(e.make, false);
    const Built pooled = build(e.make, true);
    EXPECT_GT(onTheSpot.tree.size(), 0u);
    EXPECT_EQ(pooled.tree, onTheSpot.tree);
    EXPECT_EQ(pooled.log, onTheSpot.log);
    EXPECT_TRUE(pooled.frame == onTheSpot.frame);
    // The frame shows the scene's pictures, not just the black of the clear.
    std::size_t notBlack = 0;
    for (uint32_t p : pooled.frame) notBlack += p != 0xff000000u;
    EXPECT_GT(notBlack, pooled.frame.size() / 4);
  }
}

}  // namespace
