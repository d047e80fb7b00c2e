// Every scene drawn as the window renderer draws it (recorded, in bands, through the span loops and
// the covers that skip hidden work) against the reference: the same frame with every draw handed to
// pixman. Pictures at 1x, enlarged exactly twice (a 2048x1536 window over 1024x768 art) and at the
// odd scales of a tall phone, a few moments into each scene while its intro moves things.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpanComposite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/AllScenes.h"
#include "support/FrameCompare.h"
#include "support/GameFixture.h"

using namespace engine;
using testing_support::firstDifference;

namespace {

struct Window {
  float w, h;
};

struct SceneFramesTest : GameFixture, ::testing::WithParamInterface<Window> {
  Size windowSize() const override { return Size(GetParam().w, GetParam().h); }
  void TearDown() override {
    setSpanCompositeEnabled(true);
    GameFixture::TearDown();
  }

  std::vector<uint32_t> frame(bool spans) {
    setSpanCompositeEnabled(spans);
    Renderer renderer(static_cast<int>(GetParam().w), static_cast<int>(GetParam().h), 3);
    renderer.render(Director::getInstance()->getRunningScene());
    setSpanCompositeEnabled(true);
    const std::size_t n = static_cast<std::size_t>(renderer.width()) * static_cast<std::size_t>(renderer.height());
    return std::vector<uint32_t>(renderer.pixels(), renderer.pixels() + n);
  }
};

TEST_P(SceneFramesTest, EverySceneMatchesTheReferenceComposite) {
  for (const testing_support::SceneEntry& e : testing_support::allScenes()) {
    SCOPED_TRACE(e.name);
    Director::getInstance()->reset();
    resetGlobals();
    First_Play = 1;
    Level_No = 1;
    Director::getInstance()->runWithScene(e.make());
    markNow();
    for (double at : {0.5, 3.0}) {
      stepTo(at);
      const std::vector<uint32_t> drawn = frame(true);
      EXPECT_EQ(firstDifference(drawn, frame(false), static_cast<int>(GetParam().w)), "") << "at " << at << " s";
      // Something of the scene shows, not just the black of the clear.
      std::size_t lit = 0;
      for (uint32_t p : drawn) lit += p != 0xff000000u;
      EXPECT_GT(lit, drawn.size() / 4) << "at " << at << " s";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SceneFramesTest,
                         ::testing::Values(Window{1024, 768}, Window{2048, 1536}, Window{1136, 640}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           return std::to_string(static_cast<int>(info.param.w)) + "x" +
                                  std::to_string(static_cast<int>(info.param.h));
                         });

}  // namespace
