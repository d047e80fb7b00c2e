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
#include "Phase1_PaintView.h"
#include "Phase2_Crain.h"
#include "Phase3_JCB.h"
#include "Phase5_Terrace_View.h"
#include "Phase6_roadClean.h"
#include "RCC_View.h"
#include "Zozera_Rurovad_Ede.h"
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

// Drives the map through real frames and touches. The helpers enter it with or without the tour,
// find the layer on show, convert layer positions to window points and count recorded calls and
// clicks.
struct MapTest : GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    // Makes a plain enterMap a first entry, which runs the tour. enterMapAfter overrides it with
    // 1.
    First_Play = 0;
  }

  // Frames until the game clock reaches t (the map's actions run from the first frame on).
  void advanceTo(double t) {
    while (Director::getInstance()->getTotalTime() < t - 1e-6) step(1);
  }

  // Runs a new map as the first scene and lets one frame pass.
  Zozera_Rurovad_Ede* enterMap() {
    // By the time the map is returned one frame has run, so its actions have already advanced by
    // that frame. Tests that need the untouched start pose build the map themselves.
    Scene* s = Zozera_Rurovad_Ede::scene();
    EXPECT_NE(s, nullptr);
    Director::getInstance()->runWithScene(s);
    step(1);
    return currentMap();
  }
  // A later entry (no tour) after the activity of `level`.
  Zozera_Rurovad_Ede* enterMapAfter(int level) {
    // Both globals must be set before the map is created, since creation picks the tour or the
    // opening position from them.
    First_Play = 1;
    Level_No = level;
    return enterMap();
  }

  // Returns the running scene's first child as T, or null when there is no scene, no child or a
  // child of another type. Tests use that null to tell which screen is showing.
  template <class T>
  T* runningLayer() const {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(s->getChildren()[0]);
  }
  Zozera_Rurovad_Ede* currentMap() const { return runningLayer<Zozera_Rurovad_Ede>(); }

  // Window point of a background-layer node's position.
  static Vec2 onWindow(Zozera_Rurovad_Ede* map, Node* node) {
    // Goes through the layer's own transform, so the current scroll is included. The result is out
    // of date as soon as the layer or the node moves, and must then be worked out again.
    return map->background()->convertToWorldSpace(node->getPosition());
  }
  static Vec2 design(float x, float y) { return DesignSpace::point(x, y); }

  // An empty arg matches calls with any argument, so this cannot count calls whose argument is
  // itself empty.
  int countCalls(const std::string& method, const std::string& arg = "") const {
    int n = 0;
    for (const JavaCall& c : javaCalls())
      if (c.method == method && (arg.empty() || c.arg == arg)) ++n;
    return n;
  }
  // Counts button sounds in the effect history, which also keeps those that have ended. The cast
  // lets this const helper reach audio(), and it only reads from it.
  int clicks() const {
    int n = 0;
    for (const auto& r : const_cast<MapTest*>(this)->audio().history())
      if (r.file == "Phase1_Other button.mp3") ++n;
    return n;
  }
};

// Checks each axis by itself, so tol bounds a square around the point and not a distance.
void expectNear(const Vec2& actual, const Vec2& expected, float tol, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
}

// --- creation ----------------------------------------------------------------------------------

TEST_F(MapTest, CreationReportsTheScreenAndAsksForTheAdOneSecondLater) {
  // Set to true first, so that the check below sees the map turn it off.
  isMainScreen = true;
  enterMapAfter(1);
  EXPECT_FALSE(isMainScreen);
  // The creation sequence's calls, in order.
  std::vector<std::string> order;
  // Other calls are left out, so the check fixes the order of these three without depending on
  // what else is reported.
  for (const JavaCall& c : javaCalls())
    if (c.method == "sendScreen" || c.method == "mainScreenFalse" || c.method == "showMore") order.push_back(c.method);
  EXPECT_EQ(order, (std::vector<std::string>{"sendScreen", "mainScreenFalse", "showMore"}));
  EXPECT_EQ(countCalls("sendScreen", "brindlewerks_Zozera_Rurovad_Ede"), 1);

  // With the frame already run by enterMapAfter this is still under one second. The next 0.1 s
  // crosses it, and three more seconds show that the request does not repeat.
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
  // The count goes to 2 because the recorded calls are not cleared between the two entries.
  stepSeconds(1.1);
  EXPECT_EQ(countCalls("showInterstitialAd"), 2);
}

TEST_F(MapTest, LeavingWithinTheFirstSecondMakesNoAdRequest) {
  enterMapAfter(3);
  // Half a second is before the request is due. The two seconds spent on the title then pass the
  // moment at which it would have come, so a timer that outlived the map would be noticed.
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
  // With music on, two entries give two plays. With music off there are none, and the volume must
  // stay as it was found.
  for (const Case c : {Case{1, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.music);
    Director::getInstance()->reset();
    audio().clearHistory();
    audio().stopBackgroundMusic();
    // A volume of 0.3 is neither on nor off. With music on it must become 1, and with music off an
    // unwanted write would show.
    audio().setBackgroundMusicVolume(0.3f);
    // Plays are counted from this index on, so tracks recorded by the previous case are left out.
    const size_t before = audio().musicHistory().size();
    music = c.music;
    enterMapAfter(1);
    stepSeconds(2);
    Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
    step(2);
    size_t plays = 0;
    for (size_t i = before; i < audio().musicHistory().size(); ++i)
      if (audio().musicHistory()[i].file == "builder_music.mp3") ++plays;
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

// The background layer's children in drawing order: a picture name (the first frame for the frame
// loops), "skeleton" or "particles", and its z.
struct Drawn {
  // One line of the expected drawing order. The defaulted comparison lets whole vectors be
  // compared at once, and the stream operator makes a mismatch print as a picture name and its z.
  std::string what;
  int z;
  bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Drawn& d) { return os << d.what << " z" << d.z; }

std::vector<Drawn> drawingOrder(Node* layer) {
  // Sorting first puts the children in drawing order. Reading them unsorted could give the order
  // in which they were added instead.
  layer->sortAllChildren();
  std::vector<Drawn> out;
  for (Node* n : layer->getChildren()) {
    // The skeleton and the particles are recognised by their type, so their fixed names replace
    // whatever pictureOf gives for them.
    std::string what = pictureOf(n);
    if (dynamic_cast<SkeletonAnimation*>(n)) what = "skeleton";
    if (dynamic_cast<ParticleSetup*>(n)) what = "particles";
    out.push_back({what, n->getLocalZOrder()});
  }
  return out;
}

// The builders' creation lists, each picture with its count and z, in the order they are added.
std::vector<Drawn> creationLists() {
  // A run stands for count equal neighbours: {"MAP_river_flower.png", 3, 1} becomes three entries
  // at z 1. A picture appears in several runs when others are created in between, so runs must not
  // be merged across the list.
  struct Run {
    const char* what;
    int count, z;
  };
  const Run runs[] = {
      // Create_River
      {"MAP_JCB_sand.png", 1, 1}, {"MAP_jcb01_part.png", 1, 1}, {"MAP_JCB_stoan.png", 2, 1},
      {"MAP_pipe0.png", 1, 1}, {"MAP_tool-box.png", 1, 1}, {"MAP_river.png", 1, 1},
      {"MAP_river_shues.png", 1, 1}, {"MAP_block_hause.png", 1, 1}, {"MAP_river_flower.png", 3, 1},
      {"MAP_Dust_box.png", 2, 1}, {"MAP_River_tree_sedow.png", 1, 1}, {"MAP_jcb02_part.png", 1, 1},
      {"MAP_River_tree.png", 1, 1}, {"MAP_River_honey_bee1.png", 1, 1}, {"MAP_River_honey_bee2.png", 3, 1},
      {"MAP_bus-stoap.png", 1, 1}, {"MAP_light1_ON.png", 1, 1}, {"MAP_stop1.png", 2, 1},
      {"MAP_light1_ON.png", 2, 1}, {"MAP_TLight_2.png", 2, 1}, {"MAP_Block_truck.png", 1, 1},
      {"MAP_taxi.png", 1, 1}, {"MAP_Loader_truck.png", 1, 1}, {"skeleton", 1, 2}, {"MAP_MAiN_tree.png", 1, 1},
      {"MAP_MAiN_wood.png", 2, 1}, {"MAP_MAiN_tree.png", 4, 1}, {"MAP_siment1.png", 1, 1},
      {"MAP_siment2.png", 1, 1}, {"MAP_sand_pile.png", 1, 1}, {"MAP_T_Block.png", 1, 1},
      {"MAP_T_basket.png", 1, 1}, {"MAP_block_wood.png", 1, 1}, {"MAP_JCB_wood.png", 1, 1},
      {"MAP_raund1.png", 1, 1}, {"MAP_raund2.png", 1, 4}, {"MAP_siment_basket1.png", 1, 4},
      {"MAP_siment_basket.png", 1, 4}, {"MAP_siment_basket_up.png", 1, 4}, {"MAP_cement.png", 1, 4},
      {"MAP_cement_mixer_dwon.png", 1, 3}, {"MAP_Flag_Flag_stike.png", 1, 3}, {"MAP_Flag_1.png", 1, 7},
      // create_RCC
      {"MAp_1pipe.png", 1, 1}, {"MAP_jcb02_part.png", 2, 1}, {"MAP_MAiN_Wall-(Blue).png", 1, 1},
      {"MAP_MAiN_hause.png", 1, 1}, {"MAP_sedow.png", 1, 1}, {"MAP_colors_hause.png", 1, 1},
      {"MAP_taxi.png", 1, 1}, {"MAP_Loader_truck.png", 1, 1}, {"MAP_loaderTruckBar.png", 1, 1},
      {"MAP_SMALL_jcb.png", 1, 1}, {"MAP_RCC_VLC.png", 1, 1}, {"MAP_RCC_2.png", 1, 1},
      {"MAP_Roller_4.png", 1, 1}, {"MAP_stop1.png", 1, 1}, {"MAP_light1_ON.png", 1, 1},
      {"MAP_TLight_2.png", 1, 1}, {"MAP_tayer.png", 1, 1}, {"MAP_River_tree.png", 2, 1},
      {"MAP_RCC_wood.png", 1, 1}, {"MAP_River_tree.png", 1, 1}, {"MAP_sand_pile.png", 1, 1},
      {"MAP_R_cementtrolley.png", 1, 1}, {"MAP_RCC_Stone.png", 1, 1}, {"MAP_R_siment.png", 1, 1},
      {"MAP_jcb02_part.png", 1, 1}, {"MAP_send.png", 1, 1}, {"MAP_3wood.png", 1, 1}, {"MAP_1wood.png", 1, 1},
      {"MAP_block1.png", 1, 1}, {"MAP_block123.png", 1, 1}, {"MAP_block1234.png", 1, 1},
      {"MAP_3pipe.png", 1, 1}, {"MAP_ThankLetterBox_1_SW.png", 1, 1}, {"MAP_MailBox_1_SW.png", 1, 1},
      {"MAP_wipeSingle-copy-2.png", 1, 1}, {"MAP_tool_roller.png", 1, 1}, {"MAP_wipeSingle-copy-2.png", 1, 1},
      {"MAP_color_10.png", 1, 1}, {"MAP_color_01.png", 1, 1}, {"MAP_color_02.png", 1, 1},
      {"MAP_color_03.png", 1, 1}, {"MAP_color_04.png", 1, 1}, {"MAP_color_05.png", 1, 1},
      {"MAP_color_06.png", 1, 1}, {"MAP_color_07.png", 1, 1}, {"MAP_color_08.png", 1, 1},
      {"MAP_color_09.png", 1, 1},
      // create_Trees
      {"MAP_MAiN_wood.png", 1, 1}, {"MAP_MAiN_tree.png", 33, 1},
      // create_Cren
      {"MAP_Center_hause.png", 1, 1}, {"MAP_CREN_object.png", 1, 1}, {"MAP_River_tree_sedow.png", 1, 1},
      {"MAP_River_tree.png", 1, 1}, {"MAP_River_honey_bee1.png", 1, 1}, {"MAP_River_honey_bee2.png", 3, 1},
      {"MAP_River_tree_sedow.png", 1, 1}, {"MAP_River_tree.png", 1, 1}, {"MAP_River_tree_sedow.png", 1, 1},
      {"MAP_River_tree.png", 1, 1}, {"MAP_River_tree_sedow.png", 1, 1}, {"MAP_River_tree.png", 1, 1},
      {"MAP_River_tree_sedow.png", 1, 1}, {"MAP_River_tree.png", 1, 1}, {"MAP_River_tree_sedow.png", 1, 1},
      {"MAP_River_tree.png", 1, 1}, {"MAP_bus-stoap.png", 1, 1}, {"MAP_light1_ON.png", 2, 1},
      {"MAP_stop1.png", 1, 1}, {"MAP_taxi.png", 2, 1}, {"MAP_VLC_1.png", 1, 1}, {"MAP_manhole.png", 1, 1},
      {"MAP_CREN_hause.png", 1, 1}, {"MAP_Glass_1.png", 1, 1}, {"MAP_Loaded_truck.png", 1, 1},
      {"MAP_cren_stend.png", 1, 1}, {"MAP_C_cren3.png", 1, 1}, {"MAP_VLC_1.png", 3, 1},
      {"MAP_Loader_truck.png", 3, 1}, {"MAP_send.png", 1, 1}, {"MAP_loaderTruckBar.png", 1, 1},
      {"MAP_Road_drt.png", 2, 1}, {"MAP_Road_cleaner-Truck(ALL).png", 1, 1},
  };
  // Unrolls the runs into one entry per node and keeps the creation order, which decides who is
  // drawn on top among nodes of equal z.
  std::vector<Drawn> out;
  for (const Run& r : runs)
    for (int i = 0; i < r.count; ++i) out.push_back({r.what, r.z});
  return out;
}

TEST_F(MapTest, LayersStandInTheirZOrder) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  EXPECT_EQ(map->background()->getLocalZOrder(), 5);
  EXPECT_EQ(map->languageButton()->getLocalZOrder(), 10);
  EXPECT_EQ(map->backMenu()->getLocalZOrder(), 10);
  EXPECT_EQ(map->particleLayer()->getParent(), map->background());
  EXPECT_TRUE(map->isBackKeyEnabled());
  const Size win = Director::getInstance()->getWinSize();
  // The layer scales with the window on each axis separately. At 1024 by 768 it measures 2048 by
  // 1526.
  EXPECT_FLOAT_EQ(map->background()->getContentSize().width, 2048 * win.width / 1024);
  EXPECT_FLOAT_EQ(map->background()->getContentSize().height, 1526 * win.height / 768);

  // The hidden follow target under the map picture, the scenery in creation order at z 1 with the
  // skeleton, the cement corner and the flag above it, and the bursts on top.
  std::vector<Drawn> expected = {{"MAP_manhole.png", -1}, {"MAP_background.png", 0}};
  std::vector<Drawn> scenery = creationLists();
  // Checks the table above before it is used, so a slip in a run's count is reported as such and
  // not as a long mismatch of drawing orders.
  ASSERT_EQ(scenery.size(), 181u);  // 180 pictures and the skeleton
  // The sort has to be stable: most entries share z 1, and among those the creation order must
  // survive.
  std::stable_sort(scenery.begin(), scenery.end(), [](const Drawn& a, const Drawn& b) { return a.z < b.z; });
  expected.insert(expected.end(), scenery.begin(), scenery.end());
  expected.push_back({"particles", 100});
  EXPECT_EQ(drawingOrder(map->background()), expected);
  for (int i = 0; i < Zozera_Rurovad_Ede::kSiteCount; ++i) ASSERT_NE(map->site(i), nullptr) << i;
}

// The background layer's child that shows `picture` at design point p (null when none does).
Node* sceneryAt(Zozera_Rurovad_Ede* map, const std::string& picture, const Vec2& p) {
  // Matches by picture and by position within 0.01, and returns the first hit. A node must
  // therefore still stand at its start and show its first frame, so tests look up moving nodes
  // early and keep the pointer.
  const Vec2 at = DesignSpace::point(p);
  for (Node* n : map->background()->getChildren())
    if ((picture == "skeleton" ? dynamic_cast<SkeletonAnimation*>(n) != nullptr : pictureOf(n) == picture) &&
        n->getPosition().distance(at) < 0.01f)
      return n;
  return nullptr;
}

// The two axis factors differ here, so a swapped or shared factor shows up, which a 1024 by 768
// window with both factors at 1 would hide.
struct MapOnAWideWindow : MapTest {
  Size windowSize() const override { return Size(1280, 800); }  // factors 1.25 and 1.0417
};

TEST_F(MapOnAWideWindow, ScenerySitsWhereItIsPlaced) {
  // One placed node in design units. The factor m multiplies the window factors, and rotation and
  // flipped can be left out because nearly all pictures stand upright and unmirrored.
  struct Case {
    const char* picture;  // first frame for the frame loops
    Vec2 at;
    float m;
    Vec2 anchor;
    int z;
    float rotation = 0;
    bool flipped = false;
  };
  const Vec2 c(0.5f, 0.5f), bottom(0.5f, 0), top(0.5f, 1);
  const Case cases[] = {
      {"MAP_background.png", {512, 384}, 1.1f, c, 0},
      {"MAP_jcb01_part.png", {-150, 870}, 1, c, 1},
      {"MAP_block_hause.png", {100, 640}, 1, c, 1},
      {"MAP_river_shues.png", {-407, 550}, 1, c, 1},
      {"MAP_river.png", {-407, 590}, 1, c, 1},
      {"MAP_river_flower.png", {-510, 620}, 1, c, 1},
      {"MAP_river_flower.png", {-460, 580}, 0.9f, c, 1},
      {"MAP_river_flower.png", {-500, 540}, 0.8f, c, 1},
      {"MAP_River_tree_sedow.png", {-480, 720}, 1, bottom, 1},
      {"MAP_River_tree.png", {-500, 670}, 1, bottom, 1},
      {"MAP_jcb02_part.png", {-540, 870}, 1, bottom, 1},
      {"MAP_River_honey_bee1.png", {-450, 775}, 1, top, 1},
      {"MAP_light1_ON.png", {-420, 340}, 1, c, 1},
      {"MAP_light1_ON.png", {240, 530}, 1, c, 1},
      {"MAP_light1_ON.png", {-210, 1300}, 1, c, 1},
      {"MAP_TLight_2.png", {290, 540}, 1, c, 1},
      {"MAP_TLight_2.png", {55, 980}, 1, c, 1},
      {"MAP_Block_truck.png", {-30, 480}, 1, c, 1},
      {"MAP_taxi.png", {-160, 630}, 1, c, 1},
      {"MAP_Loader_truck.png", {-140, 1030}, 0.6f, bottom, 1},
      {"skeleton", {-270, 880}, 0.65f, {0, 0}, 2},
      {"MAP_MAiN_tree.png", {-430, 1250}, 1, bottom, 1},
      {"MAP_MAiN_tree.png", {-370, 1000}, 1, bottom, 1},
      {"MAP_raund1.png", {0, 752.5f}, 1, c, 1},
      {"MAP_raund2.png", {0, 752.5f}, 1, c, 4},
      {"MAP_siment_basket1.png", {5, 715}, 1, c, 4},
      {"MAP_siment_basket.png", {3, 720}, 1, c, 4},
      {"MAP_siment_basket_up.png", {5, 715}, 1, c, 4},
      {"MAP_cement.png", {0, 740}, 1, c, 4},
      {"MAP_cement_mixer_dwon.png", {10, 750}, 1, c, 3},
      {"MAP_Flag_Flag_stike.png", {-45, 725}, 1, c, 3},
      {"MAP_Flag_1.png", {-20, 735}, 1, c, 7},
      {"MAP_colors_hause.png", {460, 105}, 1, c, 1},
      {"MAP_RCC_2.png", {-200, -120}, 1, c, 1},
      {"MAP_taxi.png", {330, -90}, 1, c, 1},
      {"MAP_Loader_truck.png", {650, -360}, 0.6f, bottom, 1},
      {"MAP_loaderTruckBar.png", {300, -440}, 0.6f, bottom, 1},
      {"MAP_SMALL_jcb.png", {0, -350}, 0.6f, bottom, 1},
      {"MAP_Roller_4.png", {-300, -40}, 0.6f, bottom, 1},
      {"MAP_light1_ON.png", {300, 290}, 1, c, 1},
      {"MAP_TLight_2.png", {450, 355}, 1, c, 1},
      {"MAP_tayer.png", {240, 85}, 1, top, 1},
      {"MAP_River_tree.png", {170, -20}, 1, bottom, 1},
      {"MAP_River_tree.png", {-500, -170}, 1, bottom, 1},
      {"MAP_River_tree.png", {-460, -310}, 1, bottom, 1},
      {"MAP_color_10.png", {710, -50}, 1, c, 1},
      {"MAP_color_01.png", {655, 0}, 1, c, 1},
      {"MAP_color_05.png", {740, -120}, 1, c, 1},
      {"MAP_color_06.png", {695, 0}, 1, c, 1},
      {"MAP_color_09.png", {760, -90}, 1, c, 1},
      {"MAP_block1234.png", {-30, -340}, 0.8f, c, 1},
      {"MAP_tool_roller.png", {470, -85}, 0.5f, c, 1},
      {"MAP_MAiN_wood.png", {560, 1350}, 1, c, 1},
      {"MAP_MAiN_tree.png", {220, 1225}, 1, bottom, 1},
      {"MAP_MAiN_tree.png", {1530, 1180}, 1, bottom, 1},
      {"MAP_MAiN_tree.png", {-570, -630}, 1, bottom, 1},
      {"MAP_MAiN_tree.png", {1480, -760}, 1, bottom, 1},
      {"MAP_CREN_hause.png", {970, 520}, 1, c, 1},
      {"MAP_Road_cleaner-Truck(ALL).png", {1480, 1050}, 0.8f, c, 1, 35},
      {"MAP_River_tree_sedow.png", {910, 980}, 0.9f, bottom, 1},
      {"MAP_River_tree.png", {900, 950}, 0.9f, bottom, 1},
      {"MAP_River_honey_bee1.png", {960, 1043}, 1, top, 1},
      {"MAP_River_tree_sedow.png", {1490, 280}, 0.7f, bottom, 1},
      {"MAP_River_tree.png", {1480, 250}, 0.7f, bottom, 1},
      {"MAP_River_tree_sedow.png", {1190, 710}, 0.7f, bottom, 1},
      {"MAP_River_tree.png", {1180, 680}, 0.7f, bottom, 1},
      {"MAP_light1_ON.png", {1310, 130}, 1, c, 1},
      {"MAP_light1_ON.png", {450, 880}, 1, c, 1},
      {"MAP_taxi.png", {1100, 50}, 1, c, 1, 0, true},
      {"MAP_taxi.png", {1000, 700}, 1, c, 1},
      {"MAP_Glass_1.png", {975, 610}, 1, c, 1},
      {"MAP_Loaded_truck.png", {740, 330}, 1, c, 1},
      {"MAP_C_cren3.png", {770, 650}, 1, c, 1},
      {"MAP_cren_stend.png", {700, 550}, 1, c, 1},
      {"MAP_Loader_truck.png", {1550, 580}, 0.6f, bottom, 1},
      {"MAP_Loader_truck.png", {1390, 640}, 0.6f, bottom, 1},
      {"MAP_loaderTruckBar.png", {1200, 870}, 0.6f, bottom, 1},
      {"MAP_manhole.png", {950, 100}, 1, c, 1},
      {"MAP_Road_drt.png", {1300, 1150}, 0.6f, c, 1},
      {"MAP_Road_drt.png", {1000, 1300}, 0.6f, c, 1},
  };
  // Built but not yet run: every recipe still at its start.
  First_Play = 1;
  // Any entry with First_Play at 1 would do for the placement. The map is created without a scene,
  // so no frame runs and no action moves a node before it is checked.
  Level_No = 1;
  Zozera_Rurovad_Ede* map = Zozera_Rurovad_Ede::create();
  ASSERT_NE(map, nullptr);
  // No scene holds this map, so the test keeps its own reference and gives it back with the
  // release at the end.
  map->retain();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.picture << " at (" << k.at.x << ", " << k.at.y << ")");
    Node* n = sceneryAt(map, k.picture, k.at);
    ASSERT_NE(n, nullptr);
    // The loader truck with m 0.6 must come out at 0.6 x 1.25 = 0.75 across and 0.6 x 1.0417 =
    // 0.625 up.
    EXPECT_NEAR(n->getScaleX(), k.m * 1.25f, 1e-4);
    EXPECT_NEAR(n->getScaleY(), k.m * 800 / 768.0f, 1e-4);
    // The anchor is compared for pictures only, so the {0, 0} in the skeleton's row is not
    // checked.
    if (!dynamic_cast<SkeletonAnimation*>(n)) {
      EXPECT_EQ(n->getAnchorPoint(), k.anchor);
    }
    EXPECT_EQ(n->getLocalZOrder(), k.z);
    EXPECT_FLOAT_EQ(n->getRotation(), k.rotation);
    // Mirroring belongs to sprites, so other node types skip this check.
    if (auto* s = dynamic_cast<Sprite*>(n)) {
      EXPECT_EQ(s->isFlippedX(), k.flipped);
    }
  }
  // Every one of the 38 tall trees, standing on its bottom edge: five by the river, 33 on the borders.
  const Vec2 trees[] = {
      {-430, 1250}, {-335, 1210}, {-570, 1150}, {-570, 1000}, {-370, 1000},
      {220, 1225},  {350, 1225},  {460, 1225},  {410, 1125},  {290, 1125},  {315, 1045},  {1530, 1180},
      {-570, -630}, {-500, -760}, {-450, -800}, {-500, -850}, {-100, -860}, {0, -850},    {-200, -860},
      {-50, -830},  {1530, -510}, {1310, -460}, {1150, -460}, {1010, -500}, {950, -580},  {1150, -580},
      {1410, -550}, {1500, -600}, {1330, -640}, {1030, -650}, {850, -650},  {650, -710},  {770, -740},
      {900, -800},  {1050, -770}, {1200, -730}, {1310, -830}, {1480, -760},
  };
  // All of these share one picture, so position alone tells them apart. A tree moved by more than
  // 0.01 is reported as missing.
  for (const Vec2& t : trees) {
    SCOPED_TRACE(testing::Message() << "tree at (" << t.x << ", " << t.y << ")");
    Node* n = sceneryAt(map, "MAP_MAiN_tree.png", t);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getAnchorPoint(), bottom);
  }
  // The crane side's five shadows and their trees 10 left and 30 below.
  for (const Vec2& sh : {Vec2(1490, 280), Vec2(1360, 410), Vec2(910, 810), Vec2(530, 810), Vec2(1190, 710)}) {
    SCOPED_TRACE(testing::Message() << "shadow at (" << sh.x << ", " << sh.y << ")");
    EXPECT_NE(sceneryAt(map, "MAP_River_tree_sedow.png", sh), nullptr);
    // For the shadow at (1490, 280) the tree is looked for at (1480, 250), which is also where the
    // table above lists it.
    EXPECT_NE(sceneryAt(map, "MAP_River_tree.png", sh - Vec2(10, 30)), nullptr);
  }
  // The follow target: uniform scale, under the map picture.
  EXPECT_NEAR(map->followTarget()->getScaleX(), (1.25f + 800 / 768.0f) / 2, 1e-4);
  EXPECT_EQ(map->followTarget()->getLocalZOrder(), -1);
  map->release();
}

TEST_F(MapTest, FrameLoopsShowTheirPicturesInTurnAndStartAgain) {
  struct Case {
    const char* what;
    Vec2 at;
    std::vector<std::string> frames;
    double perFrame;
  };
  const Case cases[] = {
      {"street light", {-420, 340}, {"MAP_light1_ON.png", "MAP_light1.png"}, 3},
      {"traffic light", {290, 540}, {"MAP_TLight_2.png", "MAP_TLight_3.png", "MAP_TLight_1.png"}, 3},
      {"flag", {-20, 735}, {"MAP_Flag_1.png", "MAP_Flag_2.png", "MAP_Flag_3.png"}, 0.25},
      {"road roller", {-300, -40}, {"MAP_Roller_4.png", "MAP_Roller_7.png", "MAP_Roller_1.png"}, 0.1},
      {"glass building",
       {975, 610},
       {"MAP_Glass_1.png", "MAP_Glass_2.png", "MAP_Glass_3.png", "MAP_Glass_4.png", "MAP_Glass_5.png",
        "MAP_Glass_6.png"},
       0.5},
      {"crane", {770, 650}, {"MAP_C_cren3.png", "MAP_C_cren2.png", "MAP_C_cren1.png", "MAP_C_cren2.png"}, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The times below are absolute game times, so each case needs a clock that starts again from
    // zero.
    Director::getInstance()->reset();
    Zozera_Rurovad_Ede* map = enterMapAfter(1);
    // After a single frame each loop still shows its first picture, since the shortest one holds
    // it for 0.1 s.
    Node* n = sceneryAt(map, c.frames[0], c.at);
    ASSERT_NE(n, nullptr);
    // Each change pinned from both sides, round the loop and into the second round.
    const size_t count = c.frames.size();
    // Change k falls at k x perFrame and swaps frame k - 1 for frame k, both wrapped by the frame
    // count. The street light with two frames of 3 s is checked at 3, 6 and 9 s, the last being a
    // change in its second round.
    for (size_t k = 1; k <= count + 1; ++k) {
      const double t = static_cast<double>(k) * c.perFrame;
      advanceTo(t - kFrame);
      EXPECT_EQ(pictureOf(n), c.frames[(k - 1) % count]) << "just before " << t << " s";
      advanceTo(t + kFrame);
      EXPECT_EQ(pictureOf(n), c.frames[k % count]) << "just after " << t << " s";
    }
  }
}

TEST_F(MapOnAWideWindow, BeesGrowFlyFlipAndShrinkOnTheirTimetable) {
  // One bee's round: wait, grow to full size, three flights of 2 s each, shrink for 1 s, then the
  // end wait. Points are in design units and times in seconds.
  struct Bee {
    Vec2 start;
    float startScale, wait, grow;
    Vec2 first, second, third;
    float end;
  };
  // River bees, then crane bees, in the order they are made.
  const Bee bees[] = {
      {{-420, 765}, 1, 0, 0.8f, {-480, 765}, {-420, 765}, {-445, 760}, 0.8f},
      {{-420, 760}, 0, 1.0f, 0.8f, {-480, 785}, {-420, 755}, {-445, 760}, 1.2f},
      {{-420, 750}, 0, 1.5f, 0.8f, {-480, 735}, {-420, 785}, {-445, 760}, 1.8f},
      {{1000, 1043}, 1, 0, 0.8f, {920, 1083}, {1000, 1043}, {965, 1028}, 0.8f},
      {{1000, 1043}, 0, 0, 1.0f, {920, 1043}, {1000, 1043}, {965, 1028}, 1.2f},
      {{1000, 1043}, 0, 0, 1.2f, {920, 1003}, {1000, 1043}, {965, 1028}, 1.5f},
  };
  const float fx = 1.25f, fy = 800 / 768.0f;
  for (size_t b = 0; b < 6; ++b) {
    SCOPED_TRACE(testing::Message() << "bee " << b);
    Director::getInstance()->reset();
    Zozera_Rurovad_Ede* map = enterMapAfter(1);
    std::vector<Sprite*> flying;
    // The background holds the six flying bees in creation order, so index b in this list pairs
    // with row b of the table.
    for (Node* n : map->background()->getChildren())
      if (pictureOf(n) == "MAP_River_honey_bee2.png") flying.push_back(static_cast<Sprite*>(n));
    ASSERT_EQ(flying.size(), 6u);
    Sprite* s = flying[b];
    const Bee& e = bees[b];
    // Within a frame's flight (30 design units a second) of the point.
    auto at = [&](const Vec2& p, const char* what) { expectNear(s->getPosition(), design(p.x, p.y), 1.0f, what); };
    at(e.start, "start");
    // The second river bee waits 1 s and grows for 0.8 s, so it flies from 1.8 s, turns at 3.8 and
    // 5.8 s, reaches its third point at 7.8 s and is gone at 8.8 s.
    const double flyFrom = e.wait + e.grow;
    // Bees without a wait have already begun to grow, so there is no resting scale to check for
    // them.
    if (e.wait > 0) {
      advanceTo(e.wait - kFrame);
      EXPECT_NEAR(s->getScaleX(), 0, 1e-4) << "still waiting";
    }
    advanceTo(flyFrom);
    EXPECT_NEAR(s->getScaleX(), fx, 1e-3);
    EXPECT_NEAR(s->getScaleY(), fy, 1e-3);
    at(e.start, "grown where it started");
    advanceTo(flyFrom + 2 - kFrame);
    EXPECT_FALSE(s->isFlippedX());
    advanceTo(flyFrom + 2 + kFrame);
    EXPECT_TRUE(s->isFlippedX()) << "flipped at the first point";
    at(e.first, "first point");
    advanceTo(flyFrom + 4 - kFrame);
    EXPECT_TRUE(s->isFlippedX());
    advanceTo(flyFrom + 4 + kFrame);
    EXPECT_FALSE(s->isFlippedX()) << "flipped back at the second point";
    at(e.second, "second point");
    advanceTo(flyFrom + 6);
    at(e.third, "third point");
    advanceTo(flyFrom + 7);
    EXPECT_NEAR(s->getScaleX(), 0, 1e-3) << "shrunk";
    // The next round: the end wait, the start wait and the grow again, then the first flip.
    const double next = flyFrom + 7 + e.end + e.wait + e.grow + 2;
    advanceTo(next - kFrame);
    EXPECT_FALSE(s->isFlippedX());
    advanceTo(next + kFrame);
    EXPECT_TRUE(s->isFlippedX()) << "second round";
  }
}

TEST_F(MapOnAWideWindow, EnginesPulseWiderThanTheyGrowTall) {
  struct Case {
    const char* picture;
    Vec2 at;
    float m;
  };
  const Case cases[] = {{"MAP_taxi.png", {-160, 630}, 1},
                        {"MAP_Loader_truck.png", {-140, 1030}, 0.6f},
                        {"MAP_Roller_4.png", {-300, -40}, 0.6f},
                        {"MAP_Road_cleaner-Truck(ALL).png", {1480, 1050}, 0.8f}};
  const float fx = 1.25f, fy = 800 / 768.0f;
  First_Play = 1;
  Level_No = 1;
  Scene* scene = Zozera_Rurovad_Ede::scene();
  // The map is taken from the scene before the scene runs, which gives access to its nodes at
  // their exact start.
  auto* map = static_cast<Zozera_Rurovad_Ede*>(scene->getChildren()[0]);
  std::vector<Node*> nodes;
  // The road cleaner drives off with the first frame and could then no longer be found by its
  // start position. The pointers stay good for the rest of the test because the map stays on show.
  for (const Case& c : cases) nodes.push_back(sceneryAt(map, c.picture, c.at));  // before the first frame
  Director::getInstance()->runWithScene(scene);
  for (Node* n : nodes) ASSERT_NE(n, nullptr);
  // Out in 0.1 s, back in 0.1 s, and again.
  for (double t : {0.1, 0.3}) {
    advanceTo(t);
    for (size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << cases[i].picture << " at " << t << " s");
      // The pulse adds 0.01 across and 0.015 up before the window factors apply. The taxi with m 1
      // peaks at 1.01 x 1.25 = 1.2625 across and 1.015 x 1.0417 = 1.0573 up.
      EXPECT_NEAR(nodes[i]->getScaleX(), (cases[i].m + 0.01f) * fx, 1e-4);
      EXPECT_NEAR(nodes[i]->getScaleY(), (cases[i].m + 0.015f) * fy, 1e-4);
    }
    // A tenth of a second after each peak, at 0.2 and 0.4 s, the node must be back at its rest
    // scale, so the pulse does not add up over the rounds.
    advanceTo(t + 0.1);
    for (size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << cases[i].picture << " at " << t + 0.1 << " s");
      EXPECT_NEAR(nodes[i]->getScaleX(), cases[i].m * fx, 1e-4);
      EXPECT_NEAR(nodes[i]->getScaleY(), cases[i].m * fy, 1e-4);
    }
  }
}

TEST_F(MapOnAWideWindow, RiverShoesAndFlowersBobAndOvershootOnTheWayUp) {
  // d is the wait in seconds before the first move and k the height of the bob in design units.
  // The node sinks by k in 3 s, then rises by 2k in 3 s.
  struct Case {
    Vec2 at;
    const char* picture;
    double d;
    float k;
  };
  const Case cases[] = {{{-407, 550}, "MAP_river_shues.png", 3, 7},
                        {{-510, 620}, "MAP_river_flower.png", 0.8, 5},
                        {{-460, 580}, "MAP_river_flower.png", 2, 5},
                        {{-500, 540}, "MAP_river_flower.png", 1.5, 5}};
  const float fy = 800 / 768.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " at (" << c.at.x << ", " << c.at.y << ")");
    Director::getInstance()->reset();
    Zozera_Rurovad_Ede* map = enterMapAfter(1);
    Node* n = sceneryAt(map, c.picture, c.at);
    ASSERT_NE(n, nullptr);
    // Dividing by the vertical factor lets the expected values below stay in the units of the
    // table.
    auto y = [&] { return n->getPositionY() / fy; };  // in design units
    advanceTo(c.d - kFrame);
    EXPECT_NEAR(y(), c.at.y, 1e-3) << "waits";
    advanceTo(c.d + 1.5);
    EXPECT_NEAR(y(), c.at.y - c.k / 2, 0.05) << "half way down, at an even pace";
    advanceTo(c.d + 3);
    EXPECT_NEAR(y(), c.at.y - c.k, 0.05) << "down";
    // Half way through the rise a back-eased move stands 1.0877 of the way: past the top.
    advanceTo(c.d + 4.5);
    // The usual back ease-out at half time gives 1 + 0.25 x (1.70158 - 2.70158 / 2) = 1.0877. The
    // shoes, with k 7, then stand at 550 - 7 + 14 x 1.0877 = 558.2, above their top of 557.
    EXPECT_NEAR(y(), c.at.y - c.k + 2 * c.k * 1.0877f, 0.05) << "overshoots";
    advanceTo(c.d + 6);
    EXPECT_NEAR(y(), c.at.y + c.k, 0.05) << "settles at the top";
    // The bob is purely vertical, so the horizontal position must come through unchanged.
    EXPECT_NEAR(n->getPositionX(), design(c.at.x, 0).x, 1e-3);
  }
}

TEST_F(MapOnAWideWindow, ExcavatorSkeletonLoopsItsDigAtAFifthOfItsSpeed) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  auto* jcb = dynamic_cast<SkeletonAnimation*>(sceneryAt(map, "skeleton", {-270, 880}));
  ASSERT_NE(jcb, nullptr);
  // Track 0 carries the dig. The null checks come before its name and loop flag are read.
  TrackEntry* entry = jcb->getCurrent(0);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->getAnimation(), nullptr);
  EXPECT_EQ(entry->getAnimation()->name, "animation");
  EXPECT_TRUE(entry->getLoop());
  const double t0 = Director::getInstance()->getTotalTime();
  // The track has already advanced by the frame that enterMapAfter ran, so the test measures a
  // difference and not an absolute time.
  const float played0 = entry->getTrackTime();
  advanceTo(t0 + 5);
  EXPECT_NEAR(entry->getTrackTime() - played0, 1.0f, 0.01f) << "5 s of map time play 1 s of the dig";
}

// Each sway turns between minus and plus its own angle: -a at one half cycle, +a at the next.
TEST_F(MapTest, SwaysTurnBetweenTheirOwnAngles) {
  struct Case {
    const char* picture;
    Vec2 at;
    float angle, half;  // degrees, seconds per half cycle
  };
  const Case cases[] = {
      {"MAP_River_tree_sedow.png", {-480, 720}, 1, 1.7f}, {"MAP_River_tree.png", {-500, 670}, 1, 1.7f},
      {"MAP_River_honey_bee1.png", {-450, 775}, 3, 1.0f}, {"MAP_tayer.png", {240, 85}, 2, 1.7f},
      {"MAP_River_tree.png", {170, -20}, 1, 1.7f},        {"MAP_River_tree.png", {-460, -310}, 1, 1.7f},
      {"MAP_River_tree.png", {900, 950}, 1, 1.7f},        {"MAP_River_honey_bee1.png", {960, 1043}, 3, 1.0f},
      {"MAP_River_tree_sedow.png", {530, 810}, 1, 1.7f},  {"MAP_River_tree.png", {520, 780}, 1, 1.7f},
  };
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  std::vector<Node*> nodes;
  for (const Case& c : cases) {
    nodes.push_back(sceneryAt(map, c.picture, c.at));
    ASSERT_NE(nodes.back(), nullptr) << c.picture << " at (" << c.at.x << ", " << c.at.y << ")";
  }
  // Both extremes start at 0, the rest angle, so a node that turned to one side only would leave
  // the other extreme at 0 and fail.
  std::vector<float> lo(nodes.size(), 0), hi(nodes.size(), 0);
  // At 60 frames a second 102 frames last 1.7 s, so this covers four half cycles of the slower
  // sways. Both ends are reached whatever the starting direction.
  for (int f = 0; f < 4 * 102; ++f) {
    step();
    for (size_t i = 0; i < nodes.size(); ++i) {
      // Extremes are collected on each frame because the two rhythms, 1.7 s and 1.0 s, do not peak
      // together.
      lo[i] = std::min(lo[i], nodes[i]->getRotation());
      hi[i] = std::max(hi[i], nodes[i]->getRotation());
    }
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].picture << " at (" << cases[i].at.x << ", " << cases[i].at.y << ")");
    EXPECT_NEAR(lo[i], -cases[i].angle, 0.01f);
    EXPECT_NEAR(hi[i], cases[i].angle, 0.01f);
  }
}

TEST_F(MapTest, IdleRecipesStartFromTheirRestPoseAndTreeRhythmsDifferPerEntry) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  // Flying bees 2 and 3 of each group start invisible at scale 0.
  std::vector<Node*> bees;
  for (Node* n : map->background()->getChildren())
    if (pictureOf(n) == "MAP_River_honey_bee2.png") bees.push_back(n);
  ASSERT_EQ(bees.size(), 6u);
  // River bees 1 to 3, then crane bees 1 to 3; one frame of growth at most.
  const float startScale[] = {1, 0, 0, 1, 0, 0};
  // The tolerance covers the growth of the first frame: a bee that grows for 1 s gains about 0.017
  // in a sixtieth of a second.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(bees[i]->getScaleX(), startScale[i], 0.02f) << "bee " << i;

  // Sways start at 0 and turn towards their negative angle; the delayed ones wait first.
  auto treeRotations = [&](Zozera_Rurovad_Ede* m) {
    std::vector<float> r;
    for (Node* n : m->background()->getChildren())
      if (pictureOf(n) == "MAP_MAiN_tree.png") r.push_back(n->getRotation());
    return r;
  };
  EXPECT_EQ(treeRotations(map).size(), 38u);
  // After one frame the trees are still in their start delay, so each angle is exactly 0.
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
  // Level 1 would open at (37, 267), yet the layer must start at (-537, -604). The tour therefore
  // decides where the layer begins, while the level still places the follow target at (500, 130).
  Level_No = 1;
  Zozera_Rurovad_Ede* map = enterMap();
  EXPECT_EQ(First_Play, 1);
  EXPECT_FALSE(map->isTouchEnabled());
  EXPECT_TRUE(map->isBackKeyEnabled());
  Layer* bg = map->background();
  // The tour has already moved the layer during the first frame, hence the tolerance of 3 units.
  expectNear(bg->getPosition(), design(-537, -604), 3, "start: the road cleaner");
  expectNear(map->followTarget()->getPosition(), design(500, 130), 0.01f, "follow target");

  struct LegEnd {
    double at;
    Vec2 design;
    const char* site;
  };
  // Times are counted from entry, so the legs last 3, 5, 3, 4 and 3 s. Each end point equals the
  // opening position that a later entry uses for the same site, levels 5, 4, 3, 2 and 1 in turn.
  const LegEnd ends[] = {{3, {-497, -143}, "crane house"},
                         {8, {544, -604}, "excavator site"},
                         {11, {505, -229}, "block house"},
                         {15, {544, 497}, "slab site"},
                         {18, {37, 267}, "colour house"}};
  for (const LegEnd& e : ends) {
    advanceTo(e.at);
    expectNear(bg->getPosition(), design(e.design.x, e.design.y), 3, e.site);
  }
  // Half a second after the last leg the layer must rest exactly there, so the tolerance drops to
  // 0.01.
  stepSeconds(0.5);
  expectNear(bg->getPosition(), design(37, 267), 0.01f, "the tour ends on the colour house");
}

TEST_F(MapTest, TouchComesOnAt16sWhileTheLastLegRuns) {
  Zozera_Rurovad_Ede* map = enterMap();
  advanceTo(15);
  // Taps during the tour do nothing.
  tap(design(960, 710));
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  // Two frames on either side of 16 s leave room for rounding of the clock and still pin the
  // moment down.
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
  // The old pointer belongs to the replaced map, so it has to be fetched again before use.
  map = currentMap();
  EXPECT_TRUE(map->isTouchEnabled());
  EXPECT_EQ(map->background()->getNumberOfRunningActions(), 0u);
}

TEST_F(MapTest, BackKeyWorksDuringTheTour) {
  enterMap();
  // Five seconds is inside the tour, long before touch comes on at 16 s. The back key must not
  // depend on touch.
  stepSeconds(5);
  pressBack();
  step(1);
  EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

// --- opening positions ---------------------------------------------------------------------------

TEST_F(MapTest, LaterEntriesOpenOnTheLastActivitysSite) {
  // layer is the background's position and follow the target's start. The pair need not agree:
  // level 1 has its target at (500, 130), which a follow would show with the layer at (12, 254)
  // and not at (37, 267).
  struct Case {
    int level;
    Vec2 layer, follow;
  };
  // Levels 0 and 7 match no activity and open on the road cleaner's layer position, with the
  // target at the design centre (512, 384).
  const Case cases[] = {{1, {37, 267}, {500, 130}},      {2, {544, 497}, {0, -180}},
                        {3, {505, -229}, {50, 600}},     {4, {544, -604}, {50, 850}},
                        {5, {-497, -143}, {1130, 530}},  {6, {-537, -604}, {1530, 960}},
                        {0, {-537, -604}, {512, 384}},   {7, {-537, -604}, {512, 384}}};
  // The second size shows that the positions are scaled by the window and not fixed in pixels.
  for (const Size win : {Size(1024, 768), Size(1280, 800)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "level " << c.level << " window " << win.width);
      Director::getInstance()->reset();
      // The size is set after the reset and before the map is created, because the map takes its
      // positions from it while being built.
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
  // The layer opens at a fixed spot that is not where its follow target, here (50, 850), would put
  // it. The follow starts with the first drag step and then places the layer at half the window
  // minus the target.
  Zozera_Rurovad_Ede* map = enterMapAfter(4);
  Layer* bg = map->background();
  expectNear(bg->getPosition(), design(544, -604), 0.01f, "opening");
  EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
  touchDown(0, {500, 400});
  touchMove(0, {501, 400});
  EXPECT_EQ(bg->getNumberOfRunningActions(), 1u);  // the follow
  expectNear(map->followTarget()->getPosition(), {49, 850}, 0.01f, "target moved against the finger");
  // Half the window minus the target: (463, -466), a jump of (-81, +138) for a finger step of 1.
  expectNear(bg->getPosition(), {463, -466}, 0.01f, "layer");
  // The finger moves by (10, -5), the target by the opposite to (39, 855), and the layer lands at
  // (512 - 39, 384 - 855) = (473, -471).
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
      // Odd entries are moves and even ones put the finger down afresh. Lifting in between lets
      // the finger return without dragging the map back.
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
    // The step is measured from the pushed point, 920 back to 915, so the target leaves the limit
    // at once and the distance pushed beyond it does not have to be undone first.
    touchMove(0, pushed + c.back);
    expectNear(map->followTarget()->getPosition(), c.afterBack, 0.01f, "a step back moves again");
    const Vec2 half(512, 384);
    // For the left edge this is (512 + 27, 384 - 130) = (539, 254).
    expectNear(map->background()->getPosition(), half - c.afterBack, 0.01f, "layer shows the target");
  }
}

TEST_F(MapTest, DragLogsItsDiagnostics) {
  enterMapAfter(1);
  touchDown(0, {500, 400});
  // Cleared after the touch goes down, so the lines compared below come from the single move.
  clearLog();
  touchMove(0, {490, 410});
  const auto lines = logLines();
  // The finger goes from 500 to 490, a step of -10, so the target's next x is 500 + 10 = 510.
  // Dummy_Follow still logs 500 because it is written before the target moves.
  const std::vector<std::string> expected = {
      "location X=490.000000",      "BeganLocation X=500.000000", "nMoveX=500.000000,490.000000,-10.000000",
      "nextPos=510.000000",         "Layer_Background=37.000000", "Dummy_Follow=500.000000",
      // The follow places the layer when the frame's actions step, after the handler.
      "Layer X 37.000000",          "Layer Y 267.000000",         "X : 490.000000 , Y : 410.000000"};
  std::vector<std::string> drag;
  // Keeps the lines that start with one of the prefixes, in log order. "Layer" covers both the
  // Layer_Background line and the two Layer X and Y lines.
  for (const std::string& l : lines)
    for (const char* prefix : {"location", "BeganLocation", "nMoveX", "nextPos", "Layer", "Dummy_Follow", "X : "})
      if (l.rfind(prefix, 0) == 0) {
        drag.push_back(l);
        // Stops at the first matching prefix, so a line is collected at most once.
        break;
      }
  EXPECT_EQ(drag, expected);
}

TEST_F(MapTest, DragDuringTheLastSecondsOfTheTourTakesOverTheLayer) {
  Zozera_Rurovad_Ede* map = enterMap();
  // Touch has been on since 16 s and the last leg runs until 18 s, so the drag meets a tour that
  // is still moving the layer.
  stepSeconds(16.2);
  ASSERT_TRUE(map->isTouchEnabled());
  touchDown(0, {500, 400});
  touchMove(0, {480, 400});
  // The checks fall at about 16.7, 17.2 and 17.7 s, all before the tour ends, so the layer is
  // compared while both actions could still be writing its position.
  for (int i = 0; i < 3; ++i) {
    stepSeconds(0.5);
    expectNear(map->background()->getPosition(), Vec2(512, 384) - map->followTarget()->getPosition(), 0.01f,
               "the follow wins over the tour's last move");
  }
}

// --- sites ---------------------------------------------------------------------------------------

struct SiteCase {
  // Index passed to map->site(), one of the map's site constants.
  int site;
  int openFrom;  // Level_No that opens the map on the site
  const char* line;
  const char* screen;
  int level;  // Level_No the activity writes
};

TEST_F(MapTest, EverySiteOpensItsActivityOneSecondLaterAndOnlyOnce) {
  const SiteCase cases[] = {
      {Zozera_Rurovad_Ede::kCrane, 5, "Cren View", "brindlewerks_Phase2_Crain", 5},
      {Zozera_Rurovad_Ede::kRoadCleaner, 6, "Road Cleaning View", "brindlewerks_Phase6_roadClean", 6},
      {Zozera_Rurovad_Ede::kSlab, 2, "RCC View", "brindlewerks_RCC_View", 2},
      {Zozera_Rurovad_Ede::kBlockHouse, 3, "Terrese View", "brindlewerks_Phase5_Terrace_View", 3},
      {Zozera_Rurovad_Ede::kExcavator, 4, "JCB View", "brindlewerks_Phase3_JCB", 4},
      {Zozera_Rurovad_Ede::kColourHouse, 1, "Color House View", "brindlewerks_Phase1_PaintView", 1},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share logs, calls and sounds, and the counts below are exact, so everything
    // recorded by the previous case is cleared before the map is entered.
    Director::getInstance()->reset();
    clearLog();
    clearJavaCalls();
    audio().stopAllEffects();  // the previous activity's voices must not lead the next case's history
    audio().clearHistory();
    Zozera_Rurovad_Ede* map = enterMapAfter(c.openFrom);
    Level_No = 0;  // so that the activity's own write shows
    Sprite* site = map->site(c.site);
    // Taken at once after entering, while the road cleaner is still close to this point.
    const Vec2 p = onWindow(map, site);
    tap(p);
    EXPECT_EQ(logCountExact(c.line), 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_FALSE(map->isBackKeyEnabled());
    EXPECT_EQ(countCalls("hideMore"), 1);
    // The burst is under the finger, in background-layer coordinates.
    expectNear(map->particleLayer()->getBurstPoint(), map->background()->convertToNodeSpace(p), 0.01f, "burst");

    // A second tap and the back key both arrive during the one-second delay. Neither may open the
    // site again or leave for the title.
    tap(p);  // touch is off: no second opening
    pressBack();
    EXPECT_EQ(logCountExact(c.line), 1);
    // The map must still stand at the end of this wait and be gone four frames later, which holds
    // the delay to one second within a few frames.
    stepSeconds(1.0 - 5 * kFrame);
    EXPECT_EQ(currentMap(), map);
    stepSeconds(4 * kFrame);
    EXPECT_EQ(currentMap(), nullptr);
    EXPECT_EQ(Level_No, c.level);
    // A second opening would report the screen again within these three seconds and raise the
    // count above 1.
    stepSeconds(3);
    EXPECT_EQ(countCalls("sendScreen", c.screen), 1);
    // The click plays on into the activity.
    EXPECT_EQ(audio().history().front().reason, Sim::EndReason::Natural);
  }
}

// The road cleaner drives 8 s up to (1100, 1300), turns round (flipped), and 8 s back, turning again.
TEST_F(MapTest, TheRoadCleanerTurnsRoundAtEachEndOfItsRoad) {
  // Sets the zero point for the stepTo times below. It is taken before the map is entered, so they
  // run from the start of the drive.
  markNow();
  Zozera_Rurovad_Ede* map = enterMapAfter(6);
  Sprite* truck = map->site(Zozera_Rurovad_Ede::kRoadCleaner);
  EXPECT_FALSE(truck->isFlippedX());
  stepTo(7.9);
  EXPECT_FALSE(truck->isFlippedX());
  stepTo(8.1);
  EXPECT_TRUE(truck->isFlippedX());
  // The road is 380 by 250 units long and takes 8 s, so the truck covers about 4.8 units across
  // and 3.1 up in 0.1 s, which fits the tolerance of 7.
  expectNear(truck->getPosition(), design(1100, 1300), 7, "at the top of its road (0.1 s on)");
  stepTo(15.9);
  EXPECT_TRUE(truck->isFlippedX());
  stepTo(16.1);
  EXPECT_FALSE(truck->isFlippedX());
  expectNear(truck->getPosition(), design(1480, 1050), 7, "back at its start (0.1 s on)");
}

TEST_F(MapTest, TheRoadCleanersTapAreaDrivesWithIt) {
  Zozera_Rurovad_Ede* map = enterMapAfter(6);
  Sprite* truck = map->site(Zozera_Rurovad_Ede::kRoadCleaner);
  const Vec2 start = onWindow(map, truck);
  // Four of the eight seconds bring the truck to the midpoint of (1480, 1050) and (1100, 1300),
  // which is (1290, 1175), away from its old place.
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
  // By now the layer has made its first-step jump, so p no longer lies where the house is and has
  // to be replaced by a fresh window point.
  touchMove(0, p);
  // The layer jumped on the first step; end over the crane house where it is now.
  const Vec2 q = onWindow(map, map->site(Zozera_Rurovad_Ede::kCrane));
  touchMove(0, q);
  touchUp(0, q);
  EXPECT_EQ(logCountExact("Cren View"), 1);
  EXPECT_EQ(map->tapIgnore(), 0);
}

// A plain tap opens a site wherever the background layer stands, also with the layer at the origin.
TEST_F(MapTest, ATapOpensASiteWithTheLayerAtTheOrigin) {
  // The finger moves by (-12, -254) below, so the target goes to (512, 384), which is half the
  // window, and the layer comes to rest at (0, 0).
  Zozera_Rurovad_Ede* map = enterMapAfter(1);  // target at (500, 130)
  // The target goes to (512, 384), so the layer shows it at the origin.
  touchDown(0, {600, 600});
  touchMove(0, {588, 346});
  touchUp(0, {588, 346});
  step(1);
  expectNear(map->background()->getPosition(), {0, 0}, 0.01f, "layer at the origin");
  // That drag also ended with a lifted finger, so this confirms that it had not opened the house
  // before the tap does.
  EXPECT_EQ(logCountExact("Color House View"), 0);
  // With the layer at the origin of a 1024 by 768 window, design points and window points are the
  // same.
  tap({460, 105});  // the colour house, where the design puts it
  EXPECT_EQ(logCountExact("Color House View"), 1);
  EXPECT_EQ(clicks(), 1);
  EXPECT_FALSE(map->isTouchEnabled());
}

// A touch that ends outside the window opens nothing, even over the part of a site that lies there.
TEST_F(MapTest, ATouchEndingOffTheWindowOpensNothing) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  // Bring the colour house down across the bottom edge: layer (12, -65), house at (472, 40).
  touchDown(0, {200, 600});
  // The finger drops by 319, so the target rises from 130 to 449 and the layer goes to (512 - 500,
  // 384 - 449) = (12, -65). The house at (460, 105) then shows at (472, 40).
  touchMove(0, {200, 281});
  touchUp(0, {200, 281});
  step(1);
  expectNear(onWindow(map, map->site(Zozera_Rurovad_Ede::kColourHouse)), {472, 40}, 0.01f, "house on the edge");
  touchDown(0, {472, 20});
  touchUp(0, {472, -10});
  // Longer than the one-second opening delay, so an opening that had been started would have
  // changed the scene by now.
  stepSeconds(1.2);
  EXPECT_EQ(logCountExact("Color House View"), 0);
  EXPECT_EQ(clicks(), 0);
  EXPECT_EQ(map->tapIgnore(), 0);
  // An ASSERT, because map is used again below and would be out of date if another scene had taken
  // over.
  ASSERT_EQ(currentMap(), map);
  EXPECT_TRUE(map->isTouchEnabled());
  tap({472, 20});  // the same touch ending inside does open it
  EXPECT_EQ(logCountExact("Color House View"), 1);
}

TEST_F(MapTest, TouchesOffTheSitesOnlyScroll) {
  Zozera_Rurovad_Ede* map = enterMapAfter(1);
  // With the level 1 layer at (37, 267) the two taps land at layer points (-17, -247) and (963,
  // 113), both clear of the sites.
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
  // The finger stays down while the popup is checked, so a button that reacted on release would
  // fail here.
  touchDown(0, design(960, 710));
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(logCountExact("HD"), 1);
  Node* popup = map->getChildByTag(131313);
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(dynamic_cast<LanguageSelection*>(popup), nullptr);
  // Above the language button and the back menu, which both stand at z 10.
  EXPECT_EQ(popup->getLocalZOrder(), 100);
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
  EXPECT_EQ(map->getChildByTag(131313), nullptr);
  // Opening a site turns touch off, so touch still being on shows that the blocked tap did not get
  // halfway through.
  EXPECT_TRUE(map->isTouchEnabled());
  // The drag still moves the target.
  const Vec2 before = map->followTarget()->getPosition();
  touchDown(0, {300, 300});
  touchMove(0, {320, 300});
  // The finger moves 20 to the right and the target 20 to the left: the open flag stops taps but
  // not scrolling.
  EXPECT_FLOAT_EQ(map->followTarget()->getPositionX(), before.x - 20);
  touchUp(0, {320, 300});

  // With the real popup open, a tap on a site opens nothing either.
  isMultiLanguagePopupOpen = false;
  tap(design(960, 710));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  tap(onWindow(map, map->site(Zozera_Rurovad_Ede::kColourHouse)));
  // Waits past the one-second delay, so a site opening that was merely late would be logged as
  // well.
  stepSeconds(1.5);
  EXPECT_EQ(logCountExact("Color House View"), 0);
}

TEST_F(MapTest, BackKeyClosesThePopupFirstThenGoesToTheTitle) {
  Zozera_Rurovad_Ede* map = enterMapAfter(2);
  tap(design(960, 710));
  ASSERT_TRUE(isMultiLanguagePopupOpen);
  // A looping sound does not end by itself, so it shows which of the two key presses stops the
  // effects.
  const unsigned loop = audio().playEffect("particle.mp3", true);
  // Drops the showMore that came with entering the map, so the count of 1 below belongs to closing
  // the popup.
  clearJavaCalls();

  pressBack();
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(map->getChildByTag(131313), nullptr);
  // The map's own pointer is cleared along with the child, so later code cannot reach a popup that
  // has been removed.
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
  // The loop must outlast the tap. The on-screen button differs here from the back key, which
  // stops the effects on its way to the title.
  const unsigned loop = audio().playEffect("particle.mp3", true);
  // The item's position is relative to its menu, so the menu's transform turns it into a window
  // point.
  const Vec2 button = map->backMenu()->convertToWorldSpace(map->backItem()->getPosition());
  tap(button);
  EXPECT_EQ(logCountExact("HD"), 1);
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(audio().isEffectPlaying(loop));
  step(1);
  EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

TEST_F(MapTest, AnActivitysBackKeyReopensTheMapOnItsSite) {
  Director::getInstance()->runWithScene(Phase2_Crain::scene());
  step(1);
  // The activity records its own level when it starts, and the map later chooses its opening
  // position from that.
  EXPECT_EQ(Level_No, 5);
  // SetUp left this at 0, and the map would then start the tour instead of opening on the crane
  // house.
  First_Play = 1;
  pressBack();
  step(1);
  Zozera_Rurovad_Ede* map = currentMap();
  ASSERT_NE(map, nullptr);
  expectNear(map->background()->getPosition(), design(-497, -143), 0.01f, "back at the crane house");
}

// --- pictures ----------------------------------------------------------------------------------------

// The six opening positions as the child sees them: each site's placeholder at the window point where
// its opening puts it (layer position plus site point, 1024x768), sampled in the body above the label.
// The frames are saved as PNG files for a person to look at.
TEST_F(MapTest, ScreenshotsOfTheSixOpeningPositions) {
  struct Case {
    int level;
    const char* site;
    // The house at (460, 105) with the layer at (37, 267) shows at (497, 372). The sample is taken
    // 77 higher, at 449, to keep clear of the label.
    int x, y;        // window point, origin bottom left
    uint32_t rgb;    // the placeholder's body colour
  };
  const Case cases[] = {
      {1, "colour house at (497, 372)", 497, 449, 0xd98a5a},
      {2, "slab site at (344, 377)", 344, 433, 0x498f7a},
      {3, "block house at (605, 411)", 605, 474, 0xc0522d},
      {4, "excavator site at (394, 266)", 394, 322, 0xe8612c},
      {5, "crane house at (473, 377)", 473, 412, 0xb060c8},
      {6, "road cleaner at (943, 446)", 962, 473, 0xf2b01e},
  };
  // Fixed for every opening: the language button and the back button, below their labels.
  const Case buttons[] = {{0, "language button", 960, 690, 0x4a90d9}, {0, "back button", 860, 690, 0x2fbf71}};
  const std::string dir = testing_support::makeTempDir("brindle-map-shots");
  Renderer renderer(1024, 768);
  // Compares the three colour bytes one at a time and allows a difference of 3 in each, which
  // absorbs small rounding in drawing. The top byte of the pixel is ignored.
  auto near = [](uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((pixel >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > 3)
        return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    Director::getInstance()->reset();
    enterMapAfter(c.level);
    renderer.render(Director::getInstance()->getRunningScene());
    // Saved before the pixel checks, so the picture is there to look at even when a colour does
    // not match.
    ASSERT_TRUE(renderer.saveFrame(dir + "/map_level" + std::to_string(c.level) + ".png"));
    // Rows are counted from the top in the frame and from the bottom in the table, so y 449 is
    // read from row 767 - 449 = 318.
    const uint32_t pixel = renderer.pixelAt(c.x, 767 - c.y);
    EXPECT_TRUE(near(pixel, c.rgb)) << std::hex << pixel << " where " << c.rgb << " belongs";
    // Checked again for every opening, because the buttons stand outside the background layer and
    // must stay put and on top wherever it is scrolled.
    for (const Case& b : buttons) {
      const uint32_t p = renderer.pixelAt(b.x, 767 - b.y);
      EXPECT_TRUE(near(p, b.rgb)) << b.site << ": " << std::hex << p << " where " << b.rgb << " belongs";
    }
  }
  std::printf("map screenshots in %s\n", dir.c_str());
}

}  // namespace
