// The placeholder pictures against the scenes that show them: on every window class, nothing drawn
// later hides a map site or a tall-phone picture's neighbours, and a site does not share its colour
// with a picture that overlaps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "Globals.h"
#include "HelloWorld.h"
#include "Phase1_PaintView.h"
#include "Phase2_Crain.h"
#include "Phase3_JCB.h"
#include "Phase5_Terrace_View.h"
#include "Phase6_roadClean.h"
#include "RCC_View.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

struct Window {
  int w, h;
};
// Landscape and portrait, tall phones and others.
constexpr Window kWindows[] = {{1024, 768}, {2048, 1536}, {1280, 800},  {1136, 640},
                               {640, 1136}, {1334, 750},  {750, 1334}, {768, 1024}};
constexpr Window kTallPhones[] = {{568, 320}, {1136, 640}, {640, 1136}, {1334, 750}, {750, 1334}, {2208, 1242}};

// A box in whole pixels of the frame, rows counted from the top.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
  int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

// The window box of a node's bounding box, and that box clipped to the frame.
Rect windowBox(Node* node) {
  const Rect b = node->getBoundingBox();
  Node* parent = node->getParent();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vec2& corner : {Vec2(b.getMinX(), b.getMinY()), Vec2(b.getMaxX(), b.getMinY()),
                             Vec2(b.getMinX(), b.getMaxY()), Vec2(b.getMaxX(), b.getMaxY())}) {
    const Vec2 p = parent ? parent->convertToWorldSpace(corner) : corner;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

PixelBox onFrame(const Rect& r, int w, int h) {
  PixelBox p;
  p.x0 = std::clamp(static_cast<int>(std::ceil(r.getMinX())), 0, w);
  p.x1 = std::clamp(static_cast<int>(std::floor(r.getMaxX())), 0, w);
  p.y0 = std::clamp(static_cast<int>(std::ceil(h - r.getMaxY())), 0, h);
  p.y1 = std::clamp(static_cast<int>(std::floor(h - r.getMinY())), 0, h);
  return p;
}

using Frame = std::vector<uint32_t>;

Frame draw(Renderer& r) {
  r.render(Director::getInstance()->getRunningScene());
  return Frame(r.pixels(), r.pixels() + static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()));
}

// Pixels inside `box` that `node` decides: those that change when it is hidden.
int pixelsShownBy(Renderer& r, const Frame& all, Node* node, const PixelBox& box) {
  node->setVisible(false);
  const Frame without = draw(r);
  node->setVisible(true);
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width()) + static_cast<size_t>(x);
      if (all[i] != without[i]) ++n;
    }
  return n;
}

// The colour most of a picture's opaque pixels have: the placeholder's body.
uint32_t bodyColour(Node* node) {
  auto* s = dynamic_cast<Sprite*>(node);
  if (!s || !s->getTexture()) return 0;
  const Texture2D* t = s->getTexture();
  std::map<uint32_t, int> count;
  for (int y = 0; y < t->getPixelsHigh(); ++y)
    for (int x = 0; x < t->getPixelsWide(); ++x) {
      const uint32_t p = t->pixelAt(x, y);
      if ((p >> 24) == 0xff) ++count[p];
    }
  uint32_t best = 0;
  int most = 0;
  for (const auto& [colour, n] : count)
    if (n > most) most = n, best = colour;
  return best;
}

int colourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
  return d;
}

struct PlaceholderTest : GameFixture {
  void useWindow(const Window& win) {
    Director::getInstance()->reset();
    setWindowSize(static_cast<float>(win.w), static_cast<float>(win.h));
    isIphone5 = false;
    I5_Width = 0;
    DesignSpace::classifyWindow();
  }
  template <class T>
  T* run(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
    step(1);
    return dynamic_cast<T*>(Director::getInstance()->getRunningScene()->getChildren()[0]);
  }
};

const char* const kSiteNames[] = {"crane house", "road cleaner", "colour house", "slab site", "block house", "excavator site"};

// Hides every node of the scene but `keep` and its ancestors; shows them all again on leaving.
struct OnlyThese {
  std::vector<Node*> hidden;
  OnlyThese(Node* scene, const std::vector<Node*>& keep) {
    std::vector<Node*> ancestors;
    for (Node* k : keep)
      for (Node* n = k; n; n = n->getParent()) ancestors.push_back(n);
    std::vector<Node*> todo{scene};
    while (!todo.empty()) {
      Node* n = todo.back();
      todo.pop_back();
      if (std::find(keep.begin(), keep.end(), n) != keep.end()) continue;
      if (std::find(ancestors.begin(), ancestors.end(), n) == ancestors.end()) {
        if (n->isVisible()) hidden.push_back(n), n->setVisible(false);
        continue;
      }
      for (Node* c : n->getChildren()) todo.push_back(c);
    }
  }
  ~OnlyThese() {
    for (Node* n : hidden) n->setVisible(true);
  }
};

// Every site that is at least a fifth inside the window shows most of what it would show alone on the
// map picture: what is drawn after it (scenery, the buttons, the other sites) leaves it to be seen and
// tapped.
TEST_F(PlaceholderTest, EveryMapSiteShowsAtEachOpeningOnEveryWindow) {
  for (const Window& win : kWindows) {
    for (int level = 1; level <= 6; ++level) {
      SCOPED_TRACE(testing::Message() << win.w << "x" << win.h << " opening on site " << level);
      useWindow(win);
      First_Play = 1;
      Level_No = level;
      auto* map = run<Zozera_Rurovad_Ede>(Zozera_Rurovad_Ede::scene());
      ASSERT_NE(map, nullptr);
      stepSeconds(0.5);
      Renderer renderer(win.w, win.h);
      const Frame all = draw(renderer);
      for (int i = 0; i < Zozera_Rurovad_Ede::kSiteCount; ++i) {
        Sprite* site = map->site(i);
        const Rect box = windowBox(site);
        const PixelBox inside = onFrame(box, win.w, win.h);
        if (inside.area() < 0.2f * box.size.width * box.size.height) continue;
        const int shown = pixelsShownBy(renderer, all, site, inside);
        int alone = 0;
        {
          OnlyThese only(Director::getInstance()->getRunningScene(), {site, map->mapPicture()});
          alone = pixelsShownBy(renderer, draw(renderer), site, inside);
        }
        EXPECT_GE(shown, 0.8 * alone) << kSiteNames[i] << " shows " << shown << " of " << alone << " pixels";
      }
    }
  }
}

// Two pictures that overlap or touch on the map differ in colour, so a site never blends into its
// neighbour's rim.
TEST_F(PlaceholderTest, MapSitesDifferInColourFromWhatTouchesThem) {
  First_Play = 1;
  auto* map = run<Zozera_Rurovad_Ede>(Zozera_Rurovad_Ede::scene());
  Node* bg = map->background();
  for (int i = 0; i < Zozera_Rurovad_Ede::kSiteCount; ++i) {
    Sprite* site = map->site(i);
    const Rect mine = site->getBoundingBox();
    const Rect near(mine.origin.x - 4, mine.origin.y - 4, mine.size.width + 8, mine.size.height + 8);
    const uint32_t colour = bodyColour(site);
    for (Node* n : bg->getChildren()) {
      if (n == site || n == map->mapPicture() || !dynamic_cast<Sprite*>(n) || !n->isVisible()) continue;
      if (!near.intersectsRect(n->getBoundingBox())) continue;
      EXPECT_GE(colourDistance(colour, bodyColour(n)), 60)
          << kSiteNames[i] << " and " << pictureOf(n) << " share a colour";
    }
  }
}

}  // namespace

namespace {

// On tall phones the excavator's wooden box sits on the sand ground: it shows, and the sand pit it
// stands on stays in view.
TEST_F(PlaceholderTest, ExcavatorWoodenBoxLeavesTheSandPitInViewOnTallPhones) {
  for (const Window& win : kTallPhones) {
    SCOPED_TRACE(testing::Message() << win.w << "x" << win.h);
    useWindow(win);
    ASSERT_TRUE(isIphone5);
    auto* jcb = run<Phase3_JCB>(Phase3_JCB::scene());
    ASSERT_NE(jcb, nullptr);
    Sprite* box = jcb->woodenBox();
    Sprite* sand = jcb->sandGround();
    ASSERT_NE(box, nullptr);
    Renderer renderer(win.w, win.h);
    const PixelBox whole{0, 0, win.w, win.h};
    const Frame all = draw(renderer);
    // A portrait window is 768 design points wide, so design x 950 lies beyond its right edge.
    if (win.w > win.h) {
      EXPECT_GT(pixelsShownBy(renderer, all, box, whole), 0) << "the wooden box shows";
    }
    const int sandWithBox = pixelsShownBy(renderer, all, sand, whole);
    box->setVisible(false);
    const int sandAlone = pixelsShownBy(renderer, draw(renderer), sand, whole);
    box->setVisible(true);
    ASSERT_GT(sandAlone, win.w * win.h / 4);
    EXPECT_GE(sandWithBox, 0.9 * sandAlone) << "the box hides " << sandAlone - sandWithBox << " of " << sandAlone
                                            << " sand pixels";
  }
}

}  // namespace

namespace {

// Shown with its ancestors and not faded out (a group's own opacity does not pass to its children).
bool drawn(Node* n) {
  if (n->getOpacity() == 0) return false;
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void collect(Node* n, std::vector<Node*>& out) {
  out.push_back(n);
  for (Node* c : n->getChildren()) collect(c, out);
}

// The things a child taps in each activity, by picture, shortly after it opens: each shows most of
// what it would show alone, so nothing drawn over it (or sharing its colour beneath it) hides it.
// Hidden hit areas do not count. Pictures that belong over or under a tap target on purpose (hints,
// a truck's own parts, a basket's back and front, the panel's folded items) are drawn in both frames.
TEST_F(PlaceholderTest, WhatAChildTapsShowsInEveryActivityOnEveryWindow) {
  struct Activity {
    const char* name;
    Scene* (*make)();
    double settle;  // seconds until what drops in has landed
    std::vector<std::string> taps;  // "a|b": the frames of one object
    std::vector<std::string> with = {};
  };
  const std::vector<std::string> panel = {"Setting_menu.png", "Setting_sound.png", "Setting_sound-off.png",
                                          "Setting_share.png"};
  const Activity activities[] = {
      {"title", HelloWorld::scene, 4, {"MainScreenPlayArrow.png", "EnglishT1.png", "EnglishT2.png"}},
      {"painting",
       Phase1_PaintView::scene,
       0.5,
       {"Phase1_brush.png", "Phase1_colors-spry.png", "Phase_tool_roller.png", "Phase1colors_bucket1.png",
        "Phase1colors_bucket2.png", "Phase1colors_bucket3.png", "Phase1colors_bucket4.png",
        "Phase1colors_bucket5.png", "Phase1colors_bucket6.png", "Phase1colors_bucket7.png",
        "Phase1colors_bucket8.png", "Phase1colors_bucket9.png", "Phase1colors_bucket10.png", "Common_Replay.png",
        "Setting_setting.png"}},
      {"crane", Phase2_Crain::scene, 0.5, {"Phase2_hook.png", "repla.png", "Setting_setting.png"}, {"Indication.png"}},
      {"excavator", Phase3_JCB::scene, 0.5, {"Phase3_TOOLS-BOX1.png", "pipe0.png", "Common_Replay.png", "Setting_setting.png"}},
      {"wall",
       Phase5_Terrace_View::scene,
       0.5,
       {"new_cement_mixer_up.png", "Phase5_Flag.png", "Phase5_water_moter_pipe.png", "Phase5_OFF.png",
        "Phase5_Cement_basket.png", "Common_Replay.png", "Setting_setting.png"},
       {"Phase5_Cement_basket1.png", "Phase5_Cement_basket_up.png"}},
      {"road", Phase6_roadClean::scene, 0.5, {"Phase6_cleaner-Truck.png", "Setting_setting.png"}},
      {"slab",
       RCC_View::scene,
       0.5,
       {"RCC_View_truck1.png|RCC_View_truck2.png|RCC_View_truck3.png", "Setting_setting.png"},
       {"RCC_View_back_part.png", "RCC_View_pipe.png", "RCC_View_Indication_Hand.png"}},
  };
  for (const Activity& a : activities) {
    for (const Window& win : kWindows) {
      SCOPED_TRACE(testing::Message() << a.name << " at " << win.w << "x" << win.h);
      useWindow(win);
      CurrentLanguageIndex = 10;
      Director::getInstance()->runWithScene(a.make());
      stepSeconds(a.settle);
      Scene* scene = Director::getInstance()->getRunningScene();
      Renderer renderer(win.w, win.h);
      const PixelBox whole{0, 0, win.w, win.h};
      const Frame all = draw(renderer);
      std::vector<Node*> nodes;
      collect(scene, nodes);
      std::set<std::string> found;
      for (Node* n : nodes) {
        const std::string picture = pictureOf(n);
        const auto tap = std::find_if(a.taps.begin(), a.taps.end(), [&](const std::string& t) {
          return !picture.empty() && ("|" + t + "|").find("|" + picture + "|") != std::string::npos;
        });
        if (tap == a.taps.end() || !drawn(n)) continue;
        found.insert(*tap);
        const int shown = pixelsShownBy(renderer, all, n, whole);
        std::vector<Node*> keep;
        collect(n, keep);
        for (Node* m : nodes) {
          const std::string other = pictureOf(m);
          if (m != n && drawn(m) && (std::find(a.with.begin(), a.with.end(), other) != a.with.end() ||
                                     std::find(panel.begin(), panel.end(), other) != panel.end()))
            keep.push_back(m);
        }
        int alone = 0;
        {
          OnlyThese only(scene, keep);
          alone = pixelsShownBy(renderer, draw(renderer), n, whole);
        }
        EXPECT_GE(shown, 0.8 * alone) << picture << " shows " << shown << " of " << alone << " pixels";
      }
      EXPECT_EQ(found.size(), a.taps.size()) << "not every tap target is drawn";
    }
  }
}

}  // namespace
