// The hint layer's ring: delay, fade-in, pulse, jumps, hiding and parking.
#include <gtest/gtest.h>

#include "DesignSpace.h"
#include "HintAnimation.h"
#include "KitFixture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Every test gets a fresh empty scene with one hint layer in it at z-order 99. ring is a child of
// that layer, so it is valid only as long as hint is.
struct HintTest : KitFixture {
  HintAnimation* hint = nullptr;
  Sprite* ring = nullptr;
  void SetUp() override {
    KitFixture::SetUp();
    Scene* s = runEmptyScene();
    hint = HintAnimation::create();
    // A fatal failure in SetUp makes googletest skip the test body, so the tests use hint and ring
    // unchecked.
    ASSERT_NE(hint, nullptr);
    s->addChild(hint, 99);
    ring = hint->getRing();
  }
};

TEST_F(HintTest, CreatedParkedAndTransparent) {
  EXPECT_TRUE(hint->isTouchEnabled());
  EXPECT_EQ(ring->getLocalZOrder(), 0);
  // Both sprites start parked at the same far point. HideRoundHint parks the ring at another one,
  // (10000, 100000), so the two positions are not interchangeable in checks.
  for (Sprite* s : {hint->getRing(), hint->getHand()}) {
    EXPECT_EQ(s->getParent(), hint);
    EXPECT_EQ(s->getPosition(), Vec2(1000000, 1000000));
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_FLOAT_EQ(s->getScaleX(), DesignSpace::uniformScale());
  }
  EXPECT_EQ(hint->getHand()->getTexture()->getName(), "Indication_Hand.png");
  EXPECT_EQ(ring->getTexture()->getName(), "Indication.png");
}

TEST_F(HintTest, DelayZeroShowsWithinAHundredthAndPulses) {
  const Vec2 p = DesignSpace::point(300, 200);
  const double t = audio().now();
  hint->RoundHint(p, 0);
  EXPECT_EQ(ring->getPosition(), p);
  EXPECT_EQ(ring->getLocalZOrder(), 100000);
  EXPECT_TRUE(ring->isVisible());
  step(1);  // 0.017 s > 0.01 s
  EXPECT_EQ(ring->getOpacity(), 255);

  // The pulse: to 0.3 s in 0.5 s, a 0.01 s wait, to 0.8 s in 0.5 s, a 0.01 s wait, again.
  const float s = DesignSpace::uniformScale();
  // 0.55 s is halfway between 0.8 s and 0.3 s, so the first shrink starts from 0.8 s. From the
  // full s of a new ring the midpoint would be 0.65 s, outside the tolerance.
  stepToClock(t + 0.25);
  EXPECT_NEAR(ring->getScaleX(), 0.55f * s, 0.02f * s);
  stepToClock(t + 0.5);
  EXPECT_NEAR(ring->getScaleX(), 0.3f * s, 0.01f * s);
  // 0.5 + 0.01 + 0.5 = 1.01 s ends the growth; another 0.01 + 0.5 ends the next shrink at 1.52 s.
  stepToClock(t + 1.01);
  EXPECT_NEAR(ring->getScaleX(), 0.8f * s, 0.01f * s);
  stepToClock(t + 1.52);
  EXPECT_NEAR(ring->getScaleX(), 0.3f * s, 0.01f * s);
  EXPECT_EQ(ring->getOpacity(), 255);
}

TEST_F(HintTest, BoxIsAtTheNewPointWhileStillTransparent) {
  const Vec2 p = DesignSpace::point(700, 500);
  const double t = audio().now();
  hint->RoundHint(p, 2.0f);
  step(5);
  EXPECT_EQ(ring->getOpacity(), 0);
  // Only the opacity waits for the delay; the ring is moved at once.
  EXPECT_TRUE(ring->getBoundingBox().containsPoint(p));
  // One frame before and one frame after the due time pin the delay down to a frame either way.
  stepToClock(t + 2.0 - kF);
  EXPECT_EQ(ring->getOpacity(), 0);
  stepToClock(t + 2.0 + kF);
  EXPECT_EQ(ring->getOpacity(), 255);
}

TEST_F(HintTest, NewHintDuringADelayJumpsAndTakesTheNewDelay) {
  const Vec2 a = DesignSpace::point(100, 100), b = DesignSpace::point(800, 600);
  hint->RoundHint(a, 1.0f);
  stepSeconds(0.5);
  // The first hint is 0.5 s old here, so its fade-in would come at t + 0.5, well before the new
  // one at t + 2.0.
  const double t = audio().now();
  hint->RoundHint(b, 2.0f);
  EXPECT_EQ(ring->getPosition(), b);
  stepToClock(t + 2.0 - kF);  // the old fade-in would have been due long ago
  EXPECT_EQ(ring->getOpacity(), 0);
  stepToClock(t + 2.0 + kF);
  EXPECT_EQ(ring->getOpacity(), 255);

  // Showing: another hint moves it at once and it stays opaque.
  hint->RoundHint(a, 3.0f);
  // The 3 s delay does not apply to a ring that is already opaque.
  EXPECT_EQ(ring->getPosition(), a);
  step(1);
  EXPECT_EQ(ring->getOpacity(), 255);
}

TEST_F(HintTest, HideDuringTheDelayCancelsTheFadeIn) {
  hint->RoundHint(DesignSpace::point(400, 400), 0.5f);
  stepSeconds(0.2);
  hint->HideRoundHint();
  EXPECT_EQ(ring->getPosition(), Vec2(10000, 100000));
  EXPECT_EQ(ring->getOpacity(), 0);
  // Neither the delayed fade-in nor a pulse may stay queued on a parked ring.
  EXPECT_EQ(ring->getNumberOfRunningActions(), 0u);
  // The cancelled fade-in had 0.3 s left, so one second runs well past it.
  stepSeconds(1.0);
  EXPECT_EQ(ring->getOpacity(), 0);
  EXPECT_EQ(ring->getPosition(), Vec2(10000, 100000));

  // Hiding a showing ring parks it transparent too; a later hint fades in again after its delay.
  hint->RoundHint(DesignSpace::point(400, 400), 0);
  step(2);
  hint->HideRoundHint();
  EXPECT_EQ(ring->getOpacity(), 0);
  const double t = audio().now();
  hint->RoundHint(DesignSpace::point(200, 300), 0.3f);
  stepToClock(t + 0.3 - kF);
  EXPECT_EQ(ring->getOpacity(), 0);
  stepToClock(t + 0.3 + kF);
  EXPECT_EQ(ring->getOpacity(), 255);
}

TEST_F(HintTest, TouchesAreRecordedAndChangeNothing) {
  hint->RoundHint(DesignSpace::point(500, 500), 0);
  step(2);
  const Vec2 pos = ring->getPosition();
  const Vec2 at(321, 123);
  touchDown(0, at);
  EXPECT_EQ(hint->getTouchPoint(), at);
  touchMove(0, Vec2(330, 130));
  EXPECT_EQ(hint->getTouchPoint(), Vec2(330, 130));
  touchUp(0, Vec2(340, 140));
  EXPECT_EQ(hint->getTouchPoint(), Vec2(340, 140));
  EXPECT_EQ(ring->getPosition(), pos);
  EXPECT_EQ(ring->getOpacity(), 255);
}

}  // namespace
