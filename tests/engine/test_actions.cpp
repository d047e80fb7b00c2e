// Action kinds: start values, repeats, sequence and spawn member order (start/stop hooks as a timed
// sound relies on them), zero lengths, relative moves, turning direction, easings, frame animations,
// follow, instants and call-backs that change their own node's actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineFixture.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// The frame being stepped (1 = the first mainLoop after set-up).
uint64_t currentFrame() { return Director::getInstance()->getTotalFrames() + 1; }

// One recorded moment. The order in the list gives the sequence of events, and the frame stamp
// tells whether two neighbours fell into the same frame or into different ones. Labels join the
// probe's name and its hook, so two probes in one test need different names to be told apart.
struct Event {
  std::string what;  // "a:start", "a:stop", "cb"
  uint64_t frame;
  bool operator==(const Event&) const = default;
};

// A timed action that only records its start and stop hooks, as the game's sound action uses them.
class Probe : public ActionInterval {
 public:
  // The list is neither copied nor owned, so it must outlive the action and its clones. The action
  // is autoreleased, so whoever wants it beyond the current frame has to hold a reference: running
  // it, adding it to a composite or storing it in a RefPtr.
  static Probe* create(float duration, std::string name, std::vector<Event>* out) {
    auto* a = new Probe();
    a->initWithDuration(duration);
    a->name_ = std::move(name);
    a->out_ = out;
    a->autorelease();
    return a;
  }
  // A clone writes to the same list under the same name, so a test cannot tell its events from
  // those of the original.
  Probe* clone() const override { return create(duration_, name_, out_); }
  Probe* reverse() const override { return clone(); }
  // An event recorded between frames gets the number of the frame that comes next. A lone probe
  // started right after set-up is therefore stamped 2, although no second frame has run yet.
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    out_->push_back({name_ + ":start", currentFrame()});
  }
  void stop() override {
    ActionInterval::stop();
    out_->push_back({name_ + ":stop", currentFrame()});
  }

 private:
  std::string name_;
  std::vector<Event>* out_ = nullptr;
};

// Drops the frame stamps, so that a test can compare the bare order of events without depending on
// timing.
std::vector<std::string> names(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) out.push_back(e.what);
  return out;
}

// Finds the first match only, so for a probe that runs in several cycles it gives the first
// cycle's frame. Since stamps begin at 1, the result 0 can only mean that the event has not
// happened.
uint64_t frameOf(const std::vector<Event>& events, const std::string& what) {
  for (const Event& e : events)
    if (e.what == what) return e.frame;
  return 0;
}

// Counts its destructions, to see that a followed node is let go.
class Tracked : public Node {
 public:
  // The counter is set after init() and must outlive the node, because the destructor writes
  // through the pointer without a null check.
  static Tracked* create(int* deaths) {
    auto* n = new Tracked();
    n->init();
    n->deaths_ = deaths;
    n->autorelease();
    return n;
  }
  ~Tracked() override { ++*deaths_; }

 private:
  int* deaths_ = nullptr;
};

// Base for the action tests: a running scene with one empty sprite in it and a shared event list.
// The tests move time forward with step() or stepSeconds(), at 60 frames to the second, so 0.5 s
// is 30 frames.
class ActionsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
    // This frame is number 1, so the first frame that a test steps itself is number 2. Expected
    // frame numbers that are written out depend on this one step.
    step();
    sprite_ = Sprite::create();
    scene_->addChild(sprite_);
  }

  // The frame is read when the call-back fires, not when it is created, so the stamp shows when
  // the composite reached this member.
  CallFunc* record(const std::string& what) {
    return CallFunc::create([this, what] { events_.push_back({what, currentFrame()}); });
  }

  // Plain pointers that hold no reference: the director keeps the scene and the scene keeps the
  // sprite. A test that replaces the scene must not use either of them afterwards.
  Scene* scene_ = nullptr;
  Sprite* sprite_ = nullptr;
  std::vector<Event> events_;
};

constexpr float kEps = 1e-3f;

// --- start values, repeats -------------------------------------------------------------------

struct StartCase {
  // One row per property. The make function returns a FiniteTimeAction because the action goes
  // into a sequence behind a delay.
  const char* name;
  std::function<FiniteTimeAction*()> make;           // a 1 s action
  std::function<void(Node*)> disturb;                // changes the property during the delay
  std::function<float(Node*)> read;
  float expectedHalfway;                             // from the disturbed value toward the target
};

TEST_F(ActionsTest, StartValuesAreTakenWhenAMemberStarts) {
  const std::vector<StartCase> cases = {
      {"move to", [] { return MoveTo::create(1, Vec2(100, 0)); }, [](Node* n) { n->setPosition(40, 0); },
       [](Node* n) { return n->getPositionX(); }, 70},
      {"rotate to", [] { return RotateTo::create(1, 90); }, [](Node* n) { n->setRotation(30); },
       [](Node* n) { return n->getRotation(); }, 60},
      {"rotate by", [] { return RotateBy::create(1, 90); }, [](Node* n) { n->setRotation(30); },
       [](Node* n) { return n->getRotation(); }, 75},
      {"scale to", [] { return ScaleTo::create(1, 3); }, [](Node* n) { n->setScale(2); },
       [](Node* n) { return n->getScaleX(); }, 2.5f},
      {"scale by", [] { return ScaleBy::create(1, 3); }, [](Node* n) { n->setScale(2); },
       [](Node* n) { return n->getScaleX(); }, 4},
      {"fade to", [] { return FadeTo::create(1, 200); }, [](Node* n) { n->setOpacity(100); },
       [](Node* n) { return float(n->getOpacity()); }, 150},
      {"fade out", [] { return FadeOut::create(1); }, [](Node* n) { n->setOpacity(100); },
       [](Node* n) { return float(n->getOpacity()); }, 50},
  };
  // The delay lasts 0.5 s and the property changes at 0.25 s. After 1 s in total, the 1 s action
  // is half done. For "move to" that is halfway from 40 to 100, so 70; had the start been taken
  // when the sequence was launched, at x = 0, it would be 50. For "scale by" the way leads from 2
  // to 6, so 4.
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sprite for each row, so that values left by one row cannot become the start values of
    // the next.
    Sprite* s = Sprite::create();
    scene_->addChild(s);
    s->runAction(Sequence::create({DelayTime::create(0.5f), c.make()}));
    stepSeconds(0.25);
    c.disturb(s);
    stepSeconds(0.25 + 0.5);
    EXPECT_NEAR(c.read(s), c.expectedHalfway, 1.01f);
  }
}

TEST_F(ActionsTest, EachRepeatCycleRestartsItsInnerAction) {
  // Rotate-by starts from the angle of each cycle's start, so three quarter turns add up.
  sprite_->runAction(Repeat::create(RotateBy::create(0.5f, 90), 3));
  // Three cycles of 0.5 s need 1.5 s; the extra 0.1 s makes sure that the last one has ended
  // before the count is checked.
  stepSeconds(1.6);
  EXPECT_NEAR(sprite_->getRotation(), 270, kEps);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);

  // Start and stop hooks once per cycle, the stop of one cycle before the start of the next.
  sprite_->runAction(Repeat::create(Probe::create(0.5f, "a", &events_), 3));
  stepSeconds(2);
  EXPECT_EQ(names(events_), (std::vector<std::string>{"a:start", "a:stop", "a:start", "a:stop", "a:start",
                                                      "a:stop"}));
  // Entry 1 is the first cycle's stop and entry 2 the second cycle's start. Equal frames mean that
  // no idle frame lies between two cycles.
  EXPECT_EQ(events_[1].frame, events_[2].frame);

  events_.clear();
  sprite_->runAction(RepeatForever::create(Sequence::create({Probe::create(0.25f, "b", &events_), record("cb")})));
  // At 1.1 s four cycles of 0.25 s are complete, the last at 1.0 s, and the fifth is under way.
  // That gives four call-backs but five starts.
  stepSeconds(1.1);
  const std::vector<std::string> seen = names(events_);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "cb"), 4);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "b:start"), 5);  // the fifth cycle runs
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatCountsAndZeroLengthCycles) {
  int calls = 0;
  // A counted repeat works through all its zero-length cycles within one frame, unlike the endless
  // one below, which would never leave the frame if it did the same.
  sprite_->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 1000));
  step();
  EXPECT_EQ(calls, 1000);

  // An endless repeat of nothing runs one cycle per frame instead of spinning.
  calls = 0;
  sprite_->runAction(RepeatForever::create(Sequence::create({CallFunc::create([&] { ++calls; })})));
  step(3);
  EXPECT_EQ(calls, 3);

  // With a count of zero the inner delay must not run at all: a single frame is enough for the
  // repeat to finish, although its delay lasts 1 s.
  Action* none = Repeat::create(DelayTime::create(1), 0);
  // The endless repeat from above is still running and would keep the final count at 1.
  sprite_->stopAllActions();
  sprite_->runAction(none);
  step();
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

// --- sequence and spawn: member hooks ----------------------------------------------------------

TEST_F(ActionsTest, LoneActionStartsDuringRunAndStopsOnceAtItsEnd) {
  sprite_->runAction(Probe::create(0.5f, "a", &events_));
  ASSERT_EQ(names(events_), std::vector<std::string>{"a:start"});  // before any frame
  stepSeconds(0.5);
  EXPECT_EQ(names(events_), (std::vector<std::string>{"a:start", "a:stop"}));
  EXPECT_EQ(frameOf(events_, "a:stop"), 30u + 1);  // set-up used frame 1
  // Further frames show that the finished action is really gone and does not get a second stop.
  stepSeconds(1);
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(ActionsTest, SequenceStartsMembersWhenReachedAndStopsEachBeforeTheNext) {
  sprite_->runAction(Sequence::create({Probe::create(0.5f, "a", &events_), Probe::create(0.5f, "b", &events_)}));
  // A sequence differs here from a lone action and from a spawn, whose probes record their start
  // during runAction itself.
  EXPECT_TRUE(events_.empty());  // the first member is reached on the first frame
  stepSeconds(1.5);
  EXPECT_EQ(names(events_), (std::vector<std::string>{"a:start", "a:stop", "b:start", "b:stop"}));
  EXPECT_EQ(frameOf(events_, "a:stop"), frameOf(events_, "b:start"));
  // Both halves together take 60 frames. The start falls into the first of them and the last stop
  // into the sixtieth, hence a difference of 59.
  EXPECT_EQ(frameOf(events_, "b:stop") - frameOf(events_, "a:start"), 59u);
}

TEST_F(ActionsTest, OneLongFrameStillStartsCompletesAndStopsSkippedMembersInOrder) {
  sprite_->runAction(Sequence::create({Probe::create(0.1f, "a", &events_), MoveBy::create(0.1f, Vec2(10, 0)),
                                       record("cb"), Probe::create(0.1f, "b", &events_),
                                       MoveBy::create(0.1f, Vec2(0, 10)), Probe::create(1, "c", &events_)}));
  // A single frame of 5 s covers the whole 1.4 s sequence. Skipped members must still go through
  // start, their final state and stop in order, or a move would be lost and a sound would never be
  // ended. The two moves together give (10, 10).
  Director::getInstance()->mainLoop(5.0f);
  EXPECT_EQ(names(events_),
            (std::vector<std::string>{"a:start", "a:stop", "cb", "b:start", "b:stop", "c:start", "c:stop"}));
  EXPECT_EQ(sprite_->getPosition(), Vec2(10, 10));
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallBackAfterTimedMemberFiresInTheFrameItCompletes) {
  // The timed voice slot: wait 0.4 s, a 4 s sound, then the call-back at 4.4 s.
  const uint64_t first = currentFrame();
  sprite_->runAction(Sequence::create({DelayTime::create(0.4f), Probe::create(4.0f, "voice", &events_), record("cb")}));
  stepSeconds(5);
  ASSERT_EQ(names(events_), (std::vector<std::string>{"voice:start", "voice:stop", "cb"}));
  EXPECT_EQ(frameOf(events_, "cb"), frameOf(events_, "voice:stop"));
  // Adding 1 turns the distance between two frame numbers into a count that includes the first
  // frame. The call-back is due in about the 264th frame (4.4 * 60) and the sound in about the
  // 24th; one frame either way is allowed for rounding.
  EXPECT_NEAR(double(frameOf(events_, "cb") - first + 1), 4.4 * 60, 1.0);
  EXPECT_NEAR(double(frameOf(events_, "voice:start") - first + 1), 0.4 * 60, 1.0);
}

TEST_F(ActionsTest, SpawnLastsForItsLongestMemberAndStopsEachWhenItCompletes) {
  // Read before anything is stepped, so this is the number of the frame in which the spawn gets
  // its first step.
  const uint64_t first = currentFrame();
  sprite_->runAction(Spawn::create({Probe::create(1, "long", &events_), Probe::create(0.25f, "short", &events_),
                                    record("cb")}));
  // Spawn members start with the spawn; the call-back fires on its first frame.
  EXPECT_EQ(names(events_), (std::vector<std::string>{"long:start", "short:start"}));
  step();
  EXPECT_EQ(frameOf(events_, "cb"), first);
  stepSeconds(0.5);
  // A member of 0.25 s takes 15 frames, counted from the first, so it stops at first + 14. In the
  // same way the 1 s member stops at first + 59.
  EXPECT_EQ(frameOf(events_, "short:stop"), first + 14);
  // Zero stands for "not seen yet": the spawn goes on for its longest member after the short one
  // has stopped.
  EXPECT_EQ(frameOf(events_, "long:stop"), 0u);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
  stepSeconds(0.5);
  EXPECT_EQ(frameOf(events_, "long:stop"), first + 59);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
  // The five events are two starts, one call-back and two stops.
  EXPECT_EQ(events_.size(), 5u);  // nothing stopped twice
}

TEST_F(ActionsTest, RemovingActionsEarlyNeverCallsStopAndPendingMembersNeverStart) {
  sprite_->runAction(Probe::create(1, "lone", &events_));
  sprite_->runAction(Sequence::create({Probe::create(0.25f, "first", &events_), Probe::create(1, "pending", &events_)}));
  sprite_->runAction(Spawn::create({Probe::create(1, "member", &events_)}));
  // 0.1 s is shorter than the 0.25 s of the first sequence member, so nothing has completed when
  // the actions are removed and any stop in the list would come from the removal.
  stepSeconds(0.1);
  sprite_->stopAllActions();
  stepSeconds(2);
  // The sequence's probe comes last although it was added second: the lone probe and the spawn
  // member start inside runAction, the sequence member in the first frame.
  EXPECT_EQ(names(events_), (std::vector<std::string>{"lone:start", "member:start", "first:start"}));

  // The scene going away removes actions without stopping them either.
  events_.clear();
  sprite_->runAction(Probe::create(1, "scene", &events_));
  Director::getInstance()->replaceScene(Scene::create());
  stepSeconds(2);
  EXPECT_EQ(names(events_), std::vector<std::string>{"scene:start"});
}

TEST_F(ActionsTest, RunningCountTakesCompositesOnceAndDropsFinishedOnes) {
  // This sequence lasts 1.5 s and counts as one action, whatever is nested in it. The 0.2 s delay
  // has left the count at 0.5 s, and the sequence has left it at 1.6 s.
  sprite_->runAction(Sequence::create({MoveBy::create(0.5f, Vec2(1, 0)), Spawn::create({DelayTime::create(1)})}));
  sprite_->runAction(DelayTime::create(0.2f));
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 2u);
  stepSeconds(0.5);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
  stepSeconds(1.1);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

// --- zero lengths ------------------------------------------------------------------------------

TEST_F(ActionsTest, ZeroLengthActionsCompleteOnTheirFirstStep) {
  struct Case {
    const char* name;
    std::function<Action*()> make;
    std::function<bool(Sprite*)> check;
  };
  // Each row ends in a value that can be checked exactly, since a zero-length action has to land
  // on its target and not near it. The repeat row adds up five moves of one unit.
  const std::vector<Case> cases = {
      {"move to", [] { return MoveTo::create(0, Vec2(5, 6)); }, [](Sprite* s) { return s->getPosition() == Vec2(5, 6); }},
      {"move by", [] { return MoveBy::create(0, Vec2(5, 6)); }, [](Sprite* s) { return s->getPosition() == Vec2(5, 6); }},
      {"rotate to", [] { return RotateTo::create(0, 45); }, [](Sprite* s) { return s->getRotation() == 45; }},
      {"rotate by", [] { return RotateBy::create(0, 45); }, [](Sprite* s) { return s->getRotation() == 45; }},
      {"scale to", [] { return ScaleTo::create(0, 0); }, [](Sprite* s) { return s->getScaleX() == 0 && s->getScaleY() == 0; }},
      {"scale by", [] { return ScaleBy::create(0, 2, 3); }, [](Sprite* s) { return s->getScaleX() == 2 && s->getScaleY() == 3; }},
      {"fade in", [] { return FadeIn::create(0); }, [](Sprite* s) { return s->getOpacity() == 255; }},
      {"fade out", [] { return FadeOut::create(0); }, [](Sprite* s) { return s->getOpacity() == 0; }},
      {"fade to", [] { return FadeTo::create(0, 7); }, [](Sprite* s) { return s->getOpacity() == 7; }},
      {"tint to", [] { return TintTo::create(0, 1, 2, 3); }, [](Sprite* s) { return s->getColor() == Color3B{1, 2, 3}; }},
      {"delay", [] { return DelayTime::create(0); }, [](Sprite*) { return true; }},
      {"empty sequence", [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }, [](Sprite*) { return true; }},
      {"empty spawn", [] { return Spawn::create(std::vector<FiniteTimeAction*>{}); }, [](Sprite*) { return true; }},
      {"repeat", [] { return Repeat::create(MoveBy::create(0, Vec2(1, 0)), 5); }, [](Sprite* s) { return s->getPositionX() == 5; }},
      {"eased", [] { return EaseBackInOut::create(ScaleTo::create(0, 0)); }, [](Sprite* s) { return s->getScaleX() == 0; }},
      {"animate", [] { return Animate::create(Animation::create({}, 0)); }, [](Sprite*) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* s = Sprite::create();
    // 100 differs from the three ends that the fade rows expect (255, 0 and 7), so a fade that did
    // nothing would be noticed.
    s->setOpacity(100);
    scene_->addChild(s);
    s->runAction(c.make());
    step();
    EXPECT_TRUE(c.check(s));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    // Dividing the elapsed time by a length of zero could give NaN. Some checks above return true
    // regardless or look at another property, so these three values are tested for every row.
    EXPECT_FALSE(std::isnan(s->getPositionX()) || std::isnan(s->getRotation()) || std::isnan(s->getScaleX()));
  }
}

// --- moves, turns, fades -----------------------------------------------------------------------

TEST_F(ActionsTest, ConcurrentMoveBysAddUp) {
  // A drive step and an endless one-unit jiggle on the same node: the jiggle must not undo the drive.
  sprite_->setPosition(150, 0);
  sprite_->runAction(RepeatForever::create(
      Sequence::create({MoveBy::create(0.5f, Vec2(1, 0)), MoveBy::create(0.5f, Vec2(-1, 0))})));
  for (int i = 0; i < 15; ++i) {
    // Fifteen moves of 20 units add 300 to the starting 150. If the jiggle wrote positions counted
    // from its own start, it would throw away the distance driven in the meantime.
    sprite_->runAction(MoveBy::create(0.1f, Vec2(20, 0)));
    stepSeconds(0.1);
  }
  stepSeconds(0.5);  // the jiggle back at its rest point: 1.5 s + 0.5 s = two whole cycles
  EXPECT_NEAR(sprite_->getPositionX(), 450, 0.01f);
}

TEST_F(ActionsTest, MoveToIsAbsoluteFromItsStart) {
  sprite_->setPosition(10, 10);
  sprite_->runAction(MoveTo::create(1, Vec2(110, -90)));
  // Halfway between (10, 10) and (110, -90) is (60, -40); the target is a place, not a distance to
  // add.
  stepSeconds(0.5);
  EXPECT_NEAR(sprite_->getPositionX(), 60, 0.01f);
  EXPECT_NEAR(sprite_->getPositionY(), -40, 0.01f);
  stepSeconds(0.5);
  // Compared without tolerance: the last step has to set the target itself and not a sum of
  // rounded steps.
  EXPECT_EQ(sprite_->getPosition(), Vec2(110, -90));
}

TEST_F(ActionsTest, RotateToTurnsTheShortWay) {
  struct Case {
    float from, to, start, diff;
  };
  // The start is the old angle without its whole turns, sign kept: 765 becomes 45 and -400 becomes
  // -40. The turn lies above -180 and up to 180, so an exact half turn comes out positive: 90 to
  // -90 gives 180. From 350 to 10 the plain difference of -340 becomes 20.
  const std::vector<Case> cases = {
      {0, 90, 0, 90},       {0, 270, 0, -90},      {0, 180, 0, 180},      {0, -180, 0, 180},
      {90, -90, 90, 180},   {-260, 0, -260, -100}, {-180, -260, -180, -80}, {350, 10, 350, 20},
      {765, 0, 45, -45},    {-400, 0, -40, 40},    {10, 10, 10, 0},       {0, 720, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    float start = 0, diff = 0;
    RotateTo::shortestTurn(c.from, c.to, start, diff);
    EXPECT_FLOAT_EQ(start, c.start);
    EXPECT_FLOAT_EQ(diff, c.diff);
  }
  // On a node: the patrol's last leg from -260 back to 0 turns counter-clockwise.
  sprite_->setRotation(-260);
  sprite_->runAction(RotateTo::create(1, 0));
  stepSeconds(0.5);
  // The turn from -260 is -100, and half of it leads to -310.
  EXPECT_NEAR(sprite_->getRotation(), -310, 0.01f);
  stepSeconds(0.5);
  // The turn ends at -360, not at 0, as the node's angle is not brought back into one turn. Hence
  // the comparison of the remainder.
  EXPECT_NEAR(std::fmod(sprite_->getRotation(), 360.0f), 0, 0.01f);
}

TEST_F(ActionsTest, RotateByAddsLinearly) {
  sprite_->setRotation(10);
  // A relative turn is not shortened: a full 360 is carried out, a quarter of it leads from 10 to
  // 100, and the end stays at 370 without wrapping.
  sprite_->runAction(RotateBy::create(1, 360));
  stepSeconds(0.25);
  EXPECT_NEAR(sprite_->getRotation(), 100, 0.01f);
  stepSeconds(0.75);
  EXPECT_NEAR(sprite_->getRotation(), 370, 0.01f);
}

TEST_F(ActionsTest, FadesEndOnTheirFixedEnds) {
  struct Case {
    const char* name;
    std::function<Action*()> make;
    uint8_t from, end;
  };
  // Fading in ends at 255 and fading out at 0, wherever the opacity began. The last row is shorter
  // than one frame (0.01 s against about 0.017 s) and must still reach its end.
  const std::vector<Case> cases = {
      {"fade in from 0", [] { return FadeIn::create(0.5f); }, 0, 255},
      {"fade in from 100", [] { return FadeIn::create(0.5f); }, 100, 255},
      {"fade out from 255", [] { return FadeOut::create(0.5f); }, 255, 0},
      {"fade out from 3", [] { return FadeOut::create(0.5f); }, 3, 0},
      {"fade to, short", [] { return FadeTo::create(0.01f, 255); }, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_->setOpacity(c.from);
    sprite_->runAction(c.make());
    stepSeconds(0.5);
    EXPECT_EQ(sprite_->getOpacity(), c.end);
  }
}

// --- easings -----------------------------------------------------------------------------------

TEST_F(ActionsTest, BackOutOvershootsAndSettlesExactly) {
  sprite_->runAction(EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))));
  float most = 0;
  for (int i = 0; i < 60; ++i) {
    step();
    // The overshoot lies between the start and the end, so the largest value has to be gathered
    // frame by frame.
    most = std::max(most, sprite_->getPositionX());
  }
  EXPECT_GT(most, 105);
  EXPECT_EQ(sprite_->getPosition(), Vec2(100, 0));
}

TEST_F(ActionsTest, BackInOutDipsOvershootsAndEndsExact) {
  // A shrink to 0: the scale first grows, then goes briefly negative (mirrored), then rests at 0.
  sprite_->runAction(EaseBackInOut::create(ScaleTo::create(1, 0)));
  float most = 1, least = 1;
  for (int i = 0; i < 60; ++i) {
    step();
    most = std::max(most, sprite_->getScaleX());
    least = std::min(least, sprite_->getScaleX());
  }
  EXPECT_GT(most, 1.05f);
  EXPECT_LT(least, -0.05f);
  EXPECT_EQ(sprite_->getScaleX(), 0);
  EXPECT_EQ(sprite_->getScaleY(), 0);
}

TEST_F(ActionsTest, EasingCurvesKeepTheirEnds) {
  // The checks below pick curves by their position in this list, so a new curve belongs at the
  // end.
  std::vector<ActionEase*> eases = {
      EaseBackIn::create(DelayTime::create(1)), EaseBackOut::create(DelayTime::create(1)),
      EaseBackInOut::create(DelayTime::create(1)), EaseIn::create(DelayTime::create(1), 2),
      EaseOut::create(DelayTime::create(1), 2), EaseInOut::create(DelayTime::create(1), 3)};
  for (ActionEase* e : eases) {
    EXPECT_NEAR(e->ease(0), 0, 1e-6f);
    EXPECT_NEAR(e->ease(1), 1, 1e-6f);
  }
  EXPECT_LT(eases[0]->ease(0.2f), 0);  // back-in backs away first
  // With rate 2, easing in squares the time (0.5 becomes 0.25) and easing out takes its square
  // root (0.25 becomes 0.5). Easing in and out passes through the middle at any rate; here it is
  // 3.
  EXPECT_NEAR(eases[3]->ease(0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(eases[4]->ease(0.25f), 0.5f, 1e-6f);
  EXPECT_NEAR(eases[5]->ease(0.5f), 0.5f, 1e-6f);
}

// --- frame animations --------------------------------------------------------------------------

class AnimateTest : public ActionsTest {
 protected:
  void SetUp() override {
    // Has to come first, as it creates the sprite that the animations run on.
    ActionsTest::SetUp();
    dir_ = testing_support::makeTempDir("animate");
    // Frame i is i*10 pixels wide, so the sprite's size tells which picture it shows.
    for (int w : {5, 10, 20, 30}) {
      // Four rows of w pixels with four bytes to the pixel, so a row takes w * 4 bytes, the last
      // argument below.
      std::vector<uint32_t> px(static_cast<std::size_t>(w) * 4, 0xff00ff00u);
      ASSERT_TRUE(Image::savePng(dir_ + "/f" + std::to_string(w) + ".png", px.data(), w, 4, w * 4));
    }
    FileUtils::instance().addSearchPath(dir_);
    // The same file names are used in each of these tests; emptying the cache makes sure that the
    // pictures are loaded from this test's own directory.
    TextureCache::getInstance().removeAllTextures();
  }
  float width() const { return sprite_->getContentSize().width; }
  std::string dir_;
  // f5.png is left out on purpose of this list: a width of 5 always means the picture from before
  // the animation.
  const std::vector<std::string> frames_ = {"f10.png", "f20.png", "f30.png"};
};

TEST_F(AnimateTest, ShowsFramesOnScheduleAndKeepsTheLastPicture) {
  sprite_->setTexture("f5.png");
  sprite_->runAction(Animate::create(Animation::create(frames_, 0.1f)));
  EXPECT_EQ(width(), 10);  // the first frame at once
  std::vector<float> seen;
  for (int i = 0; i < 24; ++i) {
    step();
    // Entry i holds the width after frame i + 1, so the change due in frame 6 shows up in entry 5.
    seen.push_back(width());
  }
  // Frame 1 from 0.1 s (frame 6), frame 2 from 0.2 s (frame 12); the last stays after 0.3 s.
  EXPECT_EQ(seen[4], 10);
  EXPECT_EQ(seen[5], 20);
  EXPECT_EQ(seen[10], 20);
  EXPECT_EQ(seen[11], 30);
  EXPECT_EQ(seen[23], 30);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoreOriginalBringsThePictureBackAtStop) {
  sprite_->setTexture("f5.png");
  Animation* a = Animation::create(frames_, 0.1f);
  a->setRestoreOriginalFrame(true);
  sprite_->runAction(Animate::create(a));
  stepSeconds(0.2);
  // At 0.2 s the third picture is showing. The animation ends at 0.3 s, so the next check at 0.4 s
  // sees the original picture, where it would otherwise still be 30.
  EXPECT_EQ(width(), 30);
  stepSeconds(0.2);
  EXPECT_EQ(width(), 5);
}

TEST_F(AnimateTest, LoopsAndRepeatsRestartFromTheFirstFrame) {
  sprite_->runAction(Animate::create(Animation::create(frames_, 0.1f, 2)));
  // One loop takes 0.3 s, so 0.35 s lies in the second loop, on its first picture. After 0.65 s
  // both loops are over and the last picture stays.
  stepSeconds(0.35);
  EXPECT_EQ(width(), 10);
  stepSeconds(0.3);
  EXPECT_EQ(width(), 30);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);

  sprite_->runAction(RepeatForever::create(Animate::create(Animation::create({"f20.png", "f30.png"}, 0.5f))));
  EXPECT_EQ(width(), 20);
  // Each picture stays for 0.5 s: 0.6 s falls on the second one, and 1.1 s on the first one of the
  // next cycle.
  stepSeconds(0.6);
  EXPECT_EQ(width(), 30);
  stepSeconds(0.5);
  EXPECT_EQ(width(), 20);
}

TEST_F(AnimateTest, MissingPictureLogsAndShowsNothing) {
  sprite_->runAction(Animate::create(Animation::create({"f10.png", "no_such_frame.png"}, 0.1f)));
  stepSeconds(0.2);
  // A picture that cannot be loaded leaves an empty one with no size, rather than the previous
  // frame; the log names the file.
  EXPECT_EQ(width(), 0);
  EXPECT_TRUE(logContains("no_such_frame.png"));
}

TEST_F(AnimateTest, ReverseAndCloneKeepTheirFrames) {
  // Held by a RefPtr because it is never run itself, yet is needed for the clone after several
  // frames.
  RefPtr<Animate> forward = Animate::create(Animation::create(frames_, 0.1f));
  sprite_->runAction(forward->reverse());
  EXPECT_EQ(width(), 30);
  stepSeconds(0.3);
  EXPECT_EQ(width(), 10);
  sprite_->runAction(forward->clone());
  EXPECT_EQ(width(), 10);
}

// --- follow ------------------------------------------------------------------------------------

TEST_F(ActionsTest, FollowKeepsTheTargetCentredAndWinsOverAnEarlierMove) {
  Layer* background = Layer::create();
  scene_->addChild(background);
  int deaths = 0;
  Tracked* dummy = Tracked::create(&deaths);
  background->addChild(dummy);
  dummy->setPosition(300, 100);

  background->runAction(MoveTo::create(5, Vec2(-1000, 0)));  // the tour, still running
  // Added after the move, so its step comes later in the frame and its position is the one that
  // remains.
  background->runAction(Follow::create(dummy));
  const Size win = Director::getInstance()->getWinSize();
  for (Vec2 p : {Vec2(300, 100), Vec2(-50, 700), Vec2(5000, -20)}) {
    dummy->setPosition(p);
    step();
    // The followed node is a child of the background, so its own position does not change when the
    // background moves. Putting the background at half the window minus p brings p to the centre;
    // for p = (300, 100) the background's x is half the width minus 300.
    EXPECT_EQ(background->getPosition(), Vec2(win.width / 2 - p.x, win.height / 2 - p.y));
  }
  stepSeconds(10);
  EXPECT_EQ(background->getNumberOfRunningActions(), 1u);  // the move ended, the follow never does

  // Once the followed node has left for good, the follow ends and lets it go.
  dummy->removeFromParent();
  // The follow notices the departure in its next step. Until then it holds a reference of its own,
  // so the node is destroyed only after this frame.
  step();
  EXPECT_EQ(background->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(deaths, 1);
}

// --- instants and call-backs -------------------------------------------------------------------

TEST_F(ActionsTest, InstantsActOnTheNodesOwnFlagsWhenReached) {
  // The before function may also prepare the sprite, such as hiding it for "show", and then
  // reports whether the starting state is in place.
  struct Case {
    const char* name;
    std::function<Action*()> make;
    std::function<bool(Sprite*)> before, after;
  };
  const std::vector<Case> cases = {
      {"hide", [] { return Hide::create(); }, [](Sprite* s) { return s->isVisible(); },
       [](Sprite* s) { return !s->isVisible(); }},
      {"show", [] { return Show::create(); }, [](Sprite* s) { s->setVisible(false); return !s->isVisible(); },
       [](Sprite* s) { return s->isVisible(); }},
      {"flip", [] { return FlipX::create(true); }, [](Sprite* s) { return !s->isFlippedX(); },
       [](Sprite* s) { return s->isFlippedX(); }},
      {"unflip", [] { return FlipX::create(false); }, [](Sprite* s) { s->setFlippedX(true); return s->isFlippedX(); },
       [](Sprite* s) { return !s->isFlippedX(); }},
      {"place", [] { return Place::create(Vec2(7, 8)); }, [](Sprite* s) { return s->getPosition() == Vec2(); },
       [](Sprite* s) { return s->getPosition() == Vec2(7, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* s = Sprite::create();
    scene_->addChild(s);
    ASSERT_TRUE(c.before(s));
    // The cast is needed because make returns a plain Action, while a sequence takes actions with
    // a length.
    s->runAction(Sequence::create({DelayTime::create(0.1f), static_cast<FiniteTimeAction*>(c.make())}));
    stepSeconds(0.05);
    EXPECT_FALSE(c.after(s)) << "acted before it was reached";
    stepSeconds(0.05);
    EXPECT_TRUE(c.after(s));
    // Reversed instants undo (show/hide, flip) or repeat (place).
    Action* back = c.make()->reverse();
    s->runAction(back);
    step();
  }
  // A flip on a node without a picture does nothing.
  Node* plain = Node::create();
  scene_->addChild(plain);
  plain->runAction(FlipX::create(true));
  step();
  EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallBackMayRunANewSequenceOnItsOwnNode) {
  // The overlay's call-back restarts the overlay from the end of its own sequence.
  int ends = 0;
  std::function<void()> restart;
  // Captured by reference because the function calls itself through the variable that it is just
  // being assigned to. The nested call-backs also point at these locals, so the chain has to end
  // before the test does.
  restart = [&] {
    ++ends;
    // The first two calls each start another sequence and the third does not. Two moves of 10
    // units therefore run, which gives x = 20.
    if (ends < 3)
      sprite_->runAction(Sequence::create({FadeIn::create(0.1f), MoveBy::create(0.1f, Vec2(10, 0)),
                                           CallFunc::create([&] { restart(); })}));
  };
  sprite_->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { restart(); })}));
  stepSeconds(1);
  EXPECT_EQ(ends, 3);
  EXPECT_NEAR(sprite_->getPositionX(), 20, kEps);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallBackMayStopAllActionsOfItsOwnNode) {
  sprite_->runAction(RepeatForever::create(MoveBy::create(0.2f, Vec2(1, 0))));
  sprite_->runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { sprite_->stopAllActions(); }),
                                       DelayTime::create(1), record("after")}));
  // Started after the sequence, so the call-back removes one action that is stepped before it and
  // one that is stepped after it, in the middle of the same frame.
  sprite_->runAction(RepeatForever::create(RotateBy::create(0.5f, 10)));
  stepSeconds(0.5);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
  const Vec2 at = sprite_->getPosition();
  const float angle = sprite_->getRotation();
  stepSeconds(2);
  EXPECT_EQ(sprite_->getPosition(), at);
  EXPECT_EQ(sprite_->getRotation(), angle);
  EXPECT_TRUE(events_.empty());

  // A call-back that removes its own node from the scene.
  Sprite* doomed = Sprite::create();
  scene_->addChild(doomed);
  doomed->runAction(Sequence::create({CallFunc::create([doomed] { doomed->removeFromParent(); }),
                                      MoveBy::create(0.1f, Vec2(5, 0))}));
  stepSeconds(0.5);
  // The remaining child is the fixture's sprite. The removed node is not looked at, since nothing
  // here holds a reference to it.
  EXPECT_EQ(scene_->getChildrenCount(), 1u);
}

// A call-back that ends its own composite (stop all, or removal) must end it at once: the rest of the
// frame's time goes to no later member, so a sound placed after the call-back never starts.
TEST_F(ActionsTest, CompositeRemovedByItsOwnCallBackStartsNoLaterMember) {
  using Build = std::function<Action*(Node*, std::vector<Event>*)>;
  // The table stores builders instead of finished actions, because the node and the event list are
  // created anew for each row.
  struct Case {
    const char* name;
    Build build;
    std::vector<std::string> expected;
  };
  auto stopAll = [](Node* n) { return CallFunc::create([n] { n->stopAllActions(); }); };
  auto remove = [](Node* n) { return CallFunc::create([n] { n->removeFromParent(); }); };
  const std::vector<Case> cases = {
      {"sequence, zero-length member after the call-back",
       [&](Node* n, std::vector<Event>* ev) {
         return Sequence::create({stopAll(n), Probe::create(0, "after", ev)});
       },
       {}},
      {"sequence, call-back in mid-frame and a short member after it",
       [&](Node* n, std::vector<Event>* ev) {
         // Both probes are far shorter than a frame of about 0.0167 s. After the first one some
         // 0.0117 s are left, enough for the second to start and end if the sequence went on.
         return Sequence::create({Probe::create(0.005f, "before", ev), stopAll(n), Probe::create(0.005f, "after", ev)});
       },
       {"before:start", "before:stop"}},
      {"sequence whose call-back removes the node",
       [&](Node* n, std::vector<Event>* ev) { return Sequence::create({remove(n), Probe::create(0, "after", ev)}); },
       {}},
      {"nested sequence: neither the inner nor the outer goes on",
       [&](Node* n, std::vector<Event>* ev) {
         return Sequence::create({Sequence::create({stopAll(n), Probe::create(0, "inner", ev)}),
                                  Probe::create(0, "after", ev)});
       },
       {}},
      {"spawn: the member after the stopping one is not stepped",
       [&](Node* n, std::vector<Event>* ev) {
         // The probe sits in a sequence of its own because a bare spawn member would record its
         // start during runAction, before the first call-back could stop anything.
         return Spawn::create({Sequence::create({stopAll(n)}), Sequence::create({Probe::create(0, "after", ev)})});
       },
       {}},
      {"repeat of zero-length cycles runs one cycle only",
       [&](Node* n, std::vector<Event>* ev) {
         // A counted repeat would otherwise run its other two zero-length cycles in the same
         // frame.
         return Repeat::create(Sequence::create({Probe::create(0, "cycle", ev), stopAll(n)}), 3);
       },
       {"cycle:start", "cycle:stop"}},
      {"repeat forever of short cycles runs one cycle only",
       [&](Node* n, std::vector<Event>* ev) {
         // Four cycles of 0.004 s fit into one frame, so a repeat that failed to notice its
         // removal would record more than one.
         return RepeatForever::create(Sequence::create({Probe::create(0.004f, "cycle", ev), stopAll(n)}));
       },
       {"cycle:start", "cycle:stop"}},
      {"eased sequence",
       [&](Node* n, std::vector<Event>* ev) {
         return EaseBackOut::create(Sequence::create({stopAll(n), Probe::create(0.5f, "after", ev)}));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Event> events;
    // The reference is also needed for the count at the end of the loop, which is read after the
    // removal.
    RefPtr<Sprite> node = Sprite::create();  // outlives a removal from the scene
    scene_->addChild(node.get());
    node->runAction(c.build(node.get(), &events));
    stepSeconds(0.5);
    EXPECT_EQ(names(events), c.expected);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  }
}

// Taking a node out of the tree without cleanup pauses its actions: the sequence holds at once and goes
// on with the next member (not the call-back again) when the node comes back.
TEST_F(ActionsTest, SequencePausedByItsOwnCallBackResumesWithTheNextMember) {
  // The test's own reference keeps the node alive while it has no parent, so that it can be added
  // again.
  RefPtr<Sprite> node = Sprite::create();
  scene_->addChild(node.get());
  int calls = 0;
  node->runAction(Sequence::create({CallFunc::create([&] {
                                      ++calls;
                                      node->removeFromParentAndCleanup(false);
                                    }),
                                    Probe::create(0, "after", &events_)}));
  stepSeconds(0.5);
  EXPECT_EQ(calls, 1);
  // The probe has zero length and would have run in the first frame, had the sequence not stopped
  // at the call-back.
  EXPECT_TRUE(events_.empty());
  scene_->addChild(node.get());
  stepSeconds(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(names(events_), (std::vector<std::string>{"after:start", "after:stop"}));
}

TEST_F(ActionsTest, CompositesCloneAndReverse) {
  // Kept by a RefPtr, since it is cloned and reversed again after it has finished running.
  RefPtr<Sequence> walk = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 20))});
  sprite_->runAction(walk);
  sprite_->runAction(walk->clone());  // an independent copy adds its own moves
  stepSeconds(1);
  EXPECT_NEAR(sprite_->getPositionX(), 20, kEps);
  EXPECT_NEAR(sprite_->getPositionY(), 40, kEps);
  sprite_->runAction(walk->reverse());
  // Half of the reversed walk takes back the 20 units in y, from 40 to 20, while x is still
  // untouched.
  stepSeconds(0.5);
  EXPECT_NEAR(sprite_->getPositionX(), 20, kEps);  // the reverse undoes the last member first
  EXPECT_NEAR(sprite_->getPositionY(), 20, kEps);
  // Reversing turns the rotation round to -30 and makes the fade-in a fade-out, hence an opacity
  // of 0.
  sprite_->runAction(Spawn::create({RotateBy::create(0.5f, 30), FadeIn::create(0.5f)})->reverse());
  stepSeconds(1);
  EXPECT_NEAR(sprite_->getRotation(), -30, kEps);
  EXPECT_EQ(sprite_->getOpacity(), 0);
  // Scaling by 2 is reversed into scaling by one half, and the easing's overshoot must have
  // settled at the end.
  sprite_->runAction(EaseBackOut::create(ScaleBy::create(0.5f, 2))->reverse());
  stepSeconds(0.5);
  EXPECT_NEAR(sprite_->getScaleX(), 0.5f, kEps);
}

}  // namespace
