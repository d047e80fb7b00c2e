// Restarting a particle system without clearing it: what a system restarted every frame shows.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Ref.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// 60 particles a second, each living 2 s, emitting for `duration` after each (re)start.
ParticleConfig shortBurst(float duration) {
  ParticleConfig c;
  c.maxParticles = 120;
  c.particleLifespan = 2;
  c.duration = duration;
  c.startSize = c.finishSize = 10;
  c.textureFileName = testing_support::dataDir() + "/particles/dot.png";
  return c;
}

void frames(ParticleSystem* s, int n) {
  for (int i = 0; i < n; ++i) s->update(kFrame);
}

class ParticleRestartTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AutoreleasePool::instance().drain();
    TextureCache::getInstance().removeAllTextures();
  }
};

}  // namespace

TEST_F(ParticleRestartTest, RestartKeepsTheLiveParticlesAndStartsTheDurationAgain) {
  ParticleSystem* s = ParticleSystem::createWithConfig(shortBurst(0.25f));
  ASSERT_NE(s, nullptr);
  frames(s, 30);  // 15 emitted in the first 0.25 s, then stopped
  ASSERT_FALSE(s->isActive());
  const int live = s->getParticleCount();
  EXPECT_NEAR(live, 15, 1);
  s->restartSystem();
  EXPECT_TRUE(s->isActive());
  EXPECT_EQ(s->getParticleCount(), live);
  frames(s, 30);  // another duration's worth on top
  EXPECT_FALSE(s->isActive());
  EXPECT_NEAR(s->getParticleCount(), live + 15, 1);
}

TEST_F(ParticleRestartTest, RestartEveryFrameGivesASteadyStreamWhereResetGivesAFlicker) {
  struct Case {
    const char* name;
    void (ParticleSystem::*again)();
    int afterOneSecond;
  };
  const Case cases[] = {
      {"restart", &ParticleSystem::restartSystem, 60},  // the full rate, nothing lost
      {"reset", &ParticleSystem::resetSystem, 1},       // only the newest frame's particle
  };
  for (const Case& c : cases) {
    ParticleSystem* s = ParticleSystem::createWithConfig(shortBurst(0.15f));
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 60; ++i) {
      (s->*c.again)();
      s->update(kFrame);
    }
    EXPECT_NEAR(s->getParticleCount(), c.afterOneSecond, 1) << c.name;
  }
  // Once the restarts stop, emission ends one duration later and the stream thins out by itself.
  ParticleSystem* s = ParticleSystem::createWithConfig(shortBurst(0.15f));
  for (int i = 0; i < 60; ++i) {
    s->restartSystem();
    s->update(kFrame);
  }
  frames(s, 9);
  EXPECT_FALSE(s->isActive());
  const int after = s->getParticleCount();
  frames(s, 30);
  EXPECT_EQ(s->getParticleCount(), after);
  frames(s, 120);
  EXPECT_EQ(s->getParticleCount(), 0);
}
