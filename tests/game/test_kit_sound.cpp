// The timed sound action in voice slots, and the jelly squash.
#include <gtest/gtest.h>

#include "CCEffects.h"
#include "CCSoundAction.h"
#include "DesignSpace.h"
#include "KitFixture.h"
#include "engine/action/Actions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using Reason = SimulatedAudioEngine::EndReason;

namespace {

// The extra 1e-6 absorbs floating-point error when a time lands exactly one frame off.
constexpr double kTol = 1.0 / 60 + 1e-6;  // one frame either way

constexpr const char* kLongVoice = "truck go.mp3";       // longer than a 4 s slot
constexpr const char* kShortVoice = "Brindlewerks.mp3";  // shorter than a 4 s slot

// The sprite has no picture and serves purely as a target that actions can run on inside a running
// scene.
struct SoundActionTest : KitFixture {
  Sprite* node = nullptr;
  void SetUp() override {
    KitFixture::SetUp();
    Scene* s = runEmptyScene();
    node = Sprite::create();
    s->addChild(node);
  }
};

// Runs wait, sound and callback as one sequence. The long file must be stopped by id when its 4 s
// slot ends, while the short one ends by itself and the slot still lasts its full 4 s.
TEST_F(SoundActionTest, VoiceSlotCutsLongLinesAndKeepsItsLength) {
  struct Case {
    const char* file;
    bool cut;
  };
  for (const Case& c : {Case{kLongVoice, true}, Case{kShortVoice, false}}) {
    SCOPED_TRACE(c.file);
    const auto length = audio().lengthOf(c.file);
    ASSERT_TRUE(length.has_value());
    // Checks the assumption behind the case first: if an asset's length no longer fits its role,
    // the test stops here instead of failing confusingly in the timing checks.
    ASSERT_EQ(*length > 4.0, c.cut) << "asset length " << *length;

    const double t0 = audio().now();
    // If the callback does not run, the -1 stays and the 4.4 s check below fails.
    double calledAt = -1;
    // The lambda holds a reference to the local calledAt. The sequence takes 0.4 + 4.0 = 4.4 s and
    // the test steps 8 s, so it finishes before calledAt goes out of scope.
    node->runAction(Sequence::create({DelayTime::create(0.4f), CCSoundAction::create(c.file, 4.0f),
                                      CallFunc::create([&] { calledAt = audio().now(); })}));
    stepSeconds(8);
    const auto* play = lastPlay(c.file);
    ASSERT_NE(play, nullptr);
    EXPECT_NEAR(play->startedAt - t0, 0.4, kTol);
    ASSERT_TRUE(play->endedAt.has_value());
    const double heard = *play->endedAt - play->startedAt;
    if (c.cut) {
      EXPECT_EQ(play->reason, Reason::StoppedById);
      EXPECT_NEAR(heard, 4.0, kTol);
    } else {
      EXPECT_EQ(play->reason, Reason::Natural);
      // A natural end does not wait for an action's frame, so the tolerance is far tighter than
      // the kTol used for the cut.
      EXPECT_NEAR(heard, *length, 1e-6);
    }
    // The next step comes when the slot is over, whatever the file's length.
    EXPECT_NEAR(calledAt - t0, 4.4, kTol);
  }
}

TEST_F(SoundActionTest, TwoLinesInOneSequenceEachCutAtItsSlot) {
  // Held here: the sequence lets go of its members when it is done.
  RefPtr<CCSoundAction> first = CCSoundAction::create(kLongVoice, 2.0f);
  RefPtr<CCSoundAction> second = CCSoundAction::create(kLongVoice, 3.0f);
  node->runAction(Sequence::create({first, second}));
  // The slots add up to 2 + 3 = 5 s, so both lines are over by now.
  stepSeconds(6);
  const auto& h = audio().history();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].id, first->getID());
  EXPECT_EQ(h[1].id, second->getID());
  EXPECT_NE(first->getID(), second->getID());
  ASSERT_TRUE(h[0].endedAt && h[1].endedAt);
  // The first line ends at the very moment the second one starts.
  EXPECT_DOUBLE_EQ(*h[0].endedAt, h[1].startedAt);
  EXPECT_EQ(h[0].reason, Reason::StoppedById);
  EXPECT_NEAR(*h[1].endedAt - h[1].startedAt, 3.0, kTol);
  EXPECT_EQ(h[1].reason, Reason::StoppedById);
}

// An action stops its sound when its slot runs out, not when it is removed. Removed after 1 s of a
// 4 s slot, the first sound must reach its natural end, and the second action keeps id 0 because
// its start hook was not reached.
TEST_F(SoundActionTest, EarlyRemovalLetsTheSoundPlayOnAndUnstartedLinesNeverPlay) {
  // stopAllActions on the node and a scene change both remove without stopping.
  for (bool replaceScene : {false, true}) {
    SCOPED_TRACE(replaceScene ? "scene replaced" : "stopAllActions");
    // The clock and player carry on between passes, so the history is emptied to let the size
    // check below expect exactly one play.
    audio().clearHistory();
    RefPtr<CCSoundAction> spoken = CCSoundAction::create(kLongVoice, 4.0f);
    RefPtr<CCSoundAction> never = CCSoundAction::create(kShortVoice, 1.0f);
    node->runAction(Sequence::create({spoken, never}));
    stepSeconds(1);
    if (replaceScene) {
      Scene* next = Scene::create();
      Director::getInstance()->replaceScene(next);
      step(1);
      // The old sprite belonged to the replaced scene, so the member is pointed at a new one
      // instead of being left dangling.
      node = Sprite::create();
      next->addChild(node);
    } else {
      node->stopAllActions();
    }
    // With the first second this makes 8 s, which must cover the whole file for the Natural end to
    // be recorded.
    stepSeconds(7);
    ASSERT_EQ(audio().history().size(), 1u);
    const auto& r = audio().history()[0];
    EXPECT_EQ(r.id, spoken->getID());
    EXPECT_EQ(r.reason, Reason::Natural);
    EXPECT_EQ(never->getID(), 0u);
  }
}

TEST_F(SoundActionTest, LoneActionPlaysAtRunAndCloneAndReverseAreFresh) {
  RefPtr<CCSoundAction> a = CCSoundAction::create(kShortVoice, 1.5f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getID(), 0u);
  EXPECT_EQ(a->getFileName(), kShortVoice);
  node->runAction(a);
  // The start hook runs during runAction.
  ASSERT_NE(a->getID(), 0u);
  EXPECT_TRUE(audio().isEffectPlaying(a->getID()));
  // Goes 0.1 s past the 1.5 s slot, enough frames for the stop to have happened.
  stepSeconds(1.6);
  EXPECT_FALSE(audio().isEffectPlaying(a->getID()));
  EXPECT_EQ(audio().findPlay(a->getID())->reason, Reason::StoppedById);

  // Both copies are taken after the original has played, so an id of 0 shows that play state is
  // not copied along with file name and duration. A reversed sound action is the same sound
  // forwards.
  for (CCSoundAction* copy : {a->clone(), static_cast<CCSoundAction*>(a->reverse())}) {
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->getFileName(), kShortVoice);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.5f);
    EXPECT_EQ(copy->getID(), 0u);
  }
}

TEST_F(SoundActionTest, ZeroSlotAndUnplayableFileDoNotBreakTheSequence) {
  bool done = false;
  node->runAction(Sequence::create({CCSoundAction::create("no such voice.mp3", 0.5f),
                                    CCSoundAction::create(kShortVoice, 0.0f), CallFunc::create([&] { done = true; })}));
  // The unplayable file still holds its 0.5 s slot and the zero slot adds nothing, so 0.6 s is
  // enough to reach the callback. Both attempts appear in the history.
  stepSeconds(0.6);
  EXPECT_TRUE(done);
  ASSERT_EQ(audio().history().size(), 2u);
  EXPECT_NE(audio().history()[0].id, 0u);  // the player still hands out an id
}

struct JellyCase {
  float w, h;
};

// The fixture asks for the window size through this override, so the parameter decides the axis
// factors that each run sees.
struct JellyTest : KitFixture, ::testing::WithParamInterface<JellyCase> {
  engine::Size windowSize() const override { return {GetParam().w, GetParam().h}; }
};

// The squash has three phases of 0.2 s here: wide and flat (1.2, 0.9), narrow (0.85, 1.0), then
// the uniform scale. The item starts at once and is done at 0.6 s; the sprite waits 0.5 s first
// and is done at 1.1 s.
TEST_P(JellyTest, SquashPhasesEndAtTheUniformScale) {
  Scene* s = runEmptyScene();
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY(), u = DesignSpace::uniformScale();
  auto* sprite = Sprite::create("Indication.png");
  auto* item = MenuItemImage::create("Setting_menu.png", "Setting_menu.png");
  s->addChild(sprite);
  s->addChild(Menu::create(item));
  // Starting from 3.0 shows that the phase targets are absolute: a squash relative to the current
  // scale would end at a multiple of 3.
  for (Node* n : {static_cast<Node*>(sprite), static_cast<Node*>(item)}) n->setScale(3.0f);

  const double t = audio().now();
  CCEffects::BouncingJelly_Circle(sprite, 0.2f, 0.5f);
  CCEffects::BouncingJelly_Circle1(item, 0.2f, 0.0f);
  CCEffects::BouncingJelly(nullptr, 0.2f, 0.0f);  // ignored

  stepToClock(t + 0.2);
  EXPECT_NEAR(item->getScaleX(), 1.2f * fx, 1e-3);
  EXPECT_NEAR(item->getScaleY(), 0.9f * fy, 1e-3);
  stepToClock(t + 0.4);
  EXPECT_NEAR(item->getScaleX(), 0.85f * fx, 1e-3);
  EXPECT_NEAR(item->getScaleY(), 1.0f * fy, 1e-3);
  stepToClock(t + 0.5 - kF);
  EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.0f) << "nothing before its 0.5 s wait is over";
  stepToClock(t + 0.6);
  EXPECT_NEAR(item->getScaleX(), u, 1e-3);
  EXPECT_NEAR(item->getScaleY(), u, 1e-3);
  EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
  // The wait of 0.5 s plus one 0.2 s phase: the sprite now stands where the item stood at 0.2 s.
  stepToClock(t + 0.7);
  EXPECT_NEAR(sprite->getScaleX(), 1.2f * fx, 1e-3);
  EXPECT_NEAR(sprite->getScaleY(), 0.9f * fy, 1e-3);
  stepToClock(t + 1.1);
  EXPECT_NEAR(sprite->getScaleX(), u, 1e-3);
  EXPECT_NEAR(sprite->getScaleY(), u, 1e-3);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

// Two windows are 4:3 and the middle one is 16:10, whose differing axis factors would expose a
// phase that mixes up X and Y.
INSTANTIATE_TEST_SUITE_P(Windows, JellyTest,
                         ::testing::Values(JellyCase{1024, 768}, JellyCase{1280, 800}, JellyCase{2048, 1536}));

}  // namespace
