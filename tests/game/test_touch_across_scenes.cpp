// Fingers that are down while the scene changes, and menu items released elsewhere, as a child meets
// them: the title's play arrow held while the map arrives, a finger down when the back key leaves an
// activity, and the map's back button released off it.
#include <gtest/gtest.h>

#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "HelloWorld.h"
#include "Phase2_Crain.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

const char* const kSiteLines[] = {"Cren View",    "Road Cleaning View", "Color House View",
                                  "RCC View",     "Terrese View",       "JCB View"};

struct TouchAcrossScenesTest : GameFixture {
  template <class T>
  T* runningLayer() const {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(s->getChildren()[0]);
  }
  HelloWorld* openTitle() {
    DesignSpace::classifyWindow();
    Director::getInstance()->runWithScene(HelloWorld::scene());
    step();
    return runningLayer<HelloWorld>();
  }
  // Window point of a map site's position.
  static Vec2 onWindow(Zozera_Rurovad_Ede* map, Node* node) {
    return map->background()->convertToWorldSpace(node->getPosition());
  }
  int sitesOpened() const {
    int n = 0;
    for (const char* line : kSiteLines) n += logCountExact(line);
    return n;
  }
};

TEST_F(TouchAcrossScenesTest, AFingerHeldOnThePlayArrowDoesNotDragTheMapThatArrives) {
  First_Play = 1;  // a later visit: the map takes touch at once
  Level_No = 1;
  HelloWorld* title = openTitle();
  ASSERT_NE(title, nullptr);
  stepSeconds(4.5);
  const Vec2 arrow = worldCentre(title->playArrow());
  touchDown(0, arrow);
  ASSERT_FALSE(title->isTouchEnabled()) << "the arrow took the touch";
  stepSeconds(0.5);
  Zozera_Rurovad_Ede* map = runningLayer<Zozera_Rurovad_Ede>();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->isTouchEnabled());
  const Vec2 target = map->followTarget()->getPosition();
  const Vec2 layerAt = map->background()->getPosition();

  // The held finger drags on and comes up: the map never saw it begin and stays where it opened.
  // (A step measured from a zero reference would throw the target to the corner (-32, -212).)
  clearLog();
  touchMove(0, arrow + Vec2(6, -4));
  EXPECT_EQ(map->followTarget()->getPosition(), target);
  touchMove(0, arrow + Vec2(14, -9));
  touchUp(0, arrow + Vec2(14, -9));
  EXPECT_EQ(logCount("BeganLocation"), 0);
  EXPECT_EQ(map->background()->getNumberOfRunningActions(), 0u);  // no follow started
  EXPECT_EQ(map->followTarget()->getPosition(), target);
  stepSeconds(0.2);
  EXPECT_EQ(map->background()->getPosition(), layerAt);
  EXPECT_EQ(sitesOpened(), 0);

  // The next finger drags from its own start.
  touchDown(0, {500, 400});
  touchMove(0, {490, 400});
  EXPECT_EQ(logCountExact("BeganLocation X=500.000000"), 1);
  EXPECT_EQ(map->background()->getNumberOfRunningActions(), 1u);  // the follow
  EXPECT_NEAR(map->followTarget()->getPositionX(), target.x + 10, 1e-3);
  touchUp(0, {490, 400});
}

TEST_F(TouchAcrossScenesTest, AFingerDownWhenTheBackKeyLeavesAnActivityOpensNoSiteWhenLifted) {
  First_Play = 1;
  Director::getInstance()->runWithScene(Phase2_Crain::scene());
  step();
  ASSERT_NE(runningLayer<Phase2_Crain>(), nullptr);
  touchDown(0, {512, 300});
  pressBack();
  step();
  Zozera_Rurovad_Ede* map = runningLayer<Zozera_Rurovad_Ede>();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->isTouchEnabled());

  // Lifted over the crane house, where the map opens after the crane.
  const Vec2 site = onWindow(map, map->site(Zozera_Rurovad_Ede::kCrane));
  clearLog();
  touchUp(0, site);
  EXPECT_EQ(sitesOpened(), 0);
  EXPECT_TRUE(map->isTouchEnabled());
  stepSeconds(1.1);
  EXPECT_EQ(runningLayer<Zozera_Rurovad_Ede>(), map);

  // A tap of its own there opens the site.
  tap(site);
  EXPECT_EQ(logCountExact("Cren View"), 1);
}

TEST_F(TouchAcrossScenesTest, TheMapsBackButtonReleasedInTheMiddleOfTheWindowStaysOnTheMap) {
  First_Play = 1;
  Level_No = 2;
  Director::getInstance()->runWithScene(Zozera_Rurovad_Ede::scene());
  step();
  Zozera_Rurovad_Ede* map = runningLayer<Zozera_Rurovad_Ede>();
  ASSERT_NE(map, nullptr);
  const Vec2 button = map->backMenu()->convertToWorldSpace(map->backItem()->getPosition());

  touchDown(0, button);
  ASSERT_TRUE(map->backItem()->isSelected());
  touchUp(0, {512, 384});
  step();
  EXPECT_EQ(logCountExact("HD"), 0);
  EXPECT_EQ(runningLayer<Zozera_Rurovad_Ede>(), map);
  EXPECT_EQ(sitesOpened(), 0) << "the claimed touch never reaches the map";

  // Released on it, it goes back to the title.
  tap(button);
  EXPECT_EQ(logCountExact("HD"), 1);
  step();
  EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

}  // namespace
