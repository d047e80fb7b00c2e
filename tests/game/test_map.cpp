// The builder map: creation side effects, the tour, opening positions, drag scrolling, site taps, the
// language popup and the ways back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "HelloWorld.h"
#include "LanguageSelection.h"
#include "ParticleSetup.h"
#include "Phase2_Crain.h"
#include "Phase3_JCB.h"
#include "Phase5_Terrace_View.h"
#include "Phase6_roadClean.h"
#include "RCC_View.h"
#include "Zozera_Rurovad_Ede.h"
#if __has_include("Phase1_PaintView.h")
#include "Phase1_PaintView.h"
#define MAP_TEST_HAS_PAINTING 1
#endif
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/GameFixture.h"

using namespace engine;
using Sim = SimulatedAudioEngine;

namespace {

struct MapTest : GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    First_Play = 0;
  }

  // Frames until the game clock reaches t (the map's actions run from the first frame on).
  void advanceTo(double t) {
    while (Director::getInstance()->getTotalTime() < t - 1e-6) step(1);
  }

  // Runs a new map as the first scene and lets one frame pass.
  Zozera_Rurovad_Ede* enterMap() {
    Scene* s = Zozera_Rurovad_Ede::scene();
    EXPECT_NE(s, nullptr);
    Director::getInstance()->runWithScene(s);
    step(1);
    return currentMap();
  }
  // A later entry (no tour) after the activity of `level`.
  Zozera_Rurovad_Ede* enterMapAfter(int level) {
    First_Play = 1;
    Level_No = level;
    return enterMap();
  }

  template <class T>
  T* runningLayer() const {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(s->getChildren()[0]);
  }
  Zozera_Rurovad_Ede* currentMap() const { return runningLayer<Zozera_Rurovad_Ede>(); }

  // Window point of a background-layer node's position.
  static Vec2 onWindow(Zozera_Rurovad_Ede* map, Node* node) {
    return map->background()->convertToWorldSpace(node->getPosition());
  }
  static Vec2 design(float x, float y) { return DesignSpace::point(x, y); }

  int countCalls(const std::string& method, const std::string& arg = "") const {
    int n = 0;
    for (const JavaCall& c : javaCalls())
      if (c.method == method && (arg.empty() || c.arg == arg)) ++n;
    return n;
  }
  int clicks() const {
    int n = 0;
    for (const auto& r : const_cast<MapTest*>(this)->audio().history())
      if (r.file == Zozera_Rurovad_Ede::kClick) ++n;
    return n;
  }
};

void expectNear(const Vec2& actual, const Vec2& expected, float tol, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
}

// --- creation ----------------------------------------------------------------------------------

TEST_F(MapTest, CreationReportsTheScreenAndAsksForTheAdOneSecondLater) {
  isMainScreen = true;
  enterMapAfter(1);
  EXPECT_FALSE(isMainScreen);
  // The creation sequence's calls, in order.
  std::vector<std::string> order;
  for (const JavaCall& c : javaCalls())
    if (c.method == "sendScreen" || c.method == "mainScreenFalse" || c.method == "showMore") order.push_back(c.method);
  EXPECT_EQ(order, (std::vector<std::string>{"sendScreen", "mainScreenFalse", "showMore"}));
  EXPECT_EQ(countCalls("sendScreen", "brindlewerks_Zozera_Rurovad_Ede"), 1);

  stepSeconds(0.95);
  EXPECT_EQ(countCalls("showInterstitialAd"), 0);
  stepSeconds(0.1);
  EXPECT_EQ(countCalls("showInterstitialAd"), 1);
  stepSeconds(3);
  EXPECT_EQ(countCalls("showInterstitialAd"), 1);

  // Every entry asks again, also on the way back from an activity.
  pressBack();  // to the title
  step(1);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
  stepSeconds(1.1);
  EXPECT_EQ(countCalls("showInterstitialAd"), 2);
}

TEST_F(MapTest, LeavingWithinTheFirstSecondMakesNoAdRequest) {
  enterMapAfter(3);
  stepSeconds(0.5);
  pressBack();
  step(1);
  ASSERT_NE(runningLayer<HelloWorld>(), nullptr);
  stepSeconds(2);
  EXPECT_EQ(countCalls("showInterstitialAd"), 0);
}

TEST_F(MapTest, MusicRestartsOnEveryEntryOnlyWhenOn) {
  struct Case {
    int music;
    size_t plays;
  };
  for (const Case c : {Case{1, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.music);
    Director::getInstance()->reset();
    audio().clearHistory();
    audio().stopBackgroundMusic();
    audio().setBackgroundMusicVolume(0.3f);
    const size_t before = audio().musicHistory().size();
    music = c.music;
    enterMapAfter(1);
    stepSeconds(2);
    Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
    step(2);
    size_t plays = 0;
    for (size_t i = before; i < audio().musicHistory().size(); ++i)
      if (audio().musicHistory()[i].file == Zozera_Rurovad_Ede::kMusic) ++plays;
    EXPECT_EQ(plays, c.plays);
    if (c.music == 1) {
      const auto& h = audio().musicHistory();
      ASSERT_GE(h.size(), 2u);
      // The second entry started the track anew although it was playing.
      EXPECT_NEAR(h.back().startedAt, 2.0 + 2 * kFrame, 0.05);
      EXPECT_TRUE(h.back().loop);
      EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
      EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    } else {
      EXPECT_FALSE(audio().isBackgroundMusicPlaying());
      EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.3f);
    }
  }
}

TEST_F(MapTest, LayersStandInTheirZOrder) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  EXPECT_EQ(map->background()->getLocalZOrder(), 5);
  EXPECT_EQ(map->languageButton()->getLocalZOrder(), 10);
  EXPECT_EQ(map->backMenu()->getLocalZOrder(), 10);
  EXPECT_EQ(map->followTarget()->getLocalZOrder(), -1);
  EXPECT_EQ(map->mapPicture()->getLocalZOrder(), 0);
  EXPECT_EQ(map->particleLayer()->getLocalZOrder(), 100);
  EXPECT_EQ(map->particleLayer()->getParent(), map->background());
  EXPECT_TRUE(map->isBackKeyEnabled());
  const Size win = Director::getInstance()->getWinSize();
  EXPECT_FLOAT_EQ(map->background()->getContentSize().width, 2048 * win.width / 1024);
  EXPECT_FLOAT_EQ(map->background()->getContentSize().height, 1526 * win.height / 768);

  // Scenery: 180 pictures and the skeleton, all between the map picture and the particle layer.
  int sprites = 0, skeletons = 0;
  for (Node* n : map->background()->getChildren()) {
    if (n == map->mapPicture() || n == map->followTarget() || n == map->particleLayer()) continue;
    if (dynamic_cast<SkeletonAnimation*>(n)) {
      ++skeletons;
      EXPECT_EQ(n->getLocalZOrder(), 2);
    } else if (dynamic_cast<Sprite*>(n)) {
      ++sprites;
      EXPECT_GT(n->getLocalZOrder(), 0);
      EXPECT_LT(n->getLocalZOrder(), 100);
    }
  }
  EXPECT_EQ(sprites, 180);
  EXPECT_EQ(skeletons, 1);
  for (int i = 0; i < Zozera_Rurovad_Ede::kSiteCount; ++i) ASSERT_NE(map->site(i), nullptr) << i;
}

TEST_F(MapTest, IdleRecipesStartFromTheirRestPoseAndTreeRhythmsDifferPerEntry) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  // Flying bees 2 and 3 of each group start invisible at scale 0.
  std::vector<Node*> bees;
  for (Node* n : map->background()->getChildren()) {
    auto* s = dynamic_cast<Sprite*>(n);
    if (s && s->getContentSize().width == 20 && s->getContentSize().height == 16) bees.push_back(s);
  }
  ASSERT_EQ(bees.size(), 6u);
  const int zeroScaled = static_cast<int>(std::count_if(bees.begin(), bees.end(), [](Node* b) {
    return b->getScaleX() < 0.02f;  // one frame of growth at most
  }));
  EXPECT_EQ(zeroScaled, 4);

  // Sways start at 0 and turn towards their negative angle; the delayed ones wait first.
  auto treeRotations = [&](Zozera_Rurovad_Ede* m) {
    std::vector<float> r;
    for (Node* n : m->background()->getChildren())
      if (n->getContentSize().width == 100 && n->getContentSize().height == 150) r.push_back(n->getRotation());
    return r;
  };
  EXPECT_EQ(treeRotations(map).size(), 38u);
  for (float r : treeRotations(map)) EXPECT_FLOAT_EQ(r, 0);
  stepSeconds(1.0);
  auto first = treeRotations(map);
  for (float r : first) EXPECT_LE(r, 0);
  // At 1 s every tree has waited 0.2 to 0.9 s: all turned, by different amounts.
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](float r) { return r < 0; }));

  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
  step(1);
  map = currentMap();
  stepSeconds(1.0 - kFrame);
  auto second = treeRotations(map);
  EXPECT_NE(first, second);
}

// --- the tour ------------------------------------------------------------------------------------

TEST_F(MapTest, FirstEntryToursTheSitesAndTakesTouchAt16s) {
  Level_No = 1;
  Zozera_Rurovad_Ede* map = enterMap();
  EXPECT_EQ(First_Play, 1);
  EXPECT_FALSE(map->isTouchEnabled());
  EXPECT_TRUE(map->isBackKeyEnabled());
  Layer* bg = map->background();
  expectNear(bg->getPosition(), design(-537, -604), 3, "start: the road cleaner");
  expectNear(map->followTarget()->getPosition(), design(500, 130), 0.01f, "follow target");

  struct LegEnd {
    double at;
    Vec2 design;
    const char* site;
  };
  const LegEnd ends[] = {{3, {-497, -143}, "crane house"},
                         {8, {544, -604}, "excavator site"},
                         {11, {505, -229}, "block house"},
                         {15, {544, 497}, "slab site"},
                         {18, {37, 267}, "colour house"}};
  for (const LegEnd& e : ends) {
    advanceTo(e.at);
    expectNear(bg->getPosition(), design(e.design.x, e.design.y), 3, e.site);
  }
  stepSeconds(0.5);
  expectNear(bg->getPosition(), design(37, 267), 0.01f, "the tour ends on the colour house");
}

TEST_F(MapTest, TouchComesOnAt16sWhileTheLastLegRuns) {
  Zozera_Rurovad_Ede* map = enterMap();
  advanceTo(15);
  // Taps during the tour do nothing.
  tap(design(960, 710));
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  advanceTo(16 - 2 * kFrame);
  EXPECT_FALSE(map->isTouchEnabled());
  advanceTo(16 + 2 * kFrame);
  EXPECT_TRUE(map->isTouchEnabled());
  EXPECT_EQ(map->background()->getNumberOfRunningActions(), 1u);  // the tour still runs
  advanceTo(18.1);
  EXPECT_EQ(map->background()->getNumberOfRunningActions(), 0u);

  // The next entry of the same process has no tour.
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
  step(1);
  map = currentMap();
  EXPECT_TRUE(map->isTouchEnabled());
  EXPECT_EQ(map->background()->getNumberOfRunningActions(), 0u);
}

TEST_F(MapTest, BackKeyWorksDuringTheTour) {
  enterMap();
  stepSeconds(5);
  pressBack();
  step(1);
  EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

// --- opening positions ---------------------------------------------------------------------------

TEST_F(MapTest, LaterEntriesOpenOnTheLastActivitysSite) {
  struct Case {
    int level;
    Vec2 layer, follow;
  };
  const Case cases[] = {{1, {37, 267}, {500, 130}},      {2, {544, 497}, {0, -180}},
                        {3, {505, -229}, {50, 600}},     {4, {544, -604}, {50, 850}},
                        {5, {-497, -143}, {1130, 530}},  {6, {-537, -604}, {1530, 960}},
                        {0, {-537, -604}, {512, 384}},   {7, {-537, -604}, {512, 384}}};
  for (const Size win : {Size(1024, 768), Size(1280, 800)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "level " << c.level << " window " << win.width);
      Director::getInstance()->reset();
      setWindowSize(win.width, win.height);
      Zozera_Rurovad_Ede* map = enterMapAfter(c.level);
      EXPECT_TRUE(map->isTouchEnabled());
      expectNear(map->background()->getPosition(), design(c.layer.x, c.layer.y), 0.01f, "layer");
      expectNear(map->followTarget()->getPosition(), design(c.follow.x, c.follow.y), 0.01f, "follow");
    }
  }
}

// --- drag scrolling ------------------------------------------------------------------------------

TEST_F(MapTest, FirstDragStepJumpsToTheFollowTarget) {
  Zozera_Rurovad_Ede* map = enterMapAfter(4);
  Layer* bg = map->background();
  expectNear(bg->getPosition(), design(544, -604), 0.01f, "opening");
  EXPECT_FALSE(map->isFollowing());
  touchDown(0, {500, 400});
  touchMove(0, {501, 400});
  EXPECT_TRUE(map->isFollowing());
  expectNear(map->followTarget()->getPosition(), {49, 850}, 0.01f, "target moved against the finger");
  // Half the window minus the target: (463, -466), a jump of (-81, +138) for a finger step of 1.
  expectNear(bg->getPosition(), {463, -466}, 0.01f, "layer");
  touchMove(0, {511, 395});
  expectNear(bg->getPosition(), {473, -471}, 0.01f, "later steps move with the finger");
  touchUp(0, {511, 395});
  EXPECT_EQ(bg->getNumberOfRunningActions(), 1u);  // one follow for the map's life
}

TEST_F(MapTest, DragStopsTwoUnitsInsideEachLimit) {
  struct Case {
    const char* edge;
    std::vector<Vec2> fingers;  // down, then moves
    Vec2 held;                  // follow target after the moves
    Vec2 back;                  // finger step back
    Vec2 afterBack;
  };
  // Opening on the colour house: the target starts at (500, 130).
  const Case cases[] = {
      {"left edge", {{100, 400}, {900, 400}}, {-32, 130}, {-5, 0}, {-27, 130}},
      {"right edge", {{900, 400}, {100, 400}}, {1048, 130}, {5, 0}, {1043, 130}},
      {"bottom edge", {{500, 100}, {500, 700}}, {500, -212}, {0, -5}, {500, -207}},
      {"top edge", {{500, 700}, {500, 50}, {500, 700}, {500, 50}}, {500, 988}, {0, 5}, {500, 983}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    Director::getInstance()->reset();
    Zozera_Rurovad_Ede* map = enterMapAfter(1);
    touchDown(0, c.fingers[0]);
    for (size_t i = 1; i < c.fingers.size(); ++i) {
      if (i % 2 == 0) {  // lift and put the finger down again for a second sweep
        touchUp(0, c.fingers[i - 1]);
        touchDown(0, c.fingers[i]);
        continue;
      }
      touchMove(0, c.fingers[i]);
    }
    expectNear(map->followTarget()->getPosition(), c.held, 0.01f, "held at the clamp");
    const Vec2 last = c.fingers.back();
    // Pushing on past the limit changes nothing.
    const Vec2 pushed = last + Vec2(c.back.x * -4, c.back.y * -4);
    touchMove(0, pushed);
    expectNear(map->followTarget()->getPosition(), c.held, 0.01f, "still held");
    touchMove(0, pushed + c.back);
    expectNear(map->followTarget()->getPosition(), c.afterBack, 0.01f, "a step back moves again");
    const Vec2 half(512, 384);
    expectNear(map->background()->getPosition(), half - c.afterBack, 0.01f, "layer shows the target");
  }
}

TEST_F(MapTest, DragLogsItsDiagnostics) {
  enterMapAfter(1);
  touchDown(0, {500, 400});
  clearLog();
  touchMove(0, {490, 410});
  const auto lines = logLines();
  const std::vector<std::string> expected = {
      "location X=490.000000",      "BeganLocation X=500.000000", "nMoveX=500.000000,490.000000,-10.000000",
      "nextPos=510.000000",         "Layer_Background=37.000000", "Dummy_Follow=500.000000",
      // The follow places the layer when the frame's actions step, after the handler.
      "Layer X 37.000000",          "Layer Y 267.000000",         "X : 490.000000 , Y : 410.000000"};
  std::vector<std::string> drag;
  for (const std::string& l : lines)
    for (const char* prefix : {"location", "BeganLocation", "nMoveX", "nextPos", "Layer", "Dummy_Follow", "X : "})
      if (l.rfind(prefix, 0) == 0) {
        drag.push_back(l);
        break;
      }
  EXPECT_EQ(drag, expected);
}

TEST_F(MapTest, DragDuringTheLastSecondsOfTheTourTakesOverTheLayer) {
  Zozera_Rurovad_Ede* map = enterMap();
  stepSeconds(16.2);
  ASSERT_TRUE(map->isTouchEnabled());
  touchDown(0, {500, 400});
  touchMove(0, {480, 400});
  for (int i = 0; i < 3; ++i) {
    stepSeconds(0.5);
    expectNear(map->background()->getPosition(), Vec2(512, 384) - map->followTarget()->getPosition(), 0.01f,
               "the follow wins over the tour's last move");
  }
}

// --- sites ---------------------------------------------------------------------------------------

struct SiteCase {
  int site;
  int openFrom;  // Level_No that opens the map on the site
  const char* line;
  const char* screen;
  int level;  // Level_No the activity writes
};

TEST_F(MapTest, EverySiteOpensItsActivityOneSecondLaterAndOnlyOnce) {
  std::vector<SiteCase> cases = {
      {Zozera_Rurovad_Ede::kCrane, 5, "Cren View", "brindlewerks_Phase2_Crain", 5},
      {Zozera_Rurovad_Ede::kRoadCleaner, 6, "Road Cleaning View", "brindlewerks_Phase6_roadClean", 6},
      {Zozera_Rurovad_Ede::kSlab, 2, "RCC View", "brindlewerks_RCC_View", 2},
      {Zozera_Rurovad_Ede::kBlockHouse, 3, "Terrese View", "brindlewerks_Phase5_Terrace_View", 3},
      {Zozera_Rurovad_Ede::kExcavator, 4, "JCB View", "brindlewerks_Phase3_JCB", 4},
  };
#ifdef MAP_TEST_HAS_PAINTING
  cases.push_back({Zozera_Rurovad_Ede::kColourHouse, 1, "Color House View", "brindlewerks_Phase1_PaintView", 1});
#endif
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.line);
    Director::getInstance()->reset();
    clearLog();
    clearJavaCalls();
    audio().stopAllEffects();  // the previous activity's voices must not lead the next case's history
    audio().clearHistory();
    Zozera_Rurovad_Ede* map = enterMapAfter(c.openFrom);
    Level_No = 0;  // so that the activity's own write shows
    Sprite* site = map->site(c.site);
    const Vec2 p = onWindow(map, site);
    tap(p);
    EXPECT_EQ(logCountExact(c.line), 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_FALSE(map->isBackKeyEnabled());
    EXPECT_EQ(countCalls("hideMore"), 1);
    // The burst is under the finger, in background-layer coordinates.
    expectNear(map->particleLayer()->getBurstPoint(), map->background()->convertToNodeSpace(p), 0.01f, "burst");

    tap(p);  // touch is off: no second opening
    pressBack();
    EXPECT_EQ(logCountExact(c.line), 1);
    stepSeconds(1.0 - 5 * kFrame);
    EXPECT_EQ(currentMap(), map);
    stepSeconds(4 * kFrame);
    EXPECT_EQ(currentMap(), nullptr);
    EXPECT_EQ(Level_No, c.level);
    stepSeconds(3);
    EXPECT_EQ(countCalls("sendScreen", c.screen), 1);
    // The click plays on into the activity.
    EXPECT_EQ(audio().history().front().reason, Sim::EndReason::Natural);
  }
}

TEST_F(MapTest, TheRoadCleanersTapAreaDrivesWithIt) {
  Zozera_Rurovad_Ede* map = enterMapAfter(6);
  Sprite* truck = map->site(Zozera_Rurovad_Ede::kRoadCleaner);
  const Vec2 start = onWindow(map, truck);
  stepSeconds(4);
  const Vec2 now = onWindow(map, truck);
  expectNear(truck->getPosition(), design(1290, 1175), 2, "halfway up its road");

  tap(start);  // where it was: nothing
  EXPECT_EQ(logCountExact("Road Cleaning View"), 0);
  EXPECT_TRUE(map->isTouchEnabled());

  tap(now + Vec2(0, 0.6f));
  EXPECT_EQ(logCountExact("Road Cleaning View"), 1);
  stepSeconds(1.1);
  EXPECT_NE(runningLayer<Phase6_roadClean>(), nullptr);
}

TEST_F(MapTest, DragEndingOverASiteOpensIt) {
  Zozera_Rurovad_Ede* map = enterMapAfter(5);
  const Vec2 p = onWindow(map, map->site(Zozera_Rurovad_Ede::kCrane));
  touchDown(0, p + Vec2(60, 0));
  touchMove(0, p + Vec2(30, 0));
  touchMove(0, p);
  // The layer jumped on the first step; end over the crane house where it is now.
  const Vec2 q = onWindow(map, map->site(Zozera_Rurovad_Ede::kCrane));
  touchMove(0, q);
  touchUp(0, q);
  EXPECT_EQ(logCountExact("Cren View"), 1);
  EXPECT_EQ(map->tapIgnore(), 0);
}

TEST_F(MapTest, TouchesOffTheSitesOnlyScroll) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  tap({20, 20});
  tap({1000, 380});
  for (const char* line : {"Cren View", "Road Cleaning View", "Color House View", "RCC View", "Terrese View", "JCB View"})
    EXPECT_EQ(logCountExact(line), 0) << line;
  EXPECT_TRUE(map->isTouchEnabled());
  EXPECT_EQ(clicks(), 0);
}

// --- the language popup and the ways back ----------------------------------------------------------

TEST_F(MapTest, LanguageButtonOpensThePopupOnTouchBegan) {
  Zozera_Rurovad_Ede* map = enterMapAfter(5);
  touchDown(0, design(960, 710));
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(logCountExact("HD"), 1);
  Node* popup = map->getChildByTag(Zozera_Rurovad_Ede::kPopupTag);
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(dynamic_cast<LanguageSelection*>(popup), nullptr);
  EXPECT_EQ(popup->getLocalZOrder(), Zozera_Rurovad_Ede::kPopupZ);
  EXPECT_EQ(popup, map->languagePopup());
  touchUp(0, design(960, 710));
}

TEST_F(MapTest, OpenPopupBlocksSitesAndTheLanguageButton) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  // The flag alone blocks the map (the popup's backdrop would swallow the taps anyway).
  isMultiLanguagePopupOpen = true;
  tap(onWindow(map, map->site(Zozera_Rurovad_Ede::kColourHouse)));
  tap(design(960, 710));
  EXPECT_EQ(logCountExact("Color House View"), 0);
  EXPECT_EQ(logCountExact("HD"), 0);
  EXPECT_EQ(clicks(), 0);
  EXPECT_EQ(map->getChildByTag(Zozera_Rurovad_Ede::kPopupTag), nullptr);
  EXPECT_TRUE(map->isTouchEnabled());
  // The drag still moves the target.
  const Vec2 before = map->followTarget()->getPosition();
  touchDown(0, {300, 300});
  touchMove(0, {320, 300});
  EXPECT_FLOAT_EQ(map->followTarget()->getPositionX(), before.x - 20);
  touchUp(0, {320, 300});

  // With the real popup open, a tap on a site opens nothing either.
  isMultiLanguagePopupOpen = false;
  tap(design(960, 710));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  tap(onWindow(map, map->site(Zozera_Rurovad_Ede::kColourHouse)));
  stepSeconds(1.5);
  EXPECT_EQ(logCountExact("Color House View"), 0);
}

TEST_F(MapTest, BackKeyClosesThePopupFirstThenGoesToTheTitle) {
  Zozera_Rurovad_Ede* map = enterMapAfter(2);
  tap(design(960, 710));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  const unsigned loop = audio().playEffect("particle.mp3", true);
  clearJavaCalls();

  pressBack();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(map->getChildByTag(Zozera_Rurovad_Ede::kPopupTag), nullptr);
  EXPECT_EQ(map->languagePopup(), nullptr);
  EXPECT_EQ(countCalls("showMore"), 1);
  step(1);
  EXPECT_EQ(currentMap(), map);
  EXPECT_TRUE(audio().isEffectPlaying(loop));

  pressBack();  // the frame of the key also swaps the scene
  EXPECT_FALSE(audio().isEffectPlaying(loop));  // the back key stops every effect
  EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

TEST_F(MapTest, BackButtonGoesToTheTitleLeavingEffectsPlaying) {
  Zozera_Rurovad_Ede* map = enterMapAfter(2);
  const unsigned loop = audio().playEffect("particle.mp3", true);
  const Vec2 button = map->backMenu()->convertToWorldSpace(map->backItem()->getPosition());
  tap(button);
  EXPECT_EQ(logCountExact("HD"), 1);
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(audio().isEffectPlaying(loop));
  step(1);
  EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

TEST_F(MapTest, StandInActivitiesReturnToTheMapOnTheBackKey) {
  Director::getInstance()->runWithScene(Phase2_Crain::scene());
  step(1);
  EXPECT_EQ(Level_No, 5);
  First_Play = 1;
  pressBack();
  step(1);
  Zozera_Rurovad_Ede* map = currentMap();
  ASSERT_NE(map, nullptr);
  expectNear(map->background()->getPosition(), design(-497, -143), 0.01f, "back at the crane house");
}

// --- pictures ----------------------------------------------------------------------------------------

// The six opening positions as the child sees them (PNG files for a person to look at).
TEST_F(MapTest, ScreenshotsOfTheSixOpeningPositions) {
  const std::string dir = testing_support::makeTempDir("brindle-map-shots");
  Renderer renderer(1024, 768);
  for (int level = 1; level <= 6; ++level) {
    SCOPED_TRACE(level);
    Director::getInstance()->reset();
    enterMapAfter(level);
    stepSeconds(0.5);
    renderer.render(Director::getInstance()->getRunningScene());
    const std::string path = dir + "/map_level" + std::to_string(level) + ".png";
    ASSERT_TRUE(renderer.saveFrame(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // The map picture covers the window: no black corner.
    for (const auto& [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}})
      EXPECT_NE(renderer.pixelAt(x, y) & 0x00ffffff, 0u) << x << "," << y;
  }
  std::printf("map screenshots in %s\n", dir.c_str());
}

}  // namespace
