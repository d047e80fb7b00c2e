// The particle burst layer: next-frame bursts, the pending-timer rule, accumulation, sound, touch log.
#include <gtest/gtest.h>

#include "DesignSpace.h"
#include "KitFixture.h"
#include "ParticleSetup.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Holds one layer in an otherwise empty running scene. A test calls ResetParticle, steps the
// simulated clock, then reads the outcome through bursts() and particleSounds(), so a burst and
// its sound are both checked from outside the layer.
struct ParticleSetupTest : KitFixture {
  // With equal factors, a burst that swapped its X and Y scale would still pass the scale checks.
  engine::Size windowSize() const override { return {1280, 800}; }  // distinct axis factors
  ParticleSetup* layer = nullptr;
  void SetUp() override {
    KitFixture::SetUp();
    Scene* s = runEmptyScene();
    layer = ParticleSetup::create();
    // A fatal failure inside SetUp makes GoogleTest skip the test body, so no test runs with a
    // null layer.
    ASSERT_NE(layer, nullptr);
    s->addChild(layer, 100);
  }
  // Picks the particle systems out of the layer's direct children by type and keeps child order.
  // Tests take back() as the newest burst, which relies on later bursts not being sorted before
  // earlier ones.
  std::vector<ParticleSystem*> bursts() const {
    std::vector<ParticleSystem*> out;
    for (Node* c : layer->getChildren())
      if (auto* p = dynamic_cast<ParticleSystem*>(c)) out.push_back(p);
    return out;
  }
  // Each history entry adds 0 or 1 from the file name comparison. The const_cast lets this const
  // method reach audio(), and the history is merely read.
  int particleSounds() const {
    int n = 0;
    for (const auto& r : const_cast<ParticleSetupTest*>(this)->audio().history()) n += r.file == "particle.mp3";
    return n;
  }
};

TEST_F(ParticleSetupTest, CreatedWithTouchAndBackKeyAndNothingPending) {
  EXPECT_TRUE(layer->isTouchEnabled());
  EXPECT_TRUE(layer->isBackKeyEnabled());
  EXPECT_EQ(layer->getBurstKind(), 0);
  EXPECT_EQ(layer->getBurstPoint(), Vec2());
  pressBack();  // no handler of its own
  EXPECT_TRUE(bursts().empty());
}

TEST_F(ParticleSetupTest, EachKindFiresOnTheNextFrameWithItsDescription) {
  struct Case {
    bool phase;
    const char* plist;
    bool grouped;
  };
  const Vec2 at = DesignSpace::point(512, 384);
  for (const Case& c : {Case{false, "ToolCompleteParticle.plist", true}, Case{true, "PhaseCompleteParticle.plist", false}}) {
    SCOPED_TRACE(c.plist);
    // The layer is shared by both cases, so counts are taken relative to the start of the pass:
    // the second pass starts with one burst and expects two.
    const size_t before = bursts().size();
    const int soundsBefore = particleSounds();
    layer->ResetParticle(c.phase, at, 0);
    EXPECT_EQ(bursts().size(), before) << "never during the call";
    EXPECT_EQ(layer->getBurstKind(), c.phase ? 1 : 0);
    step(1);
    ASSERT_EQ(bursts().size(), before + 1);
    ParticleSystem* p = bursts().back();
    EXPECT_EQ(p->getLocalZOrder(), 10000);
    EXPECT_EQ(p->getPosition(), at);
    EXPECT_FLOAT_EQ(p->getScaleX(), DesignSpace::POSX());
    EXPECT_FLOAT_EQ(p->getScaleY(), DesignSpace::POSY());
    if (c.grouped) {
      EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::GROUPED);
    }
    // Built from its own description: the same as one made from that file here.
    ParticleSystem* own = ParticleSystem::create(c.plist);
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), own->getDuration());
    EXPECT_EQ(p->getTotalParticles(), own->getTotalParticles());
    EXPECT_FLOAT_EQ(p->getEmissionRate(), own->getEmissionRate());
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getTexture()->getName(), own->getTexture()->getName());
    EXPECT_EQ(particleSounds(), soundsBefore + 1);
  }
}

// A pending timer is kept while kind and point are overwritten. The first call at t asks for 1.0 s
// and the second, at t + 0.5, for 3.0 s; the burst comes at t + 1.0 with the second call's data,
// not at t + 3.5.
TEST_F(ParticleSetupTest, SecondCallKeepsTheFirstTimeButTakesTheSecondKindAndPoint) {
  const Vec2 first = DesignSpace::point(100, 100), second = DesignSpace::point(900, 600);
  const double t = audio().now();
  layer->ResetParticle(false, first, 1.0f);
  stepSeconds(0.5);
  layer->ResetParticle(true, second, 3.0f);
  stepToClock(t + 1.0 - kF);
  EXPECT_TRUE(bursts().empty());
  stepToClock(t + 1.0 + kF);  // the first call's time
  ASSERT_EQ(bursts().size(), 1u);
  EXPECT_EQ(bursts()[0]->getPosition(), second);
  EXPECT_NE(bursts()[0]->getPositionType(), ParticleSystem::PositionType::GROUPED);
  // This runs to about t + 4, past t + 3.5, so a timer started by the second call would show up as
  // a second burst.
  stepSeconds(3.0);
  EXPECT_EQ(bursts().size(), 1u) << "one burst only";
  EXPECT_EQ(particleSounds(), 1);
}

TEST_F(ParticleSetupTest, BurstsAccumulate) {
  for (int i = 0; i < 10; ++i) {
    layer->ResetParticle(i % 2 == 1, DesignSpace::point(50.0f * i, 300), 0);
    // The frame lets the pending burst fire before the next call. Without it the calls would fall
    // under the pending-timer rule and merge into one burst.
    step(1);
  }
  EXPECT_EQ(bursts().size(), 10u);
  stepSeconds(3);
  EXPECT_EQ(bursts().size(), 10u) << "old bursts stay with the layer";
  EXPECT_EQ(particleSounds(), 10);
}

TEST_F(ParticleSetupTest, ReleaseLogsTheTouchPoint) {
  clearLog();
  touchDown(0, Vec2(100, 50));
  EXPECT_EQ(layer->getTouchPoint(), Vec2(100, 50));
  EXPECT_FALSE(logContains("*POSX"));
  // 128.5 and 64.25 are exact in binary, so their six-decimal text in the log has no rounding
  // error.
  touchUp(0, Vec2(128.5f, 64.25f));
  EXPECT_EQ(layer->getTouchPoint(), Vec2(128.5f, 64.25f));
  const auto lines = logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("128.500000*POSX,64.250000*POSY"), std::string::npos) << lines.back();
  EXPECT_TRUE(bursts().empty());
}

}  // namespace
