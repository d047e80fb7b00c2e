// Touch and back-key dispatch: menu claims, layer order, switching during dispatch, touches across a
// change of scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

std::string ids(const std::vector<Touch*>& touches) {
  std::string s;
  for (Touch* t : touches) s += (s.empty() ? "" : ",") + std::to_string(t->getID());
  return s;
}

class RecLayer : public Layer {
 public:
  static RecLayer* create(const std::string& name) {
    auto* l = new RecLayer();
    l->init();
    l->setName(name);
    l->autorelease();
    return l;
  }
  void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { rec("began", t, onBegan); }
  void onTouchesMoved(const std::vector<Touch*>& t, Event*) override { rec("moved", t, onMoved); }
  void onTouchesEnded(const std::vector<Touch*>& t, Event*) override { rec("ended", t, onEnded); }
  void onTouchesCancelled(const std::vector<Touch*>& t, Event*) override { rec("cancelled", t, nullptr); }
  void onBackKey() override {
    g_events.push_back(getName() + ":back");
    if (onBack) onBack();
  }
  std::function<void(const std::vector<Touch*>&)> onBegan, onMoved, onEnded;
  std::function<void()> onBack;
  std::vector<Touch*> last;

 private:
  void rec(const char* what, const std::vector<Touch*>& t, const std::function<void(const std::vector<Touch*>&)>& f) {
    g_events.push_back(getName() + ":" + what + ":" + ids(t));
    last = t;
    if (f) f(t);
  }
};

Texture2D* box(int w, int h) {
  return Texture2D::createWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xffffffffu));
}

// An image item of 100 x 100 centred on `at` (GL window points) inside a menu at the origin.
MenuItemImage* item(const std::string& name, Vec2 at) {
  auto* i = MenuItemImage::createWithNodes(Sprite::createWithTexture(box(100, 100)), Sprite::createWithTexture(box(100, 100)),
                                           nullptr, [name](Ref*) { g_events.push_back(name + ":tapped"); });
  i->setPosition(at);
  i->setName(name);
  return i;
}

Menu* menuAtOrigin(std::vector<MenuItem*> items) {
  Menu* m = Menu::createWithArray(items);
  m->setPosition(0, 0);
  return m;
}

struct InputTest : EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    g_events.clear();
    scene = Scene::create();
    layer = RecLayer::create("L");
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    Director::getInstance()->runWithScene(scene);
  }
  Scene* scene = nullptr;
  RecLayer* layer = nullptr;
};

TEST_F(InputTest, OnlyLiveItemsOfLiveMenusClaim) {
  struct Case {
    const char* what;
    std::function<void(Menu*, MenuItem*, Node* holder)> setup;
    bool claims;
  };
  const std::vector<Case> cases = {
      {"enabled visible item", [](Menu*, MenuItem*, Node*) {}, true},
      {"disabled item", [](Menu*, MenuItem* i, Node*) { i->setEnabled(false); }, false},
      {"hidden item", [](Menu*, MenuItem* i, Node*) { i->setVisible(false); }, false},
      {"disabled menu", [](Menu* m, MenuItem*, Node*) { m->setEnabled(false); }, false},
      {"hidden menu", [](Menu* m, MenuItem*, Node*) { m->setVisible(false); }, false},
      {"hidden ancestor", [](Menu*, MenuItem*, Node* h) { h->setVisible(false); }, false},
      {"transparent item still claims", [](Menu*, MenuItem* i, Node*) { i->setOpacity(0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* holder = Node::create();
    layer->addChild(holder);
    MenuItemImage* i = item("item", Vec2(300, 300));
    Menu* m = menuAtOrigin({i});
    holder->addChild(m);
    c.setup(m, i, holder);
    g_events.clear();
    tap(Vec2(300, 300));
    if (c.claims) {
      EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped"}));
    } else {
      EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "L:ended:0"}));
    }
    holder->removeFromParent();
  }
}

TEST_F(InputTest, MenusClaimWhateverTheirLayersTouchSwitch) {
  layer->setTouchEnabled(false);
  layer->addChild(menuAtOrigin({item("item", Vec2(300, 300))}));
  tap(Vec2(300, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped"}));
}

TEST_F(InputTest, TheTopmostMenuAnswersFirst) {
  // Later in drawing order wins: by order of adding, and by z over order of adding.
  layer->addChild(menuAtOrigin({item("first", Vec2(300, 300))}));
  layer->addChild(menuAtOrigin({item("second", Vec2(320, 300))}));
  tap(Vec2(310, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"second:tapped"}));

  g_events.clear();
  layer->addChild(menuAtOrigin({item("raised", Vec2(300, 320))}), 5);
  layer->addChild(menuAtOrigin({item("low", Vec2(300, 330))}), 1);
  tap(Vec2(300, 325));
  EXPECT_EQ(g_events, (std::vector<std::string>{"raised:tapped"}));

  // Within a menu, the item added last draws on top and answers.
  g_events.clear();
  layer->addChild(menuAtOrigin({item("under", Vec2(700, 300)), item("over", Vec2(710, 300))}), 10);
  tap(Vec2(705, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"over:tapped"}));
}

TEST_F(InputTest, ItemsAreHitTestedAsDrawn) {
  MenuItemImage* i = item("item", Vec2(500, 400));
  i->setScale(2.0f, 0.5f);  // 200 x 50 around its centre
  layer->addChild(menuAtOrigin({i}));
  tap(Vec2(590, 400));
  tap(Vec2(500, 440));
  EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped", "L:began:0", "L:ended:0"}));
  g_events.clear();
  i->setScale(1);
  i->setRotation(45);  // corners of the upright box are outside the turned picture
  tap(Vec2(548, 448));
  tap(Vec2(565, 400));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "L:ended:0", "item:tapped"}));
}

TEST_F(InputTest, ClaimedTouchSelectsWhileOnTheItemAndFiresOnReleaseOverIt) {
  MenuItemImage* i = item("item", Vec2(300, 300));
  Node* normal = i->getNormalImage();
  Node* selected = i->getSelectedImage();
  layer->addChild(menuAtOrigin({i}));

  touchDown(0, Vec2(300, 300));
  EXPECT_TRUE(i->isSelected());
  EXPECT_TRUE(selected->isVisible());
  EXPECT_FALSE(normal->isVisible());
  touchMove(0, Vec2(600, 600));  // off the item
  EXPECT_FALSE(i->isSelected());
  EXPECT_TRUE(normal->isVisible());
  touchUp(0, Vec2(600, 600));
  EXPECT_TRUE(g_events.empty()) << "released off the item; layers never see the claimed touch";

  touchDown(0, Vec2(300, 300));
  touchMove(0, Vec2(600, 600));
  touchMove(0, Vec2(310, 310));  // back on
  EXPECT_TRUE(i->isSelected());
  touchUp(0, Vec2(310, 310));
  EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped"}));
  EXPECT_FALSE(i->isSelected());

  g_events.clear();
  touchDown(0, Vec2(300, 300));
  touchCancel(0, Vec2(300, 300));
  EXPECT_FALSE(i->isSelected());
  EXPECT_TRUE(g_events.empty());
}

TEST_F(InputTest, AClaimedTouchFiresOnlyWhenItEndsOnTheItem) {
  MenuItemImage* i = item("item", Vec2(300, 300));  // (250, 250) to (350, 350)
  layer->addChild(menuAtOrigin({i}));

  // Down on, up off, without a move in between.
  touchDown(0, Vec2(300, 300));
  ASSERT_TRUE(i->isSelected());
  touchUp(0, Vec2(512, 384));
  EXPECT_TRUE(g_events.empty()) << "released in the middle of the window";
  EXPECT_FALSE(i->isSelected());
  // Just past the edge.
  touchDown(0, Vec2(300, 300));
  touchUp(0, Vec2(351, 300));
  EXPECT_TRUE(g_events.empty()) << "released one point past the item's edge";

  // Down on, up off, with moves that stay on the item until the end.
  touchDown(0, Vec2(300, 300));
  touchMove(0, Vec2(320, 320));
  touchMove(0, Vec2(340, 340));
  EXPECT_TRUE(i->isSelected());
  touchUp(0, Vec2(700, 600));
  EXPECT_TRUE(g_events.empty()) << "moved on the item, released off it";

  // Down on, up on: without moves, and after moves within the item; the edge counts as on.
  touchDown(0, Vec2(300, 300));
  touchUp(0, Vec2(300, 300));
  touchDown(0, Vec2(260, 260));
  touchUp(0, Vec2(350, 350));
  touchDown(0, Vec2(300, 300));
  touchMove(0, Vec2(600, 600));
  touchMove(0, Vec2(300, 340));
  touchUp(0, Vec2(340, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped", "item:tapped", "item:tapped"}));
  EXPECT_FALSE(i->isSelected());
}

TEST_F(InputTest, TheEndPointIsHitTestedInTheItemsOwnSpace) {
  MenuItemImage* i = item("item", Vec2(500, 400));
  i->setRotation(45);  // the corners of the upright box lie outside the turned picture
  layer->addChild(menuAtOrigin({i}));
  touchDown(0, Vec2(500, 400));
  touchUp(0, Vec2(548, 448));  // inside the bounding box, outside the item
  EXPECT_TRUE(g_events.empty());
  touchDown(0, Vec2(500, 400));
  touchUp(0, Vec2(565, 400));  // inside the turned item, past its unturned edge
  EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped"}));
}

TEST_F(InputTest, LayersGetUnclaimedTouchesInTheOrderTheyTurnedTouchOn) {
  RecLayer* early = RecLayer::create("early");  // added first, turns touch on last
  RecLayer* late = RecLayer::create("late");
  scene->addChild(early);
  scene->addChild(late);
  late->setTouchEnabled(true);
  early->setTouchEnabled(true);
  layer->addChild(menuAtOrigin({item("item", Vec2(100, 100))}));
  Director* d = Director::getInstance();
  const int idv[] = {7, 2, 5};
  const float xs[] = {500, 100, 600}, ys[] = {100, 668, 200};  // id 2 lands on the item
  d->handleTouchesBegin(3, idv, xs, ys);
  step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:5,7", "late:began:5,7", "early:began:5,7"}));
}

TEST_F(InputTest, TouchesCarryViewAndGLLocationsAndTheirPreviousOnes) {
  touchDown(3, Vec2(100, 700));
  ASSERT_EQ(layer->last.size(), 1u);
  Touch* t = layer->last[0];
  EXPECT_EQ(t->getLocation(), Vec2(100, 700));
  EXPECT_EQ(t->getLocationInView(), Vec2(100, 68));
  EXPECT_EQ(t->getPreviousLocation(), Vec2(100, 700));
  touchMove(3, Vec2(150, 650));
  touchMove(3, Vec2(170, 640));
  t = layer->last[0];
  EXPECT_EQ(t->getPreviousLocation(), Vec2(150, 650));
  EXPECT_EQ(t->getLocation(), Vec2(170, 640));
  EXPECT_EQ(Director::getInstance()->convertToGL(Vec2(10, 20)), Vec2(10, 748));
  touchCancel(3, Vec2(170, 640));
  EXPECT_EQ(g_events.back(), "L:cancelled:3");
}

TEST_F(InputTest, SwitchingTouchOffTakesEffectAtOnce) {
  RecLayer* second = RecLayer::create("second");
  scene->addChild(second);
  second->setTouchEnabled(true);
  // The first layer switches itself and the next one off while handling began.
  layer->onBegan = [&](const std::vector<Touch*>&) {
    layer->setTouchEnabled(false);
    second->setTouchEnabled(false);
  };
  touchDown(0, Vec2(10, 10));
  touchMove(0, Vec2(20, 20));
  touchUp(0, Vec2(20, 20));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0"}));
}

TEST_F(InputTest, HandlersAddedDuringADispatchWaitForTheNextEvent) {
  RecLayer* popup = nullptr;
  layer->onBegan = [&](const std::vector<Touch*>&) {
    popup = RecLayer::create("popup");
    popup->setTouchEnabled(true);
    scene->addChild(popup);
    popup->addChild(menuAtOrigin({item("popupItem", Vec2(10, 10))}));
  };
  touchDown(0, Vec2(10, 10));
  layer->onBegan = nullptr;
  touchMove(0, Vec2(12, 12));
  touchUp(0, Vec2(12, 12));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "L:moved:0", "popup:moved:0", "L:ended:0",
                                                "popup:ended:0"}));
}

TEST_F(InputTest, BackKeyReachesEveryEnabledLayerOfTheRunningSceneOnce) {
  layer->setBackKeyEnabled(true);
  Layer* silent = Layer::create();  // enabled, without a handler of its own
  scene->addChild(silent);
  silent->setBackKeyEnabled(true);
  RecLayer* off = RecLayer::create("off");
  scene->addChild(off);
  RecLayer* elsewhere = RecLayer::create("elsewhere");  // in a scene that does not run
  Scene* other = Scene::create();
  other->addChild(elsewhere);
  elsewhere->setBackKeyEnabled(true);
  RecLayer* late = nullptr;
  layer->onBack = [&] {
    late = RecLayer::create("late");
    late->setBackKeyEnabled(true);
    scene->addChild(late);
  };
  pressBack();
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:back"}));
  layer->onBack = nullptr;
  pressBack();
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:back", "L:back", "late:back"}));
}

TEST_F(InputTest, ARepeatedBeganForAFingerInFlightDoesNotLeaveTheMenuStuck) {
  MenuItemImage* i = item("item", Vec2(300, 300));
  layer->addChild(menuAtOrigin({i}));
  touchDown(0, Vec2(300, 300));
  touchDown(0, Vec2(300, 300));  // the host lost the end of the first
  EXPECT_TRUE(i->isSelected());
  touchUp(0, Vec2(300, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"item:tapped"}));
}

TEST_F(InputTest, ARemovedLayerOrMenuGetsNoFurtherEvents) {
  RecLayer* child = RecLayer::create("child");
  scene->addChild(child);
  child->setTouchEnabled(true);
  MenuItemImage* i = item("item", Vec2(300, 300));
  Menu* m = menuAtOrigin({i});
  layer->addChild(m);
  touchDown(1, Vec2(300, 300));  // claimed by the menu
  touchDown(2, Vec2(900, 700));
  m->removeFromParent();
  child->removeFromParent();  // destroyed here
  touchUp(1, Vec2(300, 300));
  touchUp(2, Vec2(900, 700));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:2", "child:began:2", "L:ended:2"}));
}

// --- touches across a change of scene -------------------------------------------------------------

struct SceneChangeTest : InputTest {
  // Replaces the running scene with one that holds a layer `name` with touch on, and lets it swap.
  RecLayer* changeScene(const std::string& name) {
    Scene* next = Scene::create();
    RecLayer* l = RecLayer::create(name);
    next->addChild(l);
    l->setTouchEnabled(true);
    Director::getInstance()->replaceScene(next);
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    return l;
  }
};

TEST_F(SceneChangeTest, ATouchFromAnEarlierSceneReachesNoLayerOfTheNextOne) {
  touchDown(0, Vec2(100, 100));
  touchDown(1, Vec2(200, 200));
  touchMove(0, Vec2(110, 110));
  RecLayer* next = changeScene("next");
  touchMove(0, Vec2(120, 120));
  touchMove(1, Vec2(210, 210));
  touchUp(0, Vec2(130, 130));
  touchCancel(1, Vec2(220, 220));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "L:began:1", "L:moved:0"}));
  EXPECT_EQ(Director::getInstance()->getTouchDispatcher()->touchesInFlight(), 0u) << "their ends forgot them";

  // The next touch that begins is delivered as usual, with a reference point of its own.
  g_events.clear();
  touchDown(0, Vec2(300, 300));
  ASSERT_EQ(next->last.size(), 1u);
  EXPECT_EQ(next->last[0]->getPreviousLocation(), Vec2(300, 300));
  touchMove(0, Vec2(310, 300));
  EXPECT_EQ(next->last[0]->getPreviousLocation(), Vec2(300, 300));
  touchUp(0, Vec2(310, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"next:began:0", "next:moved:0", "next:ended:0"}));
}

TEST_F(SceneChangeTest, AcrossTwoChangesAndInSetsWithNewTouches) {
  touchDown(0, Vec2(100, 100));
  changeScene("second");
  RecLayer* third = changeScene("third");
  touchDown(1, Vec2(500, 500));
  // One set with the old finger and the new one: only the new one is delivered.
  Director* d = Director::getInstance();
  const int idv[] = {0, 1};
  const float xs[] = {120, 520}, ys[] = {600, 200};
  d->handleTouchesMove(2, idv, xs, ys);
  step();
  ASSERT_EQ(third->last.size(), 1u);
  EXPECT_EQ(third->last[0]->getLocation(), Vec2(520, 568));
  d->handleTouchesEnd(2, idv, xs, ys);
  step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "third:began:1", "third:moved:1", "third:ended:1"}));
}

TEST_F(SceneChangeTest, ARepeatedBeganForAnOldFingerStartsANewTouch) {
  touchDown(0, Vec2(100, 100));
  changeScene("next");
  touchDown(0, Vec2(400, 400));  // the host lost the end of the first
  touchMove(0, Vec2(410, 400));
  touchUp(0, Vec2(410, 400));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "next:began:0", "next:moved:0", "next:ended:0"}));
}

TEST_F(SceneChangeTest, ATouchFromAnEarlierSceneReachesNoMenuOfTheNextOne) {
  // An unclaimed touch of the old scene, lifted over an item of the new one.
  touchDown(0, Vec2(300, 300));
  RecLayer* next = changeScene("next");
  MenuItemImage* i = item("newItem", Vec2(300, 300));
  next->addChild(menuAtOrigin({i}));
  touchMove(0, Vec2(305, 305));
  EXPECT_FALSE(i->isSelected());
  touchUp(0, Vec2(305, 305));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0"}));

  // A touch claimed by a menu of the old scene: the old claim ends with its scene, and neither menu
  // hears of the finger again.
  g_events.clear();
  MenuItemImage* j = item("nextOld", Vec2(700, 300));
  next->addChild(menuAtOrigin({j}));
  touchDown(2, Vec2(700, 300));
  ASSERT_TRUE(j->isSelected());
  RecLayer* last = changeScene("last");
  EXPECT_FALSE(j->isSelected());
  MenuItemImage* k = item("lastItem", Vec2(700, 300));
  last->addChild(menuAtOrigin({k}));
  touchMove(2, Vec2(701, 300));
  EXPECT_FALSE(k->isSelected());
  touchUp(2, Vec2(701, 300));
  EXPECT_TRUE(g_events.empty());

  // New touches work the new scene's menu as usual.
  tap(Vec2(700, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"lastItem:tapped"}));
}

TEST_F(SceneChangeTest, ALayerOfTheSameSceneStillGetsATouchThatBeganBeforeItTurnedTouchOn) {
  RecLayer* later = RecLayer::create("later");
  scene->addChild(later);
  touchDown(0, Vec2(100, 100));
  later->setTouchEnabled(true);
  touchMove(0, Vec2(120, 100));
  ASSERT_EQ(later->last.size(), 1u);
  EXPECT_EQ(later->last[0]->getPreviousLocation(), Vec2(100, 100));
  touchUp(0, Vec2(120, 100));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "L:moved:0", "later:moved:0", "L:ended:0",
                                                "later:ended:0"}));
}

TEST_F(SceneChangeTest, ASceneChangeInsideATouchHandlerTakesEffectForTheNextEvent) {
  // The began that asks for the change still reaches the old scene's other layers; the rest of that
  // touch does not reach the new scene.
  RecLayer* second = RecLayer::create("second");
  scene->addChild(second);
  second->setTouchEnabled(true);
  Scene* next = Scene::create();
  RecLayer* nextLayer = RecLayer::create("next");
  next->addChild(nextLayer);
  nextLayer->setTouchEnabled(true);
  layer->onBegan = [&](const std::vector<Touch*>&) { Director::getInstance()->replaceScene(next); };
  touchDown(0, Vec2(100, 100));
  ASSERT_EQ(Director::getInstance()->getRunningScene(), next);
  touchMove(0, Vec2(110, 100));
  touchUp(0, Vec2(110, 100));
  EXPECT_EQ(g_events, (std::vector<std::string>{"L:began:0", "second:began:0"}));
}

}  // namespace
