// The house painting activity: build and intro, strokes and coverage, finale, colours and voices, the
// rain wash, the exits, and what the drawn frame shows on landscape and portrait windows. Every value
// below is the activity's own, written out here, never read back from the class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "CCMask_For_Nail.h"
#include "DesignSpace.h"
#include "Globals.h"
#include "ParticleSetup.h"
#include "Phase1_PaintView.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/base/Random.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "KitFixture.h"

using namespace engine;
using Reason = SimulatedAudioEngine::EndReason;

namespace {

// Sounds.
constexpr const char* kIntroVoice = "let's paint the house today .mp3";
constexpr const char* kFinaleVoice = "P1_weldone you painted the house keep it up .mp3";
constexpr const char* kPaintLoop = "color paint.mp3";
constexpr const char* kTapSound = "tap button.mp3";
constexpr const char* kRainSound = "rain.mp3";
constexpr const char* kClick = "Phase1_Other button.mp3";
constexpr const char* kFinaleBurst = "particle 3.mp3";
// The voice tables, by remainder of the random draw.
const std::vector<std::string> kCompliments = {
    "P1_awesome .mp3",        "P1_beautiful .mp3",
    "P1_what a color .mp3",   "P1_such a nice shade.mp3",
    "P1_this will look gorgeous .mp3", "P1_i love this 1 .mp3"};
const std::vector<std::string> kPraise = {
    "P1_aw it's so colorful .mp3", "P1_very good keep going .mp3", "P1_so proud of you .mp3",
    "P1_that's amazing .mp3",      "P1_very good keep going .mp3", "P1_very impressive .mp3"};
const std::vector<std::string> kIdle = {"a aw lot of work is left.mp3", "come back.mp3",
                                        "hurry up i need your help.mp3"};

// The ten buckets: number, design point of the menu, the tint it gives the stamp.
struct Bucket {
  int n;
  Vec2 at;
  Color3B tint;
};
const Bucket kBuckets[] = {
    {1, {789, 457}, {32, 233, 169}}, {2, {962, 371}, {158, 156, 255}}, {3, {894, 396}, {255, 131, 133}},
    {4, {842, 429}, {1, 110, 255}},  {5, {954, 265}, {163, 255, 181}}, {6, {889, 307}, {61, 247, 46}},
    {7, {835, 346}, {205, 179, 4}},  {8, {778, 377}, {204, 129, 255}}, {9, {721, 419}, {245, 163, 1}},
    {10, {950, 173}, {255, 255, 255}},
};
constexpr Color3B kStartTint{254, 254, 254};

// The 157 coverage markers' design points.
const Vec2 kMarkers[157] = {
    {323, 223}, {344, 228}, {368, 235}, {398, 248}, {427, 257}, {456, 268}, {480, 281}, {508, 289},
    {535, 297}, {563, 309}, {588, 320}, {618, 330}, {654, 342}, {319, 256}, {339, 260}, {363, 270},
    {390, 281}, {418, 293}, {437, 303}, {462, 311}, {497, 322}, {532, 332}, {561, 344}, {584, 351},
    {621, 362}, {640, 373}, {657, 404}, {629, 407}, {601, 400}, {577, 394}, {543, 384}, {516, 372},
    {481, 363}, {446, 354}, {413, 347}, {388, 339}, {345, 328}, {322, 319}, {339, 295}, {342, 297},
    {376, 305}, {411, 320}, {318, 357}, {348, 371}, {379, 380}, {408, 390}, {453, 401}, {487, 412},
    {522, 419}, {551, 430}, {591, 439}, {620, 450}, {649, 458}, {647, 483}, {657, 517}, {663, 540},
    {316, 392}, {349, 405}, {388, 416}, {416, 431}, {458, 442}, {491, 459}, {526, 464}, {556, 481},
    {587, 498}, {616, 520}, {475, 722}, {445, 699}, {425, 671}, {404, 642}, {390, 616}, {372, 588},
    {358, 563}, {339, 533}, {327, 508}, {311, 481}, {504, 722}, {530, 698}, {555, 672}, {579, 649},
    {600, 625}, {628, 596}, {653, 574}, {306, 446}, {308, 422}, {474, 688}, {451, 670}, {424, 635},
    {411, 601}, {398, 570}, {381, 545}, {366, 521}, {357, 497}, {334, 463}, {334, 437}, {359, 440},
    {391, 450}, {423, 456}, {449, 474}, {14, 625}, {14, 625}, {14, 625}, {16, 594}, {23, 559},
    {28, 522}, {33, 491}, {35, 464}, {42, 437}, {44, 434}, {59, 324}, {75, 355}, {102, 386},
    {120, 410}, {137, 429}, {141, 391}, {145, 360}, {151, 331}, {72, 307}, {94, 346}, {114, 371},
    {118, 336}, {108, 315}, {101, 558}, {131, 547}, {155, 537}, {55, 533}, {82, 526}, {101, 497},
    {130, 515}, {130, 484}, {153, 453}, {189, 440}, {240, 450}, {252, 472}, {226, 410}, {253, 406},
    {268, 377}, {271, 425}, {218, 429}, {280, 376}, {293, 320}, {297, 274}, {303, 229}, {404, 499},
    {443, 521}, {429, 551}, {494, 552}, {528, 577}, {547, 613}, {542, 647}, {577, 598}, {598, 562},
    {568, 540}, {538, 550}, {518, 506}, {479, 509}, {469, 543},
};

// Design = window in the default 1024 x 768 window, so design points are GL points here.
constexpr Vec2 kOnWall{200, 740};   // inside the wall box, clear of the window and of every marker box
constexpr Vec2 kOffWall{900, 100};  // outside the wall box, over plain background
constexpr Vec2 kRoller{660, 181};
constexpr Vec2 kBrush{540, 135};
constexpr Vec2 kSpray{784, 244};
constexpr Vec2 kReplay{100, 700};
constexpr Vec2 kParked{100000, 100000};
// A stamp here takes marker 66 (475, 722) alone; the second takes marker 76 (504, 722) alone.
constexpr Vec2 kOnlyMarker66{460, 752};
constexpr Vec2 kOnlyMarker76{519, 752};
// The open panel's map item: menu (760, 0) + item (199, 700 - 90).
constexpr Vec2 kOpenMapItem{959, 610};
constexpr Vec2 kShareItemOpen{959, 430};  // third item: 700 - 3 * 90

struct PaintTest : KitFixture {
  Phase1_PaintView* view = nullptr;
  Scene* scene = nullptr;
  double t0 = 0;  // the clock when the scene was created

  void start() {
    seedRandom(7);
    t0 = audio().now();
    scene = Phase1_PaintView::scene();
    ASSERT_NE(scene, nullptr);
    view = static_cast<Phase1_PaintView*>(scene->getChildren().front());
    Director::getInstance()->runWithScene(scene);
    step(1);
  }
  // Past the intro: touch, buckets and replay on.
  void startPainting() {
    start();
    stepTo(t0 + 4.5);
    ASSERT_TRUE(view->isTouchEnabled());
  }
  void down(Vec2 p) { touchDown(0, p); }
  void move(Vec2 p) { touchMove(0, p); }
  void up(Vec2 p) { touchUp(0, p); }
  void tapAt(Vec2 p) { down(p); up(p); }
  // Down at `from`, `steps` moves of equal length to `to`, up.
  void stroke(Vec2 from, Vec2 to, int steps) {
    down(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps));
    up(to);
  }
  // One short stroke on every marker point, in index order.
  void paintEveryMarker() {
    for (const Vec2& p : kMarkers) {
      down(p);
      move(p + Vec2(1, 0));
      up(p + Vec2(1, 0));
    }
  }

  int playsOf(const std::vector<std::string>& lines) const {
    int n = 0;
    for (const auto& r : audio().history())
      n += std::find(lines.begin(), lines.end(), r.file) != lines.end();
    return n;
  }
  int liveMarkers() const {
    int n = 0;
    for (int i = 0; i < 157; ++i) n += view->marker(i)->getPosition() == kMarkers[i];
    return n;
  }
  int canvasAlpha(Vec2 gl) const {
    const Texture2D* t = view->paintCanvas()->getTexture();
    return static_cast<int>(t->pixelAt(static_cast<int>(gl.x), t->getPixelsHigh() - 1 - static_cast<int>(gl.y)) >> 24);
  }
  bool canvasEmpty() const {
    const Texture2D* t = view->paintCanvas()->getTexture();
    for (int i = 0; i < t->getPixelsWide() * t->getPixelsHigh(); ++i)
      if (t->data()[i] != 0) return false;
    return true;
  }
  // Brings the count to the finale with one lone marker, mid-stroke; returns the clock at the finale.
  double finaleByOneMarker() {
    view->setCountTouch(124);
    down(kOnWall);
    move(kOnWall + Vec2(1, 0));
    const double at = audio().now();
    move(kOnlyMarker66);
    return at + kF;
  }
};

// --- build and intro ---------------------------------------------------------------------------------

TEST_F(PaintTest, BuildsTheSceneInItsDrawingOrderWithTheStartState) {
  start();
  EXPECT_EQ(Level_No, 1);
  EXPECT_EQ(view->selectedTool(), 2);
  EXPECT_EQ(view->brushStamp()->getColor(), kStartTint);
  EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(view->brush()->getScaleX(), 1.1f);
  EXPECT_TRUE(view->isBackKeyEnabled());
  EXPECT_TRUE(logContains("brindlewerks_Phase1_PaintView"));
  ASSERT_NE(view->maskNode(), nullptr);

  // z orders, and the order of adding within a z.
  struct Z {
    const Node* node;
    int z;
    const char* what;
  };
  for (const Z& z : {Z{view->brushStamp(), -1, "stamp"}, Z{view->background(), 1, "background"},
                     Z{view->bareWall(), 14, "bare wall"}, Z{view->paintCanvas(), 15, "canvas"},
                     Z{view->maskNode(), 15, "mask node"}, Z{view->washOverlay(), 19, "wash overlay"},
                     Z{view->wheelSmoke(), 19, "wheel smoke"}, Z{view->taxi(), 20, "taxi"},
                     Z{view->truck(), 20, "truck"}, Z{view->roller(), 21, "roller"},
                     Z{view->washBackdrop(), 21, "backdrop"}, Z{view->rain(), 22, "rain"},
                     Z{view->replayMenu(), 100, "replay"}, Z{view->settingPanel(), 100, "panel"},
                     Z{view->wallMask(), 0, "wall mask"}, Z{view->particleLayer(), 0, "particle layer"}}) {
    ASSERT_NE(z.node, nullptr) << z.what;
    EXPECT_EQ(z.node->getLocalZOrder(), z.z) << z.what;
  }
  const auto& kids = view->getChildren();
  const auto at = [&](const Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
  EXPECT_LT(at(view->paintCanvas()), at(view->maskNode())) << "the mask node draws over the canvas";
  // The sprites without accessors, found by picture: each picture's z, in the order they were added.
  struct Pictured {
    const char* file;
    std::vector<int> z;
  };
  for (const Pictured& p : {Pictured{"Phase1colors_paper1.png", {0}}, Pictured{"Phase1colors_paper2.png", {20}},
                            Pictured{"House_sedow.png", {0}}, Pictured{"House_door1.png", {0}},
                            Pictured{"House_window3.png", {20}}, Pictured{"House_wall2.png", {0, 14, 19}},
                            Pictured{"Phase_tool_roller.png", {21}}, Pictured{"Phase1_brush.png", {21}},
                            Pictured{"Phase1_colors-spry.png", {21}}, Pictured{"taxi.png", {20}},
                            Pictured{"truck.png", {20}}}) {
    std::vector<int> found;
    for (Node* c : kids)
      if (pictureOf(c) == p.file) found.push_back(c->getLocalZOrder());
    EXPECT_EQ(found, p.z) << p.file;
  }

  // Markers: invisible, yellow, at their points.
  for (int i = 0; i < 157; ++i) {
    EXPECT_FALSE(view->marker(i)->isVisible());
    EXPECT_EQ(view->marker(i)->getPosition(), kMarkers[i]) << i;
    EXPECT_EQ(view->marker(i)->getLocalZOrder(), 21);
    EXPECT_FLOAT_EQ(view->marker(i)->getScaleX(), 1.3f);
  }
  for (const Bucket& b : kBuckets) {
    EXPECT_EQ(view->bucketItem(b.n - 1)->getTag(), 1000 + b.n);
    EXPECT_FALSE(view->bucketItem(b.n - 1)->isEnabled());
    EXPECT_EQ(view->bucketMenu(b.n - 1)->getPosition(), b.at) << b.n;
    EXPECT_EQ(view->bucketMenu(b.n - 1)->getLocalZOrder(), 21);
    EXPECT_EQ(pictureOf(view->bucketItem(b.n - 1)->getNormalImage()),
              "Phase1colors_bucket" + std::to_string(b.n) + ".png");
  }
  EXPECT_TRUE(view->replayItem()->isEnabled());
  EXPECT_EQ(view->replayMenu()->getPosition(), kReplay);
  for (Node* parked : {static_cast<Node*>(view->washOverlay()), static_cast<Node*>(view->washBackdrop()),
                       static_cast<Node*>(view->rain())})
    EXPECT_EQ(parked->getPosition(), kParked);
  EXPECT_EQ(view->washOverlay()->getOpacity(), 0);
  EXPECT_EQ(view->brushStamp()->getPosition(), Vec2(5454, 456645));
}

TEST_F(PaintTest, IntroVoiceAt0Point4CutAt4AndTouchComesOnAt4Point4) {
  start();
  stepTo(t0 + 0.4 - kF);
  EXPECT_EQ(plays(kIntroVoice), 0);
  stepTo(t0 + 0.4 + kF);
  ASSERT_EQ(plays(kIntroVoice), 1);

  // Before 4.4 s the layer ignores a stroke over the wall and the buckets stay disabled.
  stepTo(t0 + 4.2);
  clearLog();
  stroke(kOnWall, kOnWall + Vec2(30, 0), 3);
  EXPECT_TRUE(canvasEmpty());
  EXPECT_FALSE(logContains("TouchSprite["));
  EXPECT_FALSE(playing(kPaintLoop));
  stepTo(t0 + 4.4 - kF);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_FALSE(view->bucketItem(0)->isEnabled());
  EXPECT_TRUE(playing(kIntroVoice));
  stepTo(t0 + 4.4 + kF);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->bucketItem(9)->isEnabled());
  const auto* intro = lastPlay(kIntroVoice);
  ASSERT_TRUE(intro->endedAt.has_value());
  EXPECT_EQ(intro->reason, Reason::StoppedById);
  EXPECT_NEAR(*intro->endedAt - intro->startedAt, 4.0, kF + 1e-6);
}

TEST_F(PaintTest, TallPhoneChangesOnlyTheBackgroundWhichCoversTheWindow) {
  struct Case { float w, h; };
  for (const Case c : {Case{1136, 640}, Case{640, 1136}, Case{1334, 750}}) {
    SCOPED_TRACE(c.w);
    Director::getInstance()->reset();
    setWindowSize(c.w, c.h);
    DesignSpace::classifyWindow();
    ASSERT_TRUE(isIphone5);
    I5_Width = 0;
    start();
    EXPECT_EQ(I5_Width, 44);
    EXPECT_EQ(pictureOf(view->background()), "Phase1_background_iphone5.png");
    // The 568 x 320 picture stretched over the window, in either orientation.
    const Rect box = view->background()->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 0, 0.5);
    EXPECT_NEAR(box.getMinY(), 0, 0.5);
    EXPECT_NEAR(box.size.width, c.w, 0.5);
    EXPECT_NEAR(box.size.height, c.h, 0.5);
    // Everything else keeps its design mapping.
    const float fx = c.w < c.h ? c.w / 768 : c.w / 1024, fy = c.w > c.h ? c.h / 768 : c.h / 1024;
    EXPECT_NEAR(view->wallMask()->getPositionX(), 405 * fx, 1e-3);
    EXPECT_NEAR(view->wallMask()->getPositionY(), 542 * fy, 1e-3);
    EXPECT_FLOAT_EQ(view->wallMask()->getScaleX(), (fx + fy) / 2);
    EXPECT_NEAR(view->bucketMenu(3)->getPositionX(), 842 * fx, 1e-3);
    EXPECT_NEAR(view->bucketMenu(3)->getPositionY(), 429 * fy, 1e-3);
  }
}

TEST_F(PaintTest, TaxiWaitsAreDrawnOncePerSceneAndItReturnsTo74) {
  start();
  const float w1 = view->taxiWait1(), w2 = view->taxiWait2();
  for (float w : {w1, w2}) {
    EXPECT_GE(w, 5);
    EXPECT_LE(w, 10);
    EXPECT_EQ(w, std::floor(w));
  }
  stepTo(t0 + 2 + kF);
  EXPECT_NEAR(view->taxi()->getPositionX(), -300, 1);
  stepTo(t0 + 2 + w1 + 2 + kF);
  EXPECT_NEAR(view->taxi()->getPositionX(), 74, 0.5);
  EXPECT_NEAR(view->taxi()->getPositionY(), 178, 0.5);
}

// --- strokes and coverage ------------------------------------------------------------------------------

TEST_F(PaintTest, TapsDrawNothingAndAToolTapChangesOnlyTheTool) {
  startPainting();
  tapAt(kOnWall);
  EXPECT_TRUE(canvasEmpty());
  EXPECT_EQ(liveMarkers(), 157);
  EXPECT_EQ(view->selectedTool(), 2);

  struct Case { Vec2 at; int tool; float stamp; };
  for (const Case c : {Case{kRoller, 1, 2.0f}, Case{kSpray, 3, 3.0f}, Case{kBrush, 2, 1.5f}}) {
    const int taps = plays(kTapSound);
    tapAt(c.at);
    EXPECT_EQ(view->selectedTool(), c.tool);
    EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), c.stamp);
    EXPECT_FLOAT_EQ(view->roller()->getScaleX(), c.tool == 1 ? 1.1f : 1.0f);
    EXPECT_FLOAT_EQ(view->brush()->getScaleX(), c.tool == 2 ? 1.1f : 1.0f);
    EXPECT_FLOAT_EQ(view->spray()->getScaleX(), c.tool == 3 ? 1.1f : 1.0f);
    EXPECT_EQ(plays(kTapSound), taps + 1);
    EXPECT_EQ(view->brushStamp()->getColor(), kStartTint);
  }
  EXPECT_TRUE(canvasEmpty());
}

TEST_F(PaintTest, AStrokeThatStartsOnAToolPicksItAndPaintsFromThere) {
  startPainting();
  down(kSpray);
  EXPECT_EQ(view->selectedTool(), 3);
  EXPECT_TRUE(canvasEmpty());
  move(kSpray + Vec2(5, 0));
  EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), 3.0f);
  // The spray's stamp (84 points) reaches 40 points left of the tool's place, the brush's would not.
  EXPECT_GT(canvasAlpha(kSpray - Vec2(38, 0)), 0);
  up(kSpray + Vec2(5, 0));
  EXPECT_EQ(view->selectedTool(), 3);
}

TEST_F(PaintTest, AStrokeStampsOncePerPointOfTravelEndingOnTheCurrentPoint) {
  startPainting();
  // A flat, quarter-opaque dab: where n stamps overlap, the canvas alpha is 255 (1 - (3/4)^n).
  view->brushStamp()->setTexture(Texture2D::createWithPixels(28, 28, std::vector<uint32_t>(28 * 28, 0x40404040u)));
  struct Case { float length; int stamps; Vec2 at; };
  for (const Case c : {Case{0, 1, {200, 740}}, Case{0.5f, 1, {200, 680}}, Case{2.0f, 3, {200, 620}},
                       Case{3.7f, 4, {200, 560}}}) {
    down(c.at);
    const Vec2 end = c.at + Vec2(c.length, 0);
    move(end);
    const double expected = 255 * (1 - std::pow(1 - 64.0 / 255, c.stamps));
    EXPECT_NEAR(canvasAlpha(end), expected, 3) << "length " << c.length;
    EXPECT_EQ(view->brushStamp()->getPosition(), end);
    up(end);
  }
  // A long move lays its stamps all the way back to the previous point.
  const Vec2 from{200, 480}, to{240.2f, 480};
  down(from);
  move(to);
  EXPECT_GT(canvasAlpha(from - Vec2(10, 0)), 0);
  EXPECT_GT(canvasAlpha((from + to) * 0.5f), 200);
  up(to);
}

TEST_F(PaintTest, CoverageIsTestedAtTheEndPointOnly) {
  startPainting();
  clearLog();
  // One move that jumps from marker 0 to far off the wall: the markers it passes stay live.
  down(kMarkers[0]);
  move(kOffWall);
  up(kOffWall);
  EXPECT_EQ(logCount("count_touch=="), 0);
  EXPECT_EQ(liveMarkers(), 157);
  // A move onto a lone marker takes it, and only it.
  down(kOffWall);
  move(kOnlyMarker66);
  up(kOnlyMarker66);
  EXPECT_EQ(logCountExact("count_touch==1"), 1);
  EXPECT_EQ(logCount("count_touch=="), 1);
  EXPECT_EQ(view->marker(66)->getOpacity(), 0);
  EXPECT_EQ(view->marker(66)->getPosition(), kParked);
  EXPECT_EQ(liveMarkers(), 156);
}

TEST_F(PaintTest, TheSharedPointTakesThreeMarkersAndRunsTheFinaleOnce) {
  startPainting();
  view->setCountTouch(123);
  clearLog();
  // Just above the shared point (14, 625): 99..101 are under the stamp, 102 at (16, 594) is not.
  const Vec2 p{14, 640};
  down(p);
  move(p + Vec2(0.5f, 0));
  EXPECT_EQ(logCountExact("count_touch==124"), 1);
  EXPECT_EQ(logCountExact("count_touch==126"), 1);
  EXPECT_EQ(logCount("count_touch=="), 3);
  EXPECT_EQ(logCount("Complete View"), 1);
  for (int i : {99, 100, 101}) EXPECT_EQ(view->marker(i)->getOpacity(), 0);
  EXPECT_EQ(view->marker(102)->getOpacity(), 255);
  // Painting and counting go on, without another finale.
  move(kMarkers[102]);
  up(kMarkers[102]);
  EXPECT_EQ(logCountExact("count_touch==127"), 1);
  EXPECT_EQ(logCount("Complete View"), 1);
}

TEST_F(PaintTest, TheFinaleSetsTheCountTo126) {
  startPainting();
  clearLog();
  finaleByOneMarker();
  EXPECT_EQ(logCountExact("count_touch==125"), 1);
  EXPECT_EQ(logCount("Complete View"), 1);
  // The next marker counts on from 126.
  move(kOnlyMarker76);
  EXPECT_EQ(logCountExact("count_touch==127"), 1);
  EXPECT_EQ(logCountExact("count_touch==126"), 0);
}

TEST_F(PaintTest, PaintingEveryMarkerBringsOneFinale) {
  startPainting();
  clearLog();
  paintEveryMarker();
  EXPECT_EQ(logCount("Complete View"), 1);
  EXPECT_EQ(liveMarkers(), 0);
  EXPECT_EQ(plays(kFinaleVoice), 1);
  EXPECT_EQ(plays(kFinaleBurst), 1);
  // The finale line comes right after the count that reached 125.
  const auto lines = logLines();
  const auto finale = std::find(lines.begin(), lines.end(), "Complete View");
  ASSERT_NE(finale, lines.end());
  ASSERT_NE(finale, lines.begin());
  const int reached = std::atoi(std::prev(finale)->substr(std::string("count_touch==").size()).c_str());
  EXPECT_GE(reached, 125);
  EXPECT_LE(reached, 127);
}

TEST_F(PaintTest, LeavingTheWallBoxStopsTheLoopAndPraiseAndComingBackRestartsThem) {
  startPainting();
  down(kOnWall);
  move(kOnWall + Vec2(2, 0));
  const auto* loop = lastPlay(kPaintLoop);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->loop);
  const double loopAt = loop->startedAt;
  const unsigned first = loop->id;
  // Still inside: the same loop.
  move(kOnWall + Vec2(4, 0));
  EXPECT_EQ(plays(kPaintLoop), 1);
  // Praise every 5 s while the loop plays.
  stepTo(loopAt + 5 - kF);
  EXPECT_EQ(playsOf(kPraise), 0);
  stepTo(loopAt + 5 + kF);
  EXPECT_EQ(playsOf(kPraise), 1);

  move(kOffWall);
  EXPECT_FALSE(audio().isEffectPlaying(first));
  EXPECT_EQ(audio().findPlay(first)->reason, Reason::StoppedById);
  stepSeconds(6);
  EXPECT_EQ(playsOf(kPraise), 1);

  move(kOnWall);
  const auto* again = lastPlay(kPaintLoop);
  ASSERT_NE(again->id, first);
  EXPECT_TRUE(audio().isEffectPlaying(again->id));
  // A fresh 5 s wait.
  const double againAt = again->startedAt;
  stepTo(againAt + 5 - kF);
  EXPECT_EQ(playsOf(kPraise), 1);
  stepTo(againAt + 5 + kF);
  EXPECT_EQ(playsOf(kPraise), 2);

  up(kOnWall);
  EXPECT_FALSE(playing(kPaintLoop));
  stepSeconds(6);
  EXPECT_EQ(playsOf(kPraise), 2);
}

TEST_F(PaintTest, ACancelledStrokeEndsLikeALiftAtItsLastPoint) {
  startPainting();
  SettingPanel* panel = view->settingPanel();
  down(kOnWall);
  move(kOnWall + Vec2(5, 0));
  ASSERT_TRUE(playing(kPaintLoop));
  ASSERT_FALSE(panel->getMenu()->isVisible());
  ASSERT_FALSE(view->replayMenu()->isVisible());
  clearLog();
  touchCancel(0, kOnWall + Vec2(5, 0));
  const double cancelledAt = audio().now();
  EXPECT_FALSE(playing(kPaintLoop));
  EXPECT_EQ(lastPlay(kPaintLoop)->reason, Reason::StoppedById);
  EXPECT_TRUE(panel->getMenu()->isVisible());
  EXPECT_TRUE(view->replayMenu()->isVisible());
  EXPECT_EQ(logCountExact("TouchSprite[101]->setPosition(ccp(POSX*205,POSY*740));"), 1);
  // No praise after it; the idle reminder starts afresh from it.
  stepTo(cancelledAt + 10 - 2 * kF);
  EXPECT_EQ(playsOf(kPraise), 0);
  EXPECT_EQ(playsOf(kIdle), 0);
  stepTo(cancelledAt + 10 + kF);
  EXPECT_EQ(playsOf(kIdle), 1);
  // The next stroke starts the loop as usual.
  down(kOnWall);
  move(kOnWall + Vec2(2, 0));
  EXPECT_TRUE(playing(kPaintLoop));
  up(kOnWall + Vec2(2, 0));
}

TEST_F(PaintTest, TheFinaleStopsTheLoopSpeaksOpensThePanelAndPaintingGoesOn) {
  startPainting();
  SettingPanel* panel = view->settingPanel();
  ASSERT_NE(panel, nullptr);
  const double at = finaleByOneMarker();
  EXPECT_FALSE(playing(kPaintLoop));
  const auto* voice = lastPlay(kFinaleVoice);
  ASSERT_NE(voice, nullptr);
  EXPECT_NEAR(voice->startedAt, at - kF, 1e-6);
  EXPECT_EQ(plays(kFinaleBurst), 1);
  int bursts = 0;
  for (Node* c : view->getChildren())
    if (auto* p = dynamic_cast<ParticleSystem*>(c); p && p->getLocalZOrder() == 10000) {
      ++bursts;
      EXPECT_EQ(p->getPosition(), Vec2(512, 384));
    }
  EXPECT_EQ(bursts, 1);
  EXPECT_TRUE(panel->isOpen());
  EXPECT_FALSE(panel->getMenu()->isVisible());
  EXPECT_FALSE(view->replayMenu()->isVisible());

  // Painting goes on with its loop: the next move on the wall starts it again.
  move(kOnWall);
  EXPECT_TRUE(playing(kPaintLoop));
  EXPECT_FALSE(panel->getMenu()->isVisible());
  const double loopAt = lastPlay(kPaintLoop)->startedAt;
  up(kOnWall);
  EXPECT_TRUE(panel->getMenu()->isVisible());
  EXPECT_TRUE(view->replayMenu()->isVisible());
  EXPECT_TRUE(panel->isOpen());
  EXPECT_FALSE(playing(kPaintLoop));
  EXPECT_GE(loopAt, at - kF);

  // The map item pulses: 1.2 at half a second, back to 1 at one.
  stepTo(at - kF + 0.5);
  EXPECT_NEAR(panel->getMapItem()->getScaleX(), 1.2f, 0.01f);
  stepTo(at - kF + 1.0);
  EXPECT_NEAR(panel->getMapItem()->getScaleX(), 1.0f, 0.01f);
  stepTo(at - kF + 4.0 + kF);
  ASSERT_TRUE(voice->endedAt.has_value());
  EXPECT_EQ(voice->reason, Reason::StoppedById);
  EXPECT_NEAR(*voice->endedAt - voice->startedAt, 4.0, kF + 1e-6);
  // Reminders continue after the finale while no finger is down.
  const int idle = playsOf(kIdle);
  stepSeconds(10.1);
  EXPECT_EQ(playsOf(kIdle), idle + 1);
}

TEST_F(PaintTest, IdleReminderEveryTenSecondsRestartedAfreshAtEveryTouchEnd) {
  start();
  stepTo(t0 + 10 - kF);
  EXPECT_EQ(playsOf(kIdle), 0);
  stepTo(t0 + 10 + kF);
  EXPECT_EQ(playsOf(kIdle), 1);
  stepTo(t0 + 18);
  tapAt(kOffWall);  // stopped at down, a new 10 s wait from up
  const double upAt = audio().now() - kF;
  stepTo(upAt + 10 - kF);
  EXPECT_EQ(playsOf(kIdle), 1);
  stepTo(upAt + 10 + kF);
  EXPECT_EQ(playsOf(kIdle), 2);
  // While a finger is down, no reminders.
  down(kOffWall);
  stepSeconds(25);
  EXPECT_EQ(playsOf(kIdle), 2);
  up(kOffWall);
  EXPECT_TRUE(logContains("TouchSprite[101]->setPosition(ccp(POSX*900,POSY*100));"));
}

// --- colours and voices --------------------------------------------------------------------------------

TEST_F(PaintTest, EachBucketTintsTheStampWithItsOwnColourAndIsHighlighted) {
  startPainting();
  for (const Bucket& b : kBuckets) {
    SCOPED_TRACE(b.n);
    const int taps = plays(kTapSound);
    tapAt(b.at);
    EXPECT_EQ(view->brushStamp()->getColor(), b.tint);
    EXPECT_EQ(plays(kTapSound), taps + 1);
    for (const Bucket& o : kBuckets)
      EXPECT_FLOAT_EQ(view->bucketItem(o.n - 1)->getScaleX(), o.n == b.n ? 1.1f : 1.0f) << o.n;
  }
}

TEST_F(PaintTest, OneComplimentPerThreeSeconds) {
  startPainting();
  tapAt(kBuckets[3].at);
  const double first = lastPlay(kTapSound)->startedAt;
  EXPECT_EQ(playsOf(kCompliments), 1);
  EXPECT_NEAR(audio().history().back().startedAt, first, 1e-9);
  // A tap whose callback comes one frame before the 3 s are over: no compliment, but the click and tint.
  stepTo(first + 3 - 2 * kF);
  tapAt(kBuckets[6].at);
  EXPECT_NEAR(lastPlay(kTapSound)->startedAt, first + 3 - kF, 1e-6);
  EXPECT_EQ(playsOf(kCompliments), 1);
  EXPECT_EQ(view->brushStamp()->getColor(), kBuckets[6].tint);
  // One frame after: the next compliment.
  tapAt(kBuckets[9].at);
  EXPECT_NEAR(lastPlay(kTapSound)->startedAt, first + 3 + kF, 1e-6);
  EXPECT_EQ(playsOf(kCompliments), 2);
}

TEST_F(PaintTest, VoiceLinesArePickedByTheRemainderOfTheDraw) {
  startPainting();
  struct Table {
    const std::vector<std::string>& lines;
    std::function<void()> speak;
  };
  const Table tables[] = {{kCompliments, [&] { view->Color_Selection_Appreciation(); }},
                          {kPraise, [&] { view->Appreciation(0); }},
                          {kIdle, [&] { view->Idle_Sound(0); }}};
  for (const Table& t : tables) {
    constexpr int kDraws = 40;
    seedRandom(11);
    std::vector<uint32_t> draws(kDraws);
    std::set<uint32_t> remainders;
    for (uint32_t& d : draws) {
      d = engine::arc4random();
      remainders.insert(d % t.lines.size());
    }
    ASSERT_EQ(remainders.size(), t.lines.size()) << "the draws reach every line";
    seedRandom(11);
    audio().clearHistory();
    for (int i = 0; i < kDraws; ++i) t.speak();
    ASSERT_EQ(audio().history().size(), static_cast<size_t>(kDraws));
    for (int i = 0; i < kDraws; ++i) {
      EXPECT_EQ(audio().history()[i].file, t.lines[draws[i] % t.lines.size()]) << i;
      EXPECT_FALSE(audio().history()[i].loop);
    }
    audio().stopAllEffects();
  }
  // Every line is a sound that exists.
  EXPECT_EQ(logCount("cannot play"), 0);
}

TEST_F(PaintTest, AfterABucketTapNoReminderUntilATouchOutsideTheMenusEnds) {
  startPainting();
  tapAt(kBuckets[0].at);
  stepSeconds(30);
  EXPECT_EQ(playsOf(kIdle), 0);
  tapAt(kOffWall);
  stepSeconds(10.1);
  EXPECT_EQ(playsOf(kIdle), 1);
}

// --- rain wash and exits ---------------------------------------------------------------------------------

TEST_F(PaintTest, TheRainWashTimeline) {
  startPainting();
  tapAt(kBuckets[3].at);
  tapAt(kRoller);
  down(kMarkers[0]);
  move(kMarkers[0] + Vec2(1, 0));
  up(kMarkers[0] + Vec2(1, 0));
  ASSERT_LT(liveMarkers(), 157);
  ASSERT_FALSE(canvasEmpty());
  tapAt(kReplay);
  const double w = lastPlay(kClick)->startedAt;  // the wash starts with the click
  EXPECT_NEAR(w, audio().now() - kF, 1e-6);
  EXPECT_EQ(lastPlay(kRainSound)->startedAt, w);
  EXPECT_FALSE(view->replayItem()->isEnabled());
  EXPECT_FALSE(view->isTouchEnabled());
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(view->bucketItem(i)->isEnabled());
    EXPECT_FLOAT_EQ(view->bucketItem(i)->getScaleX(), 1.0f);
  }
  EXPECT_EQ(view->washOverlay()->getPosition(), Vec2(405, 542));
  EXPECT_EQ(view->washBackdrop()->getPosition(), Vec2(512, 384));
  EXPECT_EQ(view->rain()->getPosition(), Vec2(512, 750));

  // The rain leaves at 4.4 s; its sound is cut at 5.0 s.
  stepTo(w + 4.4 - kF);
  EXPECT_EQ(view->rain()->getPosition(), Vec2(512, 750));
  stepTo(w + 4.4 + kF);
  EXPECT_EQ(view->rain()->getPosition(), kParked);
  stepTo(w + 5.0 + kF);
  const auto* rain = lastPlay(kRainSound);
  ASSERT_TRUE(rain->endedAt.has_value());
  EXPECT_EQ(rain->reason, Reason::StoppedById);
  EXPECT_NEAR(*rain->endedAt - rain->startedAt, 5.0, kF + 1e-6);

  // The overlay fades in over 7.0 s; then the painting starts over.
  stepTo(w + 7.0 - kF);
  EXPECT_LT(liveMarkers(), 157);
  EXPECT_FALSE(canvasEmpty());
  EXPECT_EQ(view->washBackdrop()->getPosition(), Vec2(512, 384));
  EXPECT_GT(view->washOverlay()->getOpacity(), 240);
  stepTo(w + 7.0 + kF);
  EXPECT_EQ(liveMarkers(), 157);
  for (int i = 0; i < 157; ++i) EXPECT_EQ(view->marker(i)->getOpacity(), 255);
  EXPECT_TRUE(canvasEmpty());
  EXPECT_EQ(view->washBackdrop()->getPosition(), kParked);
  EXPECT_FALSE(view->washOverlay()->isVisible());
  EXPECT_EQ(view->brushStamp()->getColor(), kStartTint);
  EXPECT_EQ(view->selectedTool(), 2);
  EXPECT_FLOAT_EQ(view->brushStamp()->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(view->brush()->getScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(view->roller()->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(view->bucketItem(9)->getScaleX(), 1.1f);

  // The hidden overlay glides 0.2 s back to its parking point, shows and fades out in 0.1 s.
  stepTo(w + 7.2 - kF);
  EXPECT_NE(view->washOverlay()->getPosition(), kParked);
  EXPECT_FALSE(view->washOverlay()->isVisible());
  stepTo(w + 7.2 + kF);
  EXPECT_EQ(view->washOverlay()->getPosition(), kParked);
  EXPECT_TRUE(view->washOverlay()->isVisible());
  EXPECT_GT(view->washOverlay()->getOpacity(), 0);
  stepTo(w + 7.3 + kF);
  EXPECT_EQ(view->washOverlay()->getOpacity(), 0);

  // Touch, buckets and replay come back at 8.0 s; a stroke before then is refused.
  stepTo(w + 7.5);
  stroke(kOnWall, kOnWall + Vec2(20, 0), 2);
  EXPECT_TRUE(canvasEmpty());
  stepTo(w + 8.0 - kF);
  EXPECT_FALSE(view->isTouchEnabled());
  EXPECT_FALSE(view->replayItem()->isEnabled());
  stepTo(w + 8.0 + kF);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->replayItem()->isEnabled());
  EXPECT_TRUE(view->bucketItem(0)->isEnabled());
  // The overlay went away at 7.3 s, parked and transparent for the next wash.
  EXPECT_EQ(view->washOverlay()->getPosition(), kParked);
  EXPECT_EQ(view->washOverlay()->getOpacity(), 0);
  EXPECT_TRUE(view->washOverlay()->isVisible());
}

TEST_F(PaintTest, AWashDuringTheIntroStartsAtOnceAndTheIntroStillEnablesTouch) {
  start();
  stepTo(t0 + 1);
  tapAt(kReplay);
  EXPECT_TRUE(playing(kRainSound));
  EXPECT_FALSE(playing(kIntroVoice));  // all effects stopped
  EXPECT_EQ(lastPlay(kIntroVoice)->reason, Reason::StoppedAll);
  EXPECT_FALSE(view->replayItem()->isEnabled());
  // The intro's own end still comes at 4.4 s after creation, mid-wash.
  stepTo(t0 + 4.4 - kF);
  EXPECT_FALSE(view->isTouchEnabled());
  stepTo(t0 + 4.4 + kF);
  EXPECT_TRUE(view->isTouchEnabled());
  EXPECT_TRUE(view->replayItem()->isEnabled());
}

TEST_F(PaintTest, AWashAfterTheFinaleClearsEverythingForASecondFinale) {
  startPainting();
  tapAt(kBuckets[3].at);
  tapAt(kRoller);
  clearLog();
  paintEveryMarker();
  ASSERT_EQ(logCount("Complete View"), 1);
  tapAt(kReplay);
  stepSeconds(8.2);
  EXPECT_TRUE(view->isTouchEnabled());
  clearLog();
  paintEveryMarker();
  EXPECT_EQ(logCount("Complete View"), 1);
  EXPECT_EQ(logCountExact("count_touch==1"), 1) << "the count started over";
}

TEST_F(PaintTest, TheBackKeyDuringAWashLeavesForTheMapWithoutTheRain) {
  startPainting();
  tapAt(kReplay);
  stepSeconds(1);
  ASSERT_TRUE(playing(kRainSound));
  pressBack();
  step(1);
  EXPECT_NE(Director::getInstance()->getRunningScene(), scene);
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(Director::getInstance()->getRunningScene()->getChildren().front()),
            nullptr);
  EXPECT_FALSE(playing(kRainSound));
  EXPECT_EQ(lastPlay(kRainSound)->reason, Reason::StoppedAll);
}

TEST_F(PaintTest, ThePanelsMapItemStopsEverySoundAndLeavesForTheMap) {
  startPainting();
  const double at = finaleByOneMarker();
  up(kOnlyMarker66);
  Scene* before = Director::getInstance()->getRunningScene();
  // The items become usable 1.0 s after the finale opened the panel; a tap before does nothing.
  stepTo(at - kF + 1.0 - 2 * kF);
  tapAt(kOpenMapItem);
  step(1);
  EXPECT_EQ(Director::getInstance()->getRunningScene(), before);
  ASSERT_TRUE(playing(kFinaleVoice));
  clearJavaCalls();
  const int clicks = plays(kClick);
  tapAt(kOpenMapItem);
  EXPECT_EQ(plays(kClick), clicks + 1);
  EXPECT_TRUE(playing(kClick)) << "the click runs on into the map";
  EXPECT_FALSE(playing(kFinaleVoice));
  EXPECT_EQ(lastPlay(kFinaleVoice)->reason, Reason::StoppedAll);
  step(1);
  Scene* now = Director::getInstance()->getRunningScene();
  ASSERT_NE(now, before);
  EXPECT_NE(dynamic_cast<Zozera_Rurovad_Ede*>(now->getChildren().front()), nullptr);
  EXPECT_EQ(std::count_if(javaCalls().begin(), javaCalls().end(),
                          [](const JavaCall& c) {
                            return c.method == "sendScreen" && c.arg == "brindlewerks_Zozera_Rurovad_Ede";
                          }),
            1);
}

// --- the drawn frame ----------------------------------------------------------------------------------

uint32_t diff(uint32_t a, uint32_t b) {
  uint32_t worst = 0;
  for (int s = 0; s < 32; s += 8)
    worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff))));
  return worst;
}
int ch(uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xff); }

struct PaintFrameTest : PaintTest {
  Renderer renderer{1024, 768, 1};
  uint32_t frameAt(Vec2 gl) {
    renderer.render(Director::getInstance()->getRunningScene());
    return renderer.pixelAt(static_cast<int>(gl.x), 767 - static_cast<int>(gl.y));
  }
};

TEST_F(PaintFrameTest, PaintShowsOnTheWallOnlyAndTheWashClearsIt) {
  startPainting();
  const uint32_t wallBefore = frameAt(kOnWall);
  const uint32_t offBefore = frameAt(kOffWall);
  tapAt(kBuckets[3].at);  // blue (1, 110, 255)
  tapAt(kRoller);
  stroke(kOnWall - Vec2(10, 0), kOnWall + Vec2(10, 0), 4);
  stroke(kOffWall - Vec2(10, 0), kOffWall + Vec2(10, 0), 4);

  // Both strokes are in the canvas.
  EXPECT_GT(canvasAlpha(kOnWall), 200);
  EXPECT_GT(canvasAlpha(kOffWall), 200);
  // On the wall the frame turns blue; off it the mask node hides the paint.
  const uint32_t wallAfter = frameAt(kOnWall);
  EXPECT_NE(wallAfter, wallBefore);
  EXPECT_GT(ch(wallAfter, 0), ch(wallAfter, 16) + 100) << std::hex << wallAfter;
  EXPECT_EQ(frameAt(kOffWall), offBefore) << std::hex << offBefore;

  tapAt(kReplay);
  stepSeconds(8.2);
  EXPECT_TRUE(canvasEmpty());
  EXPECT_EQ(frameAt(kOnWall), wallBefore);
}

TEST_F(PaintFrameTest, TheSharedScreenshotIsThePaintingWithoutThePanel) {
  startPainting();
  tapAt(kBuckets[3].at);
  stroke(kOnWall - Vec2(10, 0), kOnWall + Vec2(10, 0), 4);
  // The reference: the frame with the panel and the replay hidden.
  view->HideSettingPanel();
  renderer.render(scene);
  view->ShowSettingPanel();
  tapAt({959, 700});  // open
  stepSeconds(1.1);
  clearJavaCalls();
  tapAt(kShareItemOpen);
  const std::string path = dataDir() + "/Image_Save.png";
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::count_if(javaCalls().begin(), javaCalls().end(),
                          [](const JavaCall& c) { return c.method == "SaveImageAndroidJNI"; }),
            1);
  Texture2D* shot = Texture2D::createWithFile(path);
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->getPixelsWide(), 1024);
  ASSERT_EQ(shot->getPixelsHigh(), 768);
  for (Vec2 p : {kOnWall, Vec2{959, 700}, kReplay, Vec2{959, 610}, kOffWall, Vec2{842, 429}}) {
    const int x = static_cast<int>(p.x), y = 767 - static_cast<int>(p.y);
    EXPECT_EQ(shot->pixelAt(x, y), renderer.pixelAt(x, y)) << p.x << "," << p.y;
  }
  // The painted wall and the blue bucket are in it; the settings button and the replay are not.
  const uint32_t paint = shot->pixelAt(200, 767 - 740);
  EXPECT_GT(ch(paint, 0), ch(paint, 16) + 100) << std::hex << paint;
  EXPECT_EQ(shot->pixelAt(842 - 20, 767 - 429) & 0xffffffu, 0x016effu);
  EXPECT_NE(shot->pixelAt(959 - 30, 767 - 700) & 0xffffffu, 0x6a5acdu);
  EXPECT_NE(shot->pixelAt(100 - 30, 767 - 700) & 0xffffffu, 0x2fbf71u);
}

// On every window class what the mask node shows lands on the scene it was cut from, and a stroke's
// paint shows under the stroke inside the wall only.
struct MaskWindowCase {
  float w, h;
};

struct PaintMaskTest : PaintTest, ::testing::WithParamInterface<MaskWindowCase> {
  engine::Size windowSize() const override { return {GetParam().w, GetParam().h}; }
};

TEST_P(PaintMaskTest, PaintShowsUnderTheStrokeInsideTheWallAndTheSceneryStays) {
  const MaskWindowCase& c = GetParam();
  DesignSpace::classifyWindow();
  startPainting();
  const int W = static_cast<int>(c.w), H = static_cast<int>(c.h);
  const float fx = c.w < c.h ? c.w / 768 : c.w / 1024;
  const float fy = c.w > c.h ? c.h / 768 : c.h / 1024;
  const float u = (fx + fy) / 2;
  const float designTop = c.w < c.h ? 1024 : 768;
  // The wall box (790 x 640 at (405, 542), uniform) and the first paper's (300 x 340 at (845, 337),
  // per-axis), in window points, a few points wider for the soft edges.
  const Rect wall(405 * fx - 395 * u - 3, 542 * fy - 320 * u - 3, 790 * u + 6, 640 * u + 6);
  const Rect paper(845 * fx - 150 * fx - 3, 337 * fy - 170 * fy - 3, 300 * fx + 6, 340 * fy + 6);
  auto window = [&](float dx, float dy) { return Vec2(dx * fx, dy * fy); };

  Renderer renderer(W, H, 1);
  auto frame = [&] {
    renderer.render(scene);
    std::vector<uint32_t> px(renderer.pixels(), renderer.pixels() + size_t(W) * H);
    return px;
  };
  auto at = [&](const std::vector<uint32_t>& f, Vec2 p) {
    return f[size_t(H - 1 - int(p.y)) * W + size_t(p.x)];
  };
  // The moving scenery stands still, so that frames compare; the blue bucket is picked first.
  view->taxi()->stopAllActions();
  view->truck()->stopAllActions();
  view->wheelSmoke()->setVisible(false);
  tapAt(window(kBuckets[3].at.x, kBuckets[3].at.y));
  ASSERT_EQ(view->brushStamp()->getColor(), kBuckets[3].tint);
  view->maskNode()->setVisible(false);
  const auto bare = frame();
  view->maskNode()->setVisible(true);
  const auto before = frame();

  // Outside the wall (and the paper, which the mask node draws over the background) the mask node
  // shows exactly what lies under it.
  int compared = 0;
  for (int y = 4; y < H; y += 12)
    for (int x = 4; x < W; x += 12) {
      const Vec2 p(x + 0.5f, y + 0.5f);
      if (wall.containsPoint(p) || paper.containsPoint(p)) continue;
      ++compared;
      ASSERT_LE(diff(at(before, p), at(bare, p)), 24u) << "window point " << x << "," << y;
    }
  ASSERT_GT(compared, 100);

  // A stroke straight up through the wall's lower edge, and its upper one where the window shows it.
  const float top = std::min(designTop - 20, 950.0f);
  stroke(window(200, 150), window(200, top), 40);
  const auto after = frame();
  for (float dy : {300.0f, 450.0f, 600.0f, 750.0f}) {
    const Vec2 p = window(200, dy);
    if (!wall.containsPoint(p)) continue;
    const uint32_t px = at(after, p);
    EXPECT_GT(ch(px, 0), ch(px, 16) + 100) << "paint under the stroke at design y " << dy << std::hex << " " << px;
  }
  // Everywhere outside the wall the frame is as it was, the stroke's path included.
  for (int y = 2; y < H; y += 6)
    for (int x = 2; x < W; x += 6) {
      const Vec2 p(x + 0.5f, y + 0.5f);
      if (wall.containsPoint(p)) continue;
      ASSERT_LE(diff(at(after, p), at(before, p)), 2u) << "window point " << x << "," << y;
    }
  EXPECT_LT(window(200, 150).y, wall.getMinY());
  EXPECT_EQ(logCount("cannot play"), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, PaintMaskTest,
                         ::testing::Values(MaskWindowCase{1024, 768}, MaskWindowCase{1136, 640},
                                           MaskWindowCase{640, 1136}, MaskWindowCase{750, 1334}),
                         [](const auto& info) {
                           return std::to_string(int(info.param.w)) + "x" + std::to_string(int(info.param.h));
                         });

}  // namespace
