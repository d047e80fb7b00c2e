// Timer rules: identity per (node, callback), list order, delay 0, fired one-shots, unscheduling from
// callbacks, paused and removed nodes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// (name of the firing, frame number it fired in; frame 1 is the first mainLoop after set-up)
using Firings = std::vector<std::pair<std::string, uint64_t>>;

class Probe : public Node {
 public:
  static Probe* create(Firings* out, std::string name) {
    auto* p = new Probe();
    p->out_ = out;
    p->name_ = std::move(name);
    p->autorelease();
    return p;
  }
  void a(float) { record("a", onA); }
  void b(float) { record("b", onB); }
  void c(float) { record("c", onC); }
  void update(float) override { record("update", onUpdate); }
  std::function<void()> onA, onB, onC, onUpdate;

 private:
  void record(const char* what, const std::function<void()>& hook) {
    out_->emplace_back(name_ + "." + what, Director::getInstance()->getTotalFrames() + 1);
    if (hook) hook();
  }
  Firings* out_ = nullptr;
  std::string name_;
};

#define SEL(m) schedule_selector(Probe::m)

std::vector<uint64_t> framesOf(const Firings& f, const std::string& name) {
  std::vector<uint64_t> out;
  for (auto& [n, frame] : f)
    if (n == name) out.push_back(frame);
  return out;
}

std::vector<std::string> namesAt(const Firings& f, uint64_t frame) {
  std::vector<std::string> out;
  for (auto& [n, fr] : f)
    if (fr == frame) out.push_back(n);
  return out;
}

struct SchedulerTest : EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    scene = Scene::create();
    p = Probe::create(&fired, "p");
    scene->addChild(p);
    Director::getInstance()->runWithScene(scene);
  }
  Firings fired;
  Scene* scene = nullptr;
  Probe* p = nullptr;
};

TEST_F(SchedulerTest, KindsFireOnTheExpectedFrames) {
  struct Case {
    const char* what;
    std::function<void(Probe*)> schedule;
    std::vector<uint64_t> frames;  // within the first 130 frames
  };
  const std::vector<Case> cases = {
      {"once, delay 0: next frame", [](Probe* n) { n->scheduleOnce(SEL(a), 0); }, {1}},
      {"once, 0.5 s", [](Probe* n) { n->scheduleOnce(SEL(a), 0.5f); }, {30}},
      {"once, 1 s", [](Probe* n) { n->scheduleOnce(SEL(a), 1.0f); }, {60}},
      {"repeat 1 s: first one interval after scheduling", [](Probe* n) { n->schedule(SEL(a), 1.0f); }, {60, 120}},
      {"every frame", [](Probe* n) { n->schedule(SEL(a)); },
       [] { std::vector<uint64_t> v; for (uint64_t i = 1; i <= 130; ++i) v.push_back(i); return v; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Director::getInstance()->reset();
    fired.clear();
    Scene* s = Scene::create();
    Probe* n = Probe::create(&fired, "p");
    s->addChild(n);
    Director::getInstance()->runWithScene(s);
    c.schedule(n);
    step(130);
    EXPECT_EQ(framesOf(fired, "p.a"), c.frames);
  }
}

TEST_F(SchedulerTest, ReschedulingPendingOrRunningChangesNothing) {
  // A pending one-shot keeps its remaining delay, whatever the new call asks.
  p->scheduleOnce(SEL(a), 1.0f);
  step(30);
  p->scheduleOnce(SEL(a), 5.0f);
  p->schedule(SEL(a), 0.1f);  // not even a different kind replaces it
  // A running repeating timer keeps its rhythm.
  p->schedule(SEL(b), 1.0f);
  step(30);
  p->schedule(SEL(b), 0.25f);
  p->scheduleOnce(SEL(b), 0);
  step(200);
  EXPECT_EQ(framesOf(fired, "p.a"), (std::vector<uint64_t>{60}));
  EXPECT_EQ(framesOf(fired, "p.b"), (std::vector<uint64_t>{90, 150, 210}));
}

TEST_F(SchedulerTest, SameFrameTimersFireInSchedulingOrderWhateverTheirKind) {
  p->scheduleOnce(SEL(c), 1.0f);
  p->schedule(SEL(b));
  p->scheduleUpdate();
  p->scheduleOnce(SEL(a), 1.0f);
  step(60);
  EXPECT_EQ(namesAt(fired, 60), (std::vector<std::string>{"p.c", "p.b", "p.update", "p.a"}));
  EXPECT_EQ(namesAt(fired, 1), (std::vector<std::string>{"p.b", "p.update"}));
}

TEST_F(SchedulerTest, NodesFireInTheOrderTheyFirstGotATimer) {
  Probe* late = Probe::create(&fired, "late");
  late->schedule(SEL(a));  // not running yet, but first to get a timer
  p->schedule(SEL(a));
  scene->addChild(late);
  step(1);
  EXPECT_EQ(namesAt(fired, 1), (std::vector<std::string>{"late.a", "p.a"}));
}

TEST_F(SchedulerTest, ScheduledInsideAPassWaitsForTheNextFrame) {
  Probe* q = Probe::create(&fired, "q");
  scene->addChild(q);
  // p fires first in the pass; what it schedules on itself and on q (later in the order) waits.
  p->onA = [&] {
    p->scheduleOnce(SEL(b), 0);
    q->scheduleOnce(SEL(a), 0);
  };
  q->schedule(SEL(c), 10);  // gives q its place after p
  p->scheduleOnce(SEL(a), 0);
  step(3);
  EXPECT_EQ(framesOf(fired, "p.a"), (std::vector<uint64_t>{1}));
  EXPECT_EQ(framesOf(fired, "p.b"), (std::vector<uint64_t>{2}));
  EXPECT_EQ(framesOf(fired, "q.a"), (std::vector<uint64_t>{2}));
}

TEST_F(SchedulerTest, AFiredOneShotIsGoneAtOnce) {
  // b, due in the same frame after a, schedules a again: a new timer with the full new delay.
  p->scheduleOnce(SEL(a), 1.0f);
  p->scheduleOnce(SEL(b), 1.0f);
  p->onA = [&] { EXPECT_FALSE(p->isScheduled(SEL(a))); };
  p->onB = [&] { p->scheduleOnce(SEL(a), 2.0f); };
  step(200);
  EXPECT_EQ(framesOf(fired, "p.a"), (std::vector<uint64_t>{60, 180}));
}

TEST_F(SchedulerTest, CallbacksUnscheduleThemselvesAndOthers) {
  int calls = 0;
  p->schedule(SEL(a));
  p->scheduleOnce(SEL(b), 0.5f);  // due in frame 30, after a in the list
  p->onA = [&] {
    if (++calls == 3) p->unschedule(SEL(a));
    if (calls == 2) p->unschedule(SEL(c));  // not scheduled: harmless
  };
  p->scheduleOnce(SEL(c), 0.5f);
  p->onC = [&] { p->unschedule(SEL(b)); };
  // c comes after b, so b has fired by then; now let a later timer kill an earlier-due one.
  step(60);
  EXPECT_EQ(framesOf(fired, "p.a"), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(framesOf(fired, "p.b"), (std::vector<uint64_t>{30}));
  EXPECT_EQ(framesOf(fired, "p.c"), (std::vector<uint64_t>{}));  // unscheduled by a's second call

  fired.clear();
  p->scheduleOnce(SEL(a), 0.25f);
  p->scheduleOnce(SEL(b), 0.25f);
  p->onA = [&] { p->unschedule(SEL(b)); };
  step(60);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(SchedulerTest, TimersOfARemovedNodeNeverFire) {
  p->retain();  // the test keeps the node alive after removal
  p->scheduleOnce(SEL(a), 1.0f);
  p->schedule(SEL(b), 0.5f);
  p->scheduleUpdate();
  step(20);
  const auto before = fired.size();
  p->removeFromParent();
  step(200);
  EXPECT_EQ(fired.size(), before);
  EXPECT_FALSE(p->isScheduled(SEL(a)));
  // Cleanup is final: coming back does not revive them.
  scene->addChild(p);
  step(100);
  EXPECT_EQ(fired.size(), before);
  p->release();
}

TEST_F(SchedulerTest, RemovalWithoutCleanupPausesAndReentryResumes) {
  p->retain();
  p->scheduleOnce(SEL(a), 1.0f);
  step(30);
  scene->removeChild(p, false);
  step(300);
  EXPECT_TRUE(fired.empty());
  scene->addChild(p);
  step(30);
  EXPECT_EQ(framesOf(fired, "p.a"), (std::vector<uint64_t>{360}));
  p->release();
}

TEST_F(SchedulerTest, TimersOfANodeNotRunningStartCountingWhenItEnters) {
  Scene* next = Scene::create();
  next->retain();  // kept across frames, as a host-held scene would be
  Probe* q = Probe::create(&fired, "q");
  next->addChild(q);
  q->scheduleOnce(SEL(a), 1.0f);  // built like a scene's init, before it runs
  step(120);
  EXPECT_TRUE(fired.empty());
  Director::getInstance()->replaceScene(next);
  step(1);  // the swap happens at the end of this frame
  step(60);
  EXPECT_EQ(framesOf(fired, "q.a"), (std::vector<uint64_t>{181}));
  next->release();
}

TEST_F(SchedulerTest, ANodeDestroyedByItsOwnCallbackGetsNothingMore) {
  Probe* q = Probe::create(&fired, "q");
  scene->addChild(q);
  q->schedule(SEL(a));
  q->schedule(SEL(b));
  q->onA = [&] { q->removeFromParent(); };  // the last reference goes
  step(5);
  EXPECT_EQ(framesOf(fired, "q.a"), (std::vector<uint64_t>{1}));
  EXPECT_TRUE(framesOf(fired, "q.b").empty());
}

TEST_F(SchedulerTest, FunctionTimersFollowTheSameIdentityRule) {
  Scheduler* s = Director::getInstance()->getScheduler();
  int n = 0;
  s->schedule([&](float) { ++n; }, p, "tick", 0.5f, false, 0, false);
  s->schedule([&](float) { n += 100; }, p, "tick", 0.1f, false, 0, false);  // already running
  step(60);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(s->isScheduled("tick", p));
  s->unschedule("tick", p);
  step(60);
  EXPECT_EQ(n, 2);
}

}  // namespace
