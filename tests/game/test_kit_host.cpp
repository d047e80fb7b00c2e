// The kit host scene: every component working together in one activity-like scene, drawn by the
// renderer, with the panel leaving for the map at the end.
#include <gtest/gtest.h>

#include "CCMask_For_Nail.h"
#include "DesignSpace.h"
#include "HintAnimation.h"
#include "KitFixture.h"
#include "ParticleSetup.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

struct KitHostTest : KitFixture {};

TEST_F(KitHostTest, EveryComponentInOneScene) {
  KitHostLayer* host = runHost();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->maskNode(), nullptr);
  ASSERT_NE(host->hint(), nullptr);
  ASSERT_NE(host->particles(), nullptr);
  ASSERT_NE(host->panel(), nullptr);
  Scene* scene = Director::getInstance()->getRunningScene();

  // Drawn: the masked patch shows in the middle; hiding the mask node leaves the backdrop.
  Renderer renderer(1024, 768, 1);
  const uint32_t backdrop = 0xff2878c8u;
  renderer.render(scene);
  EXPECT_EQ(renderer.pixelAt(5, 384), backdrop);
  EXPECT_NE(renderer.pixelAt(512, 384), backdrop);
  host->maskNode()->setVisible(false);
  renderer.render(scene);
  EXPECT_EQ(renderer.pixelAt(512, 384), backdrop);
  host->maskNode()->setVisible(true);

  // A voice slot, a burst, a hint and the jelly at once.
  double doneAt = -1;
  const double t0 = audio().now();
  host->speak("Brindlewerks.mp3", 0.4f, 4.0f, [&] { doneAt = audio().now(); });
  host->celebrate(512, 384, 0.5f);
  host->hint()->RoundHint(DesignSpace::point(300, 300), 1.0f);
  host->bounceReplay();
  stepSeconds(1.2);
  int bursts = 0;
  for (Node* c : host->particles()->getChildren()) bursts += dynamic_cast<ParticleSystem*>(c) != nullptr;
  EXPECT_EQ(bursts, 1);
  EXPECT_EQ(host->hint()->getRing()->getOpacity(), 255);
  renderer.render(scene);  // draws with everything running
  stepSeconds(3.5);
  EXPECT_NEAR(doneAt - t0, 4.4, kF + 1e-6);

  // The panel opens at the end of a job, and its map item leaves for the map.
  host->OpenSettingPanel();
  stepSeconds(1.1);
  tap(host->panel()->getMenu()->getPosition() + host->panel()->getMapItem()->getPosition());
  EXPECT_NE(Director::getInstance()->getRunningScene(), scene);
}

TEST_F(KitHostTest, TheMaskedPatchShowsWhereItStandsOnEveryWindowClass) {
  struct Case {
    float w, h;
    int texW, texH;
  };
  for (const Case c : {Case{1024, 768, 1024, 768}, Case{1136, 640, 568, 320}, Case{640, 1136, 320, 568}}) {
    SCOPED_TRACE(c.w);
    Director::getInstance()->reset();
    setWindowSize(c.w, c.h);
    DesignSpace::classifyWindow();
    KitHostLayer* host = runHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->maskNode()->getMasked()->getTexture()->getPixelsWide(), c.texW);
    EXPECT_EQ(host->maskNode()->getMasked()->getTexture()->getPixelsHigh(), c.texH);
    const int W = int(c.w), H = int(c.h);
    Renderer renderer(W, H, 1);
    renderer.render(Director::getInstance()->getRunningScene());
    // The patch ("Setting_menu.png", 90 x 90 in #6a5acd at design (512, 384)) above and below the
    // cutout's label; the backdrop just beyond it and in a corner.
    const Vec2 p = DesignSpace::point(512, 384);
    auto at = [&](float dy) { return renderer.pixelAt(int(p.x), H - 1 - int(p.y + dy)); };
    EXPECT_EQ(at(25), 0xff6a5acdu);
    EXPECT_EQ(at(-25), 0xff6a5acdu);
    EXPECT_EQ(at(50), 0xff2878c8u);
    EXPECT_EQ(at(-50), 0xff2878c8u);
    EXPECT_EQ(renderer.pixelAt(5, H / 2), 0xff2878c8u);
  }
}

}  // namespace
