// Design-space mapping and the tall-phone window classes.
#include <gtest/gtest.h>

#include "DesignSpace.h"
#include "Globals.h"
#include "engine/scene/Node.h"
#include "support/GameFixture.h"

namespace {

using DesignSpaceTest = GameFixture;

// Each window size is run through all the mapping helpers. The expected factors are width / 1024
// and height / 768 in landscape, width / 768 and height / 1024 in portrait; a square window
// divides both sides by 1024.
TEST_F(DesignSpaceTest, FactorsOnLandscapePortraitAndTallWindows) {
  struct Case {
    float w, h;
    float posx, posy;
  };
  const Case cases[] = {
      {1024, 768, 1.0f, 1.0f},
      {2048, 1536, 2.0f, 2.0f},
      {1280, 800, 1.25f, 800.0f / 768.0f},
      {768, 1024, 1.0f, 1.0f},                       // portrait maps 768 x 1024
      {1536, 2048, 2.0f, 2.0f},
      {1136, 640, 1136.0f / 1024.0f, 640.0f / 768.0f},  // tall phone, landscape
      {640, 1136, 640.0f / 768.0f, 1136.0f / 1024.0f},  // tall phone, portrait
      {1000, 1000, 1000.0f / 1024.0f, 1000.0f / 1024.0f},  // square: both over 1024
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    setWindowSize(c.w, c.h);
    EXPECT_FLOAT_EQ(DesignSpace::POSX(), c.posx);
    EXPECT_FLOAT_EQ(DesignSpace::POSY(), c.posy);
    // The uniform scale is the mean of the two factors: 1280 x 800 gives (1.25 + 1.0417) / 2,
    // about 1.146.
    EXPECT_FLOAT_EQ(DesignSpace::uniformScale(), (c.posx + c.posy) / 2);
    EXPECT_FLOAT_EQ(DesignSpace::uniformScale(0.8f), 0.8f * (c.posx + c.posy) / 2);
    const engine::Vec2 p = DesignSpace::point(512, 384);
    EXPECT_FLOAT_EQ(p.x, 512 * c.posx);
    EXPECT_FLOAT_EQ(p.y, 384 * c.posy);

    engine::Node* node = engine::Node::create();
    DesignSpace::setScreenScale(node);
    EXPECT_FLOAT_EQ(node->getScaleX(), c.posx);
    EXPECT_FLOAT_EQ(node->getScaleY(), c.posy);
    // The second call must replace the node's scale, not multiply it: at 1280 x 800 x becomes 0.5
    // * 1.25 = 0.625, whatever the first call left.
    DesignSpace::setScreenScale(node, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f * c.posx);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f * c.posy);
  }
}

TEST_F(DesignSpaceTest, LandscapeCentreIsTheWindowCentreButNotInPortrait) {
  setWindowSize(1024, 768);
  EXPECT_EQ(DesignSpace::point(512, 384), engine::Vec2(512, 384));
  // Portrait: the same design point lands right of and below the window centre (384, 512).
  setWindowSize(768, 1024);
  // Both portrait factors are 1 here (768 / 768 and 1024 / 1024), so the point comes back
  // unchanged although the window's centre has moved.
  EXPECT_EQ(DesignSpace::point(512, 384), engine::Vec2(512, 384));
  EXPECT_GT(DesignSpace::point(512, 384).x, 768 / 2.0f);
  EXPECT_LT(DesignSpace::point(512, 384).y, 1024 / 2.0f);
}

TEST_F(DesignSpaceTest, WindowIsReadAnewAtEachCall) {
  setWindowSize(1024, 768);
  EXPECT_FLOAT_EQ(DesignSpace::POSX(), 1.0f);
  // A factor kept from the first call would still be 1 after this resize; the new one doubles (10,
  // 20) to (20, 40).
  setWindowSize(2048, 1536);
  EXPECT_FLOAT_EQ(DesignSpace::POSX(), 2.0f);
  EXPECT_EQ(DesignSpace::point(10, 20), engine::Vec2(20, 40));
}

TEST_F(DesignSpaceTest, WindowClasses) {
  struct Case {
    float w, h;
    bool tall;
  };
  // Neither the aspect ratio nor a single side decides the class: 1920 x 1080 is 16:9 like 2208 x
  // 1242 yet not tall, 1136 x 641 misses by one point, and the squares reuse sides of tall sizes.
  const Case cases[] = {
      {568, 320, true},   {320, 568, true},   {1136, 640, true}, {640, 1136, true},
      {1334, 750, true},  {750, 1334, true},  {1704, 960, true}, {960, 1704, true},
      {2208, 1242, true}, {1242, 2208, true},
      {1024, 768, false}, {768, 1024, false}, {2048, 1536, false}, {1280, 800, false},
      {1920, 1080, false}, {1280, 720, false}, {1136, 641, false}, {640, 640, false},
      {320, 320, false},  {1242, 1242, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    // Starting from reset globals keeps a tall case's flag and width from leaking into the next
    // size's checks.
    resetGlobals();
    setWindowSize(c.w, c.h);
    EXPECT_EQ(DesignSpace::isTallPhoneWindow(c.w, c.h), c.tall);
    DesignSpace::classifyWindow();
    EXPECT_EQ(isIphone5, c.tall);
    EXPECT_EQ(I5_Width, c.tall ? 44 : 0);
  }
}

TEST_F(DesignSpaceTest, TallPhoneFrameFillsTheWindow) {
  struct Case {
    float w, h, kx, ky;
  };
  // The frame turns with the window, 568 x 320 or 320 x 568. At 2208 x 1242 the axes differ
  // slightly, about 3.887 against 3.881, so each is checked by itself.
  for (const Case& c : {Case{568, 320, 1, 1}, Case{1136, 640, 2, 2}, Case{320, 568, 1, 1},
                        Case{640, 1136, 2, 2}, Case{2208, 1242, 2208 / 568.0f, 1242 / 320.0f}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    setWindowSize(c.w, c.h);
    EXPECT_FLOAT_EQ(DesignSpace::tallPhoneFrameScale().x, c.kx);
    EXPECT_FLOAT_EQ(DesignSpace::tallPhoneFrameScale().y, c.ky);
    EXPECT_FLOAT_EQ(DesignSpace::tallPhonePoint(44, 10).x, 44 * c.kx);
    EXPECT_FLOAT_EQ(DesignSpace::tallPhonePoint(44, 10).y, 10 * c.ky);
  }
}

}  // namespace
