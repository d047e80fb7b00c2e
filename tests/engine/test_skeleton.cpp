/*
 * Loads a small skeleton fixture and checks it from file to pixel: parsing, bone poses, the
 * animation queue, recorded draw calls and a rendered frame. The tests that play animations
 * advance time through update, or through the director's main loop, then read the result from the
 * bones, slots and track entries. Logging counts as part of the outcome, so a capture has to exist
 * before the call whose messages it checks. Search paths and the texture cache are shared state,
 * which the fixture class puts back after each of its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// The listener holds this object's address, so an instance must stay where it was built: a copy
// would leave the listener writing to the first object and would remove the same handle twice. The
// lines are declared before the handle because members are built in that order, so the vector
// exists once the listener is registered.
struct LogCapture {
  std::vector<std::string> lines;
  int handle;
  LogCapture() : handle(addLogListener([this](const std::string& l) { lines.push_back(l); })) {}
  ~LogCapture() { removeLogListener(handle); }
  // Counts matching lines, not matches: a line that holds the text twice adds one.
  std::size_t count(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

// Keeps copies, so a test can examine a draw after the context call has returned.
struct DrawCall {
  Rect source;
  Size quad;
  AffineTransform transform;
  Color4B modulate;
};

// Stands in for a real render context and turns drawing into a list in call order. Fills and
// colour masks leave no trace, so the length of the list is the number of textures drawn.
class RecordingContext : public RenderContext {
 public:
  std::vector<DrawCall> calls;
  // The quad spans (0, 0) to its size before the transform, so tests find where a corner lands by
  // applying the transform to that corner. The texture, the blend function and the flags are not
  // recorded.
  void drawTexture(const Texture2D&, const Rect& source, const Size& quadSize, const AffineTransform& t,
                   Color4B modulate, BlendFunc, bool, bool) override {
    calls.push_back({source, quadSize, t, modulate});
  }
  void fillRect(const Size&, const AffineTransform&, Color4B, BlendFunc) override {}
  void setColorMask(bool, bool, bool, bool) override {}
};

class SkeletonTest : public ::testing::Test {
 protected:
  // The search paths belong to a shared instance, so the old ones are saved here for TearDown to
  // restore.
  void SetUp() override {
    savedPaths_ = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({testing_support::dataDir()});
  }
  // Nodes held by a test body's own RefPtr are already released here, since the body's locals end
  // before TearDown runs. Draining the pool deals with what was left to autorelease.
  void TearDown() override {
    AutoreleasePool::instance().drain();
    TextureCache::getInstance().removeAllTextures();
    FileUtils::instance().setSearchPaths(savedPaths_);
  }

  // A retained node from the tiny fixture; released by the holder.
  RefPtr<SkeletonAnimation> tiny(const std::string& atlas = "skeleton/tiny.atlas") {
    return SkeletonAnimation::createWithFile("skeleton/tiny.json", atlas);
  }
  // Advances in whole frames. Rounding matters because a quotient such as 1.0 / (1.0 / 60) may
  // land just under 60 in floats, and truncation would then lose a frame. A length that is no
  // multiple of the frame is rounded too: 3.25 by 0.25 gives exactly 13 updates.
  static void step(SkeletonAnimation* node, float seconds, float frame = 1.0f / 60) {
    int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) node->update(frame);
  }
  // The bone must exist, as the result is dereferenced unchecked. The reference is to the live
  // bone, so a test can also write a pose through it.
  static Skeleton::Bone& arm(SkeletonAnimation* node) { return *node->getSkeleton().findBone("arm"); }
  // The slot must exist; a slot that shows nothing yields "(none)", so hidden and shown states
  // compare as plain strings.
  static std::string shown(SkeletonAnimation* node, const std::string& slot) {
    const auto* a = node->getSkeleton().findSlot(slot)->attachment;
    return a ? a->name : "(none)";
  }

 private:
  std::vector<std::string> savedPaths_;
};

// The tolerance is absolute and applies to each axis, which leaves room for the rounding that
// rotation brings.
void expectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

// --- loading -----------------------------------------------------------------------------------------

TEST_F(SkeletonTest, LoadsBonesSlotsRegionsAndAnimations) {
  LogCapture log;
  auto node = tiny();
  ASSERT_TRUE(node);
  // Reading front() is fine here although the list should be empty: the message after << is
  // evaluated only when the expectation fails, and then there is a line.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  const SkeletonData& d = node->getSkeleton().data();

  ASSERT_EQ(d.bones().size(), 3u);
  EXPECT_EQ(d.bones()[0].name, "root");
  // Parents are indices into the bone list, with -1 for a bone that has none.
  EXPECT_EQ(d.bones()[0].parent, -1);
  EXPECT_EQ(d.bones()[2].name, "hand");
  EXPECT_EQ(d.bones()[2].parent, 1);
  EXPECT_FLOAT_EQ(d.bones()[1].rotation, 90);
  EXPECT_FLOAT_EQ(d.bones()[1].scaleY, 1);  // defaults

  ASSERT_EQ(d.slots().size(), 3u);
  EXPECT_EQ(d.slots()[1].bone, 1);
  EXPECT_EQ(d.slots()[1].attachment, "eyes_open");
  EXPECT_EQ(d.slots()[2].attachment, "");

  const RegionAttachment* closed = d.findAttachment(1, "eyes_closed");
  ASSERT_TRUE(closed && closed->region);
  EXPECT_EQ(closed->region->x, 6);
  EXPECT_EQ(closed->region->packedWidth, 2);
  EXPECT_EQ(d.pagePictureName(0), "skeleton/tiny.png");

  ASSERT_TRUE(d.findAnimation("wave") && d.findAnimation("blink") && d.findAnimation("lift"));
  // The timing tests below rest on these lengths: a wave cycle ends at 2 and a blink at 0.3.
  EXPECT_FLOAT_EQ(d.findAnimation("wave")->duration, 2);
  EXPECT_FLOAT_EQ(d.findAnimation("blink")->duration, 0.3f);
  EXPECT_EQ(node->getContentSize(), Size(0, 0));
}

TEST_F(SkeletonTest, BrokenOrMissingFilesGiveNullAndOneLine) {
  struct Case {
    const char* json;
    const char* atlas;
    const char* logged;
  } cases[] = {
      {"skeleton/truncated.json", "skeleton/tiny.atlas", "skeleton/truncated.json"},
      {"skeleton/nowhere.json", "skeleton/tiny.atlas", "skeleton/nowhere.json"},
      {"skeleton/tiny.json", "skeleton/nowhere.atlas", "skeleton/nowhere.atlas"},
      // An atlas that is really a picture.
      {"skeleton/tiny.json", "skeleton/tiny.png", "skeleton/tiny.png"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, so one case's line can't be counted in the next. The line
    // must name the file at fault, which is the atlas when the JSON is good.
    LogCapture log;
    EXPECT_EQ(SkeletonAnimation::createWithFile(c.json, c.atlas), nullptr) << c.json << " " << c.atlas;
    ASSERT_EQ(log.lines.size(), 1u) << c.json << " " << c.atlas;
    EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
  }
}

TEST(SkeletonParse, RejectsStructuralFaults) {
  std::string err;
  // A valid atlas, so that a rejection below can come only from the JSON.
  auto atlas = Atlas::parse("page.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 2, 2\n", err);
  ASSERT_TRUE(atlas) << err;
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"([1, 2])", "not an object"},
      {R"({"bones": []})", "no bones"},
      {R"({"bones": [{"name": "a", "parent": "b"}]})", "unknown parent"},
      {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "twice"},
      {R"({"bones": [{"name": "a", "x": "far"}]})", "not a number"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "unknown bone"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"time": -1}]}}}}})",
       "negative time"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"q": {}}}}})", "unknown bone"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"slots": {"q": {}}}}})", "unknown slot"},
  };
  for (const auto& c : cases) {
    // Cleared so that the reason found belongs to this case and not to the one before.
    err.clear();
    EXPECT_EQ(SkeletonData::parse(c.json, atlas, 1, err), nullptr) << c.json;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << " -> " << err;
  }
}

TEST(SkeletonParse, AtlasReadsRegionsAndRejectsBadOnes) {
  std::string err;
  auto atlas = Atlas::parse(
      "a.png\nsize: 64,32\nformat: RGBA8888\nleaf\n  rotate: true\n  xy: 10, 4\n  size: 8, 6\n"
      "  orig: 12, 10\n  offset: 1, 2\n  index: -1\nstone\n  xy: 0, 0\n  size: 3, 3\n\nb.png\nsize: 4,4\npebble\n"
      "  xy: 1, 1\n  size: 3, 3\n",
      err);
  ASSERT_TRUE(atlas) << err;
  // The blank line after "stone" ends the first page; the next line names a new one, which is why
  // "pebble" reports page 1.
  ASSERT_EQ(atlas->pages().size(), 2u);
  EXPECT_EQ(atlas->pages()[1].name, "b.png");
  const AtlasRegion* leaf = atlas->findRegion("leaf");
  ASSERT_TRUE(leaf);
  EXPECT_TRUE(leaf->rotate);
  EXPECT_EQ(leaf->x, 10);
  EXPECT_EQ(leaf->origWidth, 12);
  EXPECT_EQ(leaf->offsetY, 2);
  EXPECT_EQ(atlas->findRegion("stone")->origHeight, 3);  // orig defaults to size
  EXPECT_EQ(atlas->findRegion("pebble")->page, 1);

  // A region has to lie within its page: at x 7 with width 2 it would reach 9 on a page 8 wide.
  const char* bad[] = {
      "a.png\nsize: 8,8\nr\n  xy: 0, 0\n",                  // no size
      "a.png\nsize: 8,8\nr\n  xy: 0, zero\n  size: 2, 2\n",  // not a number
      "a.png\nsize: 8,8\nr\n  xy: 7, 0\n  size: 2, 2\n",     // past the page edge
      "a.png\nsize: 8,8\nr\n  rotate: true\n  xy: 0, 0\n  size: 2, 9\n",  // rotated: 9 wide on the page
      "",
  };
  for (const char* text : bad) {
    err.clear();
    EXPECT_EQ(Atlas::parse(text, err), nullptr) << text;
    EXPECT_FALSE(err.empty());
  }
}

TEST_F(SkeletonTest, MissingRegionIsLoggedAndDrawsNothing) {
  LogCapture log;
  auto node = tiny("skeleton/missing_region.atlas");
  ASSERT_TRUE(node);
  // A missing region is not fatal, unlike a missing file: the node still loads, and one line names
  // the region.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("eyes_closed"), std::string::npos) << log.lines[0];

  node->setAnimation(0, "blink", false);
  node->update(0.05f);
  // The slot still selects the attachment; it is drawing that skips it for want of a region.
  EXPECT_EQ(shown(node, "eyes"), "eyes_closed");
  RecordingContext ctx;
  node->draw(ctx, AffineTransform::identity());
  EXPECT_EQ(ctx.calls.size(), 1u);  // the body only
}

// --- pose ----------------------------------------------------------------------------------------------

TEST_F(SkeletonTest, SetupPoseWorldTransformsChainParents) {
  // No update runs before the transforms are read, so loading alone must leave the world
  // transforms computed.
  auto node = tiny();
  ASSERT_TRUE(node);
  auto& sk = node->getSkeleton();
  // The arm turns 90 degrees counter-clockwise: its x axis points up.
  expectNear(sk.findBone("arm")->world.apply({0, 0}), {10, 20}, "arm origin");
  expectNear(sk.findBone("arm")->world.apply({1, 0}), {10, 21}, "arm x axis");
  // The hand sits 5 along the arm's x axis, which points up, so 20 becomes 25. Its own x scale of
  // 2 then puts (1, 0) at 27 rather than 26.
  expectNear(sk.findBone("hand")->world.apply({0, 0}), {10, 25}, "hand origin");
  expectNear(sk.findBone("hand")->world.apply({1, 0}), {10, 27}, "hand scaled x axis");
}

TEST_F(SkeletonTest, LoadScaleMultipliesLengths) {
  auto node = RefPtr<SkeletonAnimation>(SkeletonAnimation::createWithFile("skeleton/tiny.json", "skeleton/tiny.atlas", 2));
  ASSERT_TRUE(node);
  // Offsets double along the whole chain, from (10, 25) to (20, 50), and so does the body's width,
  // from 4 to 8.
  expectNear(node->getSkeleton().findBone("hand")->world.apply({0, 0}), {20, 50}, "hand origin at scale 2");
  EXPECT_FLOAT_EQ(node->getSkeleton().data().findAttachment(0, "body")->width, 8);
}

// Rotation keys add to the set-up angle of 90: halfway to the key of 40 gives 90 + 20 = 110. The
// key at 1.0 is stepped, so 130 holds until the key at 1.5 drops it to 100. Position and scale run
// straight through the 2 seconds, so at 0.5 a quarter of the move of (10, -4) gives (12.5, 19).
TEST_F(SkeletonTest, LinearAndSteppedKeys) {
  struct Case {
    float time;
    float rotation, x, y, scaleX, scaleY;
  } cases[] = {
      {0.0f, 90, 10, 20, 1, 1},
      {0.5f, 110, 12.5f, 19, 1.25f, 0.875f},
      {1.0f, 130, 15, 18, 1.5f, 0.75f},
      {1.25f, 130, 16.25f, 17.5f, 1.625f, 0.6875f},  // the stepped key holds 40
      {1.5f, 100, 17.5f, 17, 1.75f, 0.625f},
      {1.75f, 95, 18.75f, 16.5f, 1.875f, 0.5625f},
      {2.0f, 90, 20, 16, 2, 0.5f},
  };
  for (const auto& c : cases) {
    // A new node reaches each time in a single update, so the pose can't depend on earlier cases
    // or on the frame size.
    auto node = tiny();
    ASSERT_TRUE(node);
    node->setAnimation(0, "wave", false);
    node->update(c.time);
    const auto& b = arm(node);
    EXPECT_NEAR(b.rotation, c.rotation, 1e-4) << "t=" << c.time;
    EXPECT_NEAR(b.x, c.x, 1e-4) << "t=" << c.time;
    EXPECT_NEAR(b.y, c.y, 1e-4) << "t=" << c.time;
    EXPECT_NEAR(b.scaleX, c.scaleX, 1e-4) << "t=" << c.time;
    EXPECT_NEAR(b.scaleY, c.scaleY, 1e-4) << "t=" << c.time;
  }
}

TEST_F(SkeletonTest, AttachmentKeysSwapAndHide) {
  auto node = tiny();
  node->setAnimation(0, "blink", false);
  const std::pair<float, const char*> expected[] = {
      {0.05f, "eyes_closed"}, {0.1f, "(none)"}, {0.1f, "(none)"}, {0.2f, "eyes_open"}};
  for (const auto& [dt, name] : expected) {
    // The steps add up to 0.05, 0.15, 0.25 and 0.45. The last lies past the blink's end at 0.3, so
    // it also shows that the final key is held.
    node->update(dt);
    EXPECT_EQ(shown(node, "eyes"), name) << "at " << node->getCurrent(0)->getTrackTime();
  }
  // A hidden slot draws nothing.
  node->setAnimation(0, "blink", false);
  // Setting the animation again restarts it, so 0.2 falls in the stretch where the eyes are hidden
  // and only the body is left to draw.
  node->update(0.2f);
  RecordingContext ctx;
  node->draw(ctx, AffineTransform::identity());
  EXPECT_EQ(ctx.calls.size(), 1u);
}

TEST_F(SkeletonTest, BeforeTheFirstKeyTheSetupValueStands) {
  auto node = tiny();
  node->setAnimation(0, "lift", false);
  node->update(0.25f);
  // The first key comes later than 0.25, and its value must not reach back to the start.
  EXPECT_FLOAT_EQ(node->getSkeleton().findBone("hand")->y, 0);
  node->update(0.5f);
  EXPECT_FLOAT_EQ(node->getSkeleton().findBone("hand")->y, 6);
}

TEST_F(SkeletonTest, LoopingWrapsAndOnceHoldsTheEnd) {
  auto looping = tiny(), once = tiny();
  looping->setAnimation(0, "wave", true);
  once->setAnimation(0, "wave", false);
  // Thirteen steps make 3.25. The looping wave wraps to 3.25 - 2 = 1.25, inside the held key, and
  // shows 130; the other stays at its end, back at 90.
  step(looping, 3.25f, 0.25f);
  step(once, 3.25f, 0.25f);
  EXPECT_NEAR(looping->getCurrent(0)->getAnimationTime(), 1.25f, 1e-4);
  EXPECT_NEAR(arm(looping).rotation, 130, 1e-4);
  EXPECT_NEAR(arm(once).rotation, 90, 1e-4);
  EXPECT_TRUE(once->getCurrent(0)->isComplete());
  EXPECT_EQ(once->getCurrent(0)->getAnimation()->name, "wave");  // stays current
}

TEST_F(SkeletonTest, TimeScaleSlowsTheClock) {
  auto node = tiny();
  node->setTimeScale(0.2f);
  EXPECT_FLOAT_EQ(node->getTimeScale(), 0.2f);
  node->setAnimation(0, "wave", true);
  step(node, 1.0f);
  // Sixty frames make one second, which the scale turns into 0.2 of track time. The arm is then a
  // fifth of the way to 40: 90 + 8 = 98.
  EXPECT_NEAR(node->getCurrent(0)->getTrackTime(), 0.2f, 1e-4);
  EXPECT_NEAR(arm(node).rotation, 98, 1e-3);

  LogCapture log;
  // A negative scale is refused with one line, and the earlier scale stays in force.
  node->setTimeScale(-1);
  EXPECT_FLOAT_EQ(node->getTimeScale(), 0.2f);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SkeletonTest, SetAnimationWithAnUnknownNameKeepsTheTrack) {
  auto node = tiny();
  TrackEntry* wave = node->setAnimation(0, "wave", true);
  LogCapture log;
  EXPECT_EQ(node->setAnimation(0, "dance", true), nullptr);
  EXPECT_EQ(node->addAnimation(0, "dance", true), nullptr);
  EXPECT_EQ(log.count("\"dance\""), 2u);
  // Comparing the pointer shows that the same entry is still playing, not that a new wave replaced
  // it.
  EXPECT_EQ(node->getCurrent(0), wave);
  EXPECT_TRUE(node->getState().getQueue(0).empty());
  EXPECT_EQ(node->setAnimation(-1, "wave", true), nullptr);
  EXPECT_EQ(node->getCurrent(7), nullptr);
}

// --- queue ---------------------------------------------------------------------------------------------

TEST_F(SkeletonTest, QueuedAfterLoopingStartsAtCycleEndInOrder) {
  auto node = tiny();
  node->setAnimation(0, "wave", true);
  step(node, 2.5f, 0.25f);  // into the second cycle
  // Queued at 2.5, in the second cycle, so it waits for that cycle to end at 4.0.
  TrackEntry* blink = node->addAnimation(0, "blink", false);
  TrackEntry* lift = node->addAnimation(0, "lift", true, 0.5f);
  ASSERT_TRUE(blink && lift);

  step(node, 1.25f, 0.25f);  // track time 3.75: still the wave
  EXPECT_EQ(node->getCurrent(0)->getAnimation()->name, "wave");
  node->update(0.3f);  // crosses 4.0 by 0.05
  ASSERT_EQ(node->getCurrent(0), blink);
  // The time past the switch carries over: 3.75 + 0.3 = 4.05 starts the blink at 0.05, not at 0.
  EXPECT_NEAR(blink->getTrackTime(), 0.05f, 1e-4);
  EXPECT_EQ(shown(node, "eyes"), "eyes_closed");

  node->update(0.7f);  // blink ends at 0.3, the lift waits its 0.5 delay: 0.75 < 0.8
  EXPECT_EQ(node->getCurrent(0), blink);
  // Brings the blink to 0.85, past its end at 0.3 plus the delay of 0.5, so the lift starts with
  // the remaining 0.05.
  node->update(0.1f);
  ASSERT_EQ(node->getCurrent(0)->getAnimation()->name, "lift");
  EXPECT_NEAR(node->getCurrent(0)->getTrackTime(), 0.05f, 1e-4);
}

TEST_F(SkeletonTest, AddOnAnEmptyTrackWaitsItsDelay) {
  auto node = tiny();
  TrackEntry* e = node->addAnimation(0, "wave", false, 0.5f);
  // With nothing ahead of it the entry becomes current at once, but its clock stands still until
  // the delay has passed. Of the 1.0 played below, 0.5 goes to the delay.
  ASSERT_EQ(node->getCurrent(0), e);
  node->update(0.4f);
  EXPECT_FLOAT_EQ(e->getTrackTime(), 0);
  node->update(0.6f);
  EXPECT_NEAR(e->getTrackTime(), 0.5f, 1e-5);
  EXPECT_NEAR(arm(node).rotation, 110, 1e-3);
}

TEST_F(SkeletonTest, BlinkSequenceReturnsToSetupThenIdles) {
  // Idle loops; an empty entry, a blink once and the idle again are queued with no delay.
  auto node = tiny();
  node->setAnimation(0, "wave", true);
  node->update(1.25f);
  EXPECT_NEAR(arm(node).rotation, 130, 1e-4);
  // The empty entry is what brings the arm back. The blink doesn't move the arm, so without this
  // entry the wave's last pose would stay.
  node->addEmptyAnimation(0, 0, 0);
  node->addAnimation(0, "blink", false, 0);
  node->addAnimation(0, "wave", true, 0);

  // One update passes through two switches: the cycle ends at 2.0, the empty entry takes no time,
  // and the blink receives the 0.05 left over.
  node->update(0.8f);  // 2.05: past the cycle end, through the empty entry into the blink
  ASSERT_EQ(node->getCurrent(0)->getAnimation()->name, "blink");
  EXPECT_NEAR(arm(node).rotation, 90, 1e-4);  // the set-up pose, which the blink does not move
  EXPECT_NEAR(arm(node).x, 10, 1e-4);
  EXPECT_EQ(shown(node, "eyes"), "eyes_closed");

  // The blink reaches 0.55, which is 0.25 past its end; the wave is then an eighth through its
  // cycle, at 90 + 10 = 100.
  node->update(0.5f);  // blink ends at 0.3; the wave has played 0.25
  ASSERT_EQ(node->getCurrent(0)->getAnimation()->name, "wave");
  EXPECT_NEAR(arm(node).rotation, 100, 1e-3);
  EXPECT_EQ(shown(node, "eyes"), "eyes_open");
}

TEST_F(SkeletonTest, EmptyEntryMixesToSetupOverItsDuration) {
  auto node = tiny();
  node->setAnimation(0, "blink", false);
  node->update(0.05f);
  node->setAnimation(0, "wave", false);
  node->update(1.0f);
  EXPECT_NEAR(arm(node).rotation, 130, 1e-4);
  // The wave has no keys for the eyes, so they keep what the blink last showed.
  EXPECT_EQ(shown(node, "eyes"), "eyes_closed");

  // Clearing first lets the empty entry start at once instead of queueing behind the wave.
  node->clearTrack(0);
  TrackEntry* empty = node->addEmptyAnimation(0, 0.5f, 0);
  ASSERT_EQ(node->getCurrent(0), empty);
  EXPECT_TRUE(empty->isEmptyEntry());
  node->update(0.0001f);  // takes the pose it mixes from
  // Together with the tiny step before it this makes 0.25, half of the mix: the arm is midway
  // between 130 and 90, its x scale midway between 1.5 and 1.
  node->update(0.2499f);
  EXPECT_NEAR(arm(node).rotation, 110, 1e-3);
  EXPECT_NEAR(arm(node).scaleX, 1.25f, 1e-4);
  EXPECT_EQ(shown(node, "eyes"), "eyes_closed");  // attachments switch at the end
  node->update(0.25f);
  EXPECT_NEAR(arm(node).rotation, 90, 1e-4);
  EXPECT_EQ(shown(node, "eyes"), "eyes_open");

  // Done: the pose is left alone afterwards.
  arm(node).rotation = 45;
  // A finished empty entry must stop writing the pose, or the 45 set by hand would be pulled back
  // to 90.
  node->update(0.5f);
  EXPECT_FLOAT_EQ(arm(node).rotation, 45);
}

TEST_F(SkeletonTest, ClearTrackLeavesThePose) {
  auto node = tiny();
  node->setAnimation(0, "wave", true);
  node->addAnimation(0, "blink", false);
  node->update(0.5f);
  node->clearTrack();
  EXPECT_EQ(node->getCurrent(0), nullptr);
  EXPECT_TRUE(node->getState().getQueue(0).empty());
  // With no entry left, time has nothing to move, yet the world transforms must still match the
  // pose that was kept.
  node->update(3.0f);
  EXPECT_NEAR(arm(node).rotation, 110, 1e-4);
  expectNear(arm(node).world.apply({0, 0}), {12.5f, 19}, "arm origin after clear");

  // The world transform is read straight after this with no update between, so the reset must
  // refresh it as well.
  node->setToSetupPose();
  EXPECT_FLOAT_EQ(arm(node).rotation, 90);
  expectNear(arm(node).world.apply({0, 0}), {10, 20}, "arm origin after set-up");
}

TEST_F(SkeletonTest, SlotsToSetupPoseKeepsBones) {
  auto node = tiny();
  node->setAnimation(0, "wave", false);
  node->update(0.5f);
  // Written directly, past any animation, so that the slot reset has something to restore while
  // the arm keeps its wave pose.
  node->getSkeleton().findSlot("eyes")->attachment = nullptr;
  node->setSlotsToSetupPose();
  EXPECT_EQ(shown(node, "eyes"), "eyes_open");
  EXPECT_NEAR(arm(node).rotation, 110, 1e-4);
  node->setBonesToSetupPose();
  EXPECT_FLOAT_EQ(arm(node).rotation, 90);
}

// --- drawing -------------------------------------------------------------------------------------------

TEST_F(SkeletonTest, DrawsSlotsInOrderThroughBoneTransforms) {
  auto node = tiny();
  node->setPosition(100, 50);
  node->setOpacity(128);
  RecordingContext ctx;
  // Goes through visit, not draw, so that the node's own position and opacity reach the recorded
  // calls.
  node->visit(ctx, AffineTransform::identity());
  ASSERT_EQ(ctx.calls.size(), 2u);  // body, eyes; the glove slot shows nothing

  const DrawCall& body = ctx.calls[0];
  EXPECT_EQ(body.source, Rect(0, 0, 4, 2));
  EXPECT_EQ(body.quad, Size(4, 2));
  // The 4 by 2 body is centred on the root, so its corner lies 2 left of and 1 below the node's
  // (100, 50).
  expectNear(body.transform.apply({0, 0}), {98, 49}, "body bottom left");
  expectNear(body.transform.apply({4, 2}), {102, 51}, "body top right");
  EXPECT_EQ(body.modulate, (Color4B{255, 255, 255, 128}));

  // The eyes hang from the arm (turned 90 counter-clockwise) at (1, 0) in its space.
  const DrawCall& eyes = ctx.calls[1];
  EXPECT_EQ(eyes.source, Rect(4, 0, 2, 2));
  // The arm's origin is at (110, 70) and the eyes' centre 1 above it, at (110, 71). The corner
  // (-1, -1) from that centre becomes (1, -1) after the quarter turn, which gives (111, 70).
  expectNear(eyes.transform.apply({0, 0}), {111, 70}, "eyes quad origin");
  expectNear(eyes.transform.apply({2, 2}), {109, 72}, "eyes quad far corner");
}

TEST(SkeletonGeometry, RotatedAndStrippedRegionsFillTheAttachment) {
  Skeleton::Bone bone;
  RegionAttachment att;
  att.width = 12, att.height = 10;
  AtlasRegion r;
  r.packedWidth = 8, r.packedHeight = 6, r.origWidth = 12, r.origHeight = 10, r.offsetX = 1, r.offsetY = 2;
  att.region = &r;
  Size quad;
  AffineTransform t = Skeleton::regionQuadTransform(bone, att, quad);
  EXPECT_EQ(quad, Size(8, 6));
  // The attachment is centred on the bone, so its 12 by 10 box starts at (-6, -5). The stripped
  // margins of 1 and 2 move the packed part to (-5, -3).
  EXPECT_EQ(t.applyToRect(Rect(0, 0, 8, 6)), Rect(-5, -3, 8, 6));

  // The attachment points at this region, so changing it here is enough to change the next call.
  r.rotate = true;
  t = Skeleton::regionQuadTransform(bone, att, quad);
  EXPECT_EQ(quad, Size(6, 8));  // the stored picture stands on its side
  const Rect placed = t.applyToRect(Rect(0, 0, 6, 8));
  EXPECT_NEAR(placed.origin.x, -5, 1e-4);
  EXPECT_NEAR(placed.origin.y, -3, 1e-4);
  EXPECT_NEAR(placed.size.width, 8, 1e-4);
  EXPECT_NEAR(placed.size.height, 6, 1e-4);
  // The stored picture's top left (turned clockwise, it was the top right) lands on the top left.
  expectNear(t.apply({6, 8}), {-5, 3}, "stored top right");
}

TEST_F(SkeletonTest, RunsItselfOnceInTheRunningScene) {
  Director* director = Director::getInstance();
  Scene* scene = Scene::create();
  ASSERT_TRUE(scene);
  SkeletonAnimation* node = SkeletonAnimation::createWithFile("skeleton/tiny.json", "skeleton/tiny.atlas");
  ASSERT_TRUE(node);
  // The scene takes the node from here, so no RefPtr holds it as in the other tests.
  scene->addChild(node);
  node->setTimeScale(0.5f);
  node->setAnimation(0, "wave", true);
  director->runWithScene(scene);
  for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60);
  // Sixty frames at half speed give 0.5. Running twice a frame would give 1.0, while the tolerance
  // allows for about two frames, each worth 1/120.
  EXPECT_NEAR(node->getCurrent(0)->getTrackTime(), 0.5f, 0.02f);
  director->reset();
}

TEST_F(SkeletonTest, RendersItsRegionsIntoTheFrame) {
  auto node = tiny();
  node->setPosition(10, 10);
  node->setScale(2);
  Renderer renderer(40, 64, 1);
  renderer.render(node);
  // Test points count y from the bottom and pixelAt counts rows from the top, so y is flipped
  // within the 64 rows.
  auto at = [&](int x, int yGl) { return renderer.pixelAt(x, 63 - yGl); };
  // The body (red on the page) covers x 6..14, y 8..12 (GL); the green eyes region beside it on the
  // page must not bleed in.
  EXPECT_EQ(at(10, 10), 0xffff0000u);
  EXPECT_EQ(at(7, 9), 0xffff0000u);
  EXPECT_EQ(at(20, 10), 0xff000000u);
  // The eyes hang from the arm, turned up: x 28..32, y 50..54.
  EXPECT_EQ(at(30, 52), 0xff00ff00u);
  // Just below the eyes, whose lower edge is at 50, the background must show.
  EXPECT_EQ(at(30, 47), 0xff000000u);
}

TEST_F(SkeletonTest, GeneratedSkeletonsLoadWithTheirAnimations) {
  // Replaces the fixture's path for this test; TearDown still restores the paths saved before it.
  FileUtils::instance().setSearchPaths({testing_support::assetDir()});
  const std::pair<const char*, std::vector<const char*>> files[] = {
      {"boy_char_set", {"Ideal", "Ideal_EB"}},
      {"FirstJCB", {"animation"}},
      {"SecondJCB", {"animation"}},
      {"ThirdJCB", {"animation"}},
  };
  for (const auto& [stem, animations] : files) {
    LogCapture log;
    auto node = RefPtr<SkeletonAnimation>(
        SkeletonAnimation::createWithFile(std::string(stem) + ".json", std::string(stem) + ".atlas"));
    ASSERT_TRUE(node) << stem;
    EXPECT_TRUE(log.lines.empty()) << stem << ": " << log.lines.front();
    // Each call replaces the one before on track 0, so the update below plays the last name in the
    // list.
    for (const char* name : animations) EXPECT_TRUE(node->setAnimation(0, name, true)) << stem << " " << name;
    node->update(0.5f);
    RecordingContext ctx;
    node->draw(ctx, AffineTransform::identity());
    EXPECT_FALSE(ctx.calls.empty()) << stem;
  }
}

}  // namespace
