// Frames, scene changes, animation stop/start, posted work, the pool, the action manager and the
// platform services.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Shared by the actions and layers below, which append to it as their hooks run, so its order
// shows the order of calls within a frame. SetUp empties it, and tests clear it again to leave out
// entries from their own preparation.
std::vector<std::string> g_log;

// A timed action that records its hooks.
class Recorder : public ActionInterval {
 public:
  // The result belongs to the autorelease pool, which lets go at the end of the frame. Run it on a
  // node or hold a reference before then.
  static Recorder* create(float duration, const std::string& name, std::function<void()> onStep = nullptr) {
    auto* a = new Recorder();
    a->initWithDuration(duration);
    a->name_ = name;
    a->onStep_ = std::move(onStep);
    a->autorelease();
    return a;
  }
  // The copy shares the name and callback but starts with its own lastT of -1.
  Action* clone() const override { return create(duration_, name_, onStep_); }
  Action* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    g_log.push_back(name_ + ":start");
  }
  // Reached when an action finishes, not when it is removed early, so a ":stop" entry in the log
  // means it ran to its end.
  void stop() override {
    g_log.push_back(name_ + ":stop");
    ActionInterval::stop();
  }
  // t is the progress from 0 to 1, not seconds. The step is logged before the callback runs, so
  // entries made by the callback follow it.
  void update(float t) override {
    g_log.push_back(name_ + ":step");
    lastT = t;
    if (onStep_) onStep_();
  }
  // Lies outside the 0 to 1 progress range, so an action that has not stepped can be told apart.
  float lastT = -1;

 private:
  std::string name_;
  std::function<void()> onStep_;
};

class GameLayer : public Layer {
 public:
  // The destructor writes through the flag pointer, so the flag has to outlive the layer. As with
  // the actions, only the pool holds the result until it is added to a parent.
  static GameLayer* create(const std::string& name, bool* destroyed = nullptr) {
    auto* l = new GameLayer();
    l->init();
    l->setName(name);
    l->destroyed_ = destroyed;
    l->autorelease();
    return l;
  }
  ~GameLayer() override {
    if (destroyed_) *destroyed_ = true;
  }
  void tick(float) { g_log.push_back(getName() + ":tick"); }
  void onTouchesBegan(const std::vector<Touch*>&, Event*) override {
    if (onBegan) onBegan();
  }
  std::function<void()> onBegan;

 private:
  bool* destroyed_ = nullptr;
};

struct DirectorTest : EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    g_log.clear();
    scene = Scene::create();
    layer = GameLayer::create("old", &oldDestroyed);
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
  }
  // Plain pointers that hold no reference: once the scene is replaced or reset they may only be
  // compared, not followed.
  Scene* scene = nullptr;
  GameLayer* layer = nullptr;
  bool oldDestroyed = false;
  bool newDestroyed = false;
};

TEST_F(DirectorTest, ReplaceSceneSwapsAtTheFrameBoundary) {
  Director* d = Director::getInstance();
  layer->schedule(schedule_selector(GameLayer::tick));
  // Without this the touch below would not reach onBegan, and no scene change would be requested.
  layer->setTouchEnabled(true);
  step();  // the old scene is no longer held by the pool, only by the director
  Scene* next = nullptr;
  bool sawOldAfterCall = false;
  layer->onBegan = [&] {
    next = Scene::create();
    next->addChild(GameLayer::create("new", &newDestroyed));
    // Only records the request. The running scene is still the old one when the call returns, so
    // the callback can safely finish on its own layer.
    d->replaceScene(next);
    sawOldAfterCall = d->getRunningScene() == scene;  // code after the call still runs on the old scene
  };
  bool oldGoneWhenDrawn = false;
  // Notes whether the old layer was already destroyed when the new scene is drawn, which shows
  // that the two do not overlap on screen or in memory at that point.
  d->setDrawHook([&](Scene* s) {
    if (s == next) oldGoneWhenDrawn = oldDestroyed;
  });
  g_log.clear();
  touchDown(0, Vec2(5, 5));  // the frame of the request: old timers still fire in it
  EXPECT_TRUE(sawOldAfterCall);
  // A single tick: the old timer fires once in the frame of the request and not again, even over
  // the ten frames that follow.
  EXPECT_EQ(g_log, (std::vector<std::string>{"old:tick"}));
  EXPECT_EQ(d->getRunningScene(), next);
  EXPECT_TRUE(oldDestroyed) << "released right after the swap";
  EXPECT_TRUE(oldGoneWhenDrawn);
  step(10);
  EXPECT_EQ(g_log, (std::vector<std::string>{"old:tick"}));
  EXPECT_FALSE(newDestroyed);
}

TEST_F(DirectorTest, ReplaceWithNullKeepsTheSceneAndLogsOneLine) {
  // Cleared before the failed build, so the one line expected below covers both that call and the
  // null request.
  clearLog();
  // A layer that failed to build gives no scene at all.
  Scene* failed = Scene::createWithLayer(nullptr);
  EXPECT_EQ(failed, nullptr);
  Director::getInstance()->replaceScene(failed);
  step();
  EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
  EXPECT_EQ(logLines().size(), 1u);
  EXPECT_FALSE(oldDestroyed);
}

TEST_F(DirectorTest, TheLastRequestOfAFrameWinsAndTheOtherNeverEnters) {
  bool firstDestroyed = false;
  Scene* first = Scene::create();
  GameLayer* firstLayer = GameLayer::create("first", &firstDestroyed);
  first->addChild(firstLayer);
  // A probe: had this scene entered even for one of the three frames, its zero-delay timer would
  // have logged a tick.
  firstLayer->scheduleOnce(schedule_selector(GameLayer::tick), 0);
  Scene* second = Scene::create();
  Director::getInstance()->replaceScene(first);
  Director::getInstance()->replaceScene(second);
  step(3);
  EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
  // Once the second request takes its place, nothing but the pool holds the first scene, and the
  // pool lets go at the end of the frame.
  EXPECT_TRUE(firstDestroyed);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(DirectorTest, StoppedAnimationFreezesAndResumeDoesNotChargeThePause) {
  Director* d = Director::getInstance();
  Recorder* a = Recorder::create(1.0f, "move");
  layer->runAction(a);
  layer->schedule(schedule_selector(GameLayer::tick), 0.5f);
  step(15);
  const double t0 = d->getTotalTime();
  const auto frames0 = d->getTotalFrames();
  d->stopAnimation();
  EXPECT_FALSE(d->isAnimating());
  g_log.clear();
  // Ten seconds of host time go by in these calls, and none of it may reach the clock, the frame
  // count, the action or the timer.
  for (int i = 0; i < 100; ++i) d->mainLoop(0.1f);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(d->getTotalTime(), t0);
  EXPECT_EQ(d->getTotalFrames(), frames0);
  d->startAnimation();
  // Counts as a single 1/60 s frame. Taken at face value, the 10 s would finish the move and fire
  // the half-second timer.
  d->mainLoop(10.0f);  // the host's clock saw the whole pause
  EXPECT_NEAR(d->getTotalTime() - t0, 1.0 / 60, 1e-9);
  // 15 frames before the stop and one after it make 16. The timer needs 30, so only the move shows
  // in the log.
  EXPECT_NEAR(a->lastT, 16.0f / 60, 1e-4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"move:step"}));
}

TEST_F(DirectorTest, PostedFunctionsRunAtTheStartOfTheNextFrameInOrder) {
  Director* d = Director::getInstance();
  std::vector<int> order;
  std::atomic<int> posted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads are running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The vector needs no lock: the threads only post, and the functions that append to it run
        // later, on the thread that calls step().
        d->performFunctionInGameThread([&order, t, i] { order.push_back(t * 1000 + i); });
        ++posted;
      }
    });
  }
  // Joining first guarantees that all the posts are in before the frame that must run them, and
  // that the empty check is not a race.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(order.empty());
  // Runs before the actions of the same frame, and work posted by posted work waits a frame.
  layer->runAction(Recorder::create(1.0f, "act"));
  d->performFunctionInGameThread([&] {
    g_log.push_back("posted");
    d->performFunctionInGameThread([&] { g_log.push_back("posted later"); });
  });
  // Drops the "act:start" entry, which runAction logged straight away.
  g_log.clear();
  step();
  EXPECT_EQ(order.size(), 200u);
  for (int t = 0; t < 4; ++t) {
    int last = -1;
    // Each value carries its thread and its place: 2049 is item 49 of thread 2. Order is required
    // within one thread, while posts of different threads may interleave freely.
    for (int v : order)
      if (v / 1000 == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"posted", "act:step"}));
  step();
  EXPECT_EQ(g_log.back(), "act:step");
  // After two frames the log reads "posted", "act:step", "posted later", "act:step", so index 2 is
  // the first entry of the second frame.
  EXPECT_EQ(g_log[2], "posted later");
}

TEST_F(DirectorTest, ThePoolIsDrainedEveryFrame) {
  bool destroyed = false;
  // The result is dropped on purpose, which leaves the pool as its only holder.
  GameLayer::create("loose", &destroyed);
  EXPECT_FALSE(destroyed);
  step();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

TEST_F(DirectorTest, ActionsStepBeforeTimersInAFrame) {
  Recorder* a = Recorder::create(1.0f, "act");
  // Scheduled before the action is started, so the order checked below cannot come from the order
  // of registration.
  layer->schedule(schedule_selector(GameLayer::tick));
  layer->runAction(a);
  g_log.clear();
  step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"act:step", "old:tick"}));
}

TEST_F(DirectorTest, ResetEndsTheSceneAndANewRunWorks) {
  Director* d = Director::getInstance();
  layer->schedule(schedule_selector(GameLayer::tick));
  // Still waiting when reset is called. It must be thrown away and not run in the first frame
  // afterwards.
  d->performFunctionInGameThread([] { g_log.push_back("should not run"); });
  d->reset();
  // No frame has been stepped in this test, so reset itself must let go of the scene, including
  // the hold the pool has had since SetUp.
  EXPECT_TRUE(oldDestroyed);
  EXPECT_EQ(d->getRunningScene(), nullptr);
  g_log.clear();
  // A frame without a running scene is allowed and does nothing visible.
  step();
  EXPECT_TRUE(g_log.empty());
  Scene* s = Scene::create();
  GameLayer* l = GameLayer::create("again");
  s->addChild(l);
  d->runWithScene(s);
  l->schedule(schedule_selector(GameLayer::tick));
  step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"again:tick"}));
}

// --- action manager ---------------------------------------------------------------------------------

TEST_F(DirectorTest, ALoneActionStartsInTheRunCallAndActionsStepInStartOrder) {
  layer->runAction(Recorder::create(1.0f, "b"));
  // No frame has passed yet, so the start hook ran inside runAction itself.
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:start"}));
  Node* other = Node::create();
  layer->addChild(other);
  other->runAction(Recorder::create(1.0f, "other"));
  layer->runAction(Recorder::create(1.0f, "a"));
  g_log.clear();
  step();
  // Stepping goes node by node, in the order the nodes got their first action, then by start order
  // within a node. That puts "a" ahead of "other" although it was started later.
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:step", "a:step", "other:step"}));
}

TEST_F(DirectorTest, FinishedActionsAreStoppedAndGoneWithinTheirLastStep) {
  struct Case {
    float duration;
    int framesToFinish;
  };
  // At 60 frames a second 0.1 s takes 6 frames and 0.5 s takes 30. A zero duration still needs one
  // frame, as starting an action does not finish it.
  for (const Case& c : std::vector<Case>{{0.0f, 1}, {0.1f, 6}, {0.5f, 30}}) {
    SCOPED_TRACE(c.duration);
    g_log.clear();
    RefPtr<Recorder> a = Recorder::create(c.duration, "x");  // read after the manager lets it go
    layer->runAction(a);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
    // Stops one frame short of the end, which for the zero duration means no frame at all, so the
    // action must still be counted.
    step(c.framesToFinish - 1);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
    step();
    // Compared exactly: the last step has to deliver full progress, not a value just below or
    // above it from adding up frame times.
    EXPECT_EQ(a->lastT, 1.0f);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(g_log.back(), "x:stop");
  }
}

TEST_F(DirectorTest, RemovingActionsEarlyDoesNotStopThem) {
  layer->runAction(Recorder::create(1.0f, "a"));
  layer->runAction(Recorder::create(1.0f, "b"));
  step();
  layer->stopAllActions();
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
  // More than the 60 frames either action would need, so one that was still held would have
  // finished and logged a stop.
  step(100);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:start", "b:start", "a:step", "b:step"}));
}

TEST_F(DirectorTest, ActionsMayStopActionsAndRemoveNodesFromInsideTheirStep) {
  Node* other = Node::create();
  layer->addChild(other);
  // The callback is stored in the action it removes, so the manager has to keep that action alive
  // until its update returns, and must cope with its lists changing during the walk.
  Recorder* killer = Recorder::create(1.0f, "killer", [&] {
    layer->stopAllActions();  // itself included
    other->removeFromParent();  // destroys it
    layer->runAction(Recorder::create(0.0f, "fresh"));  // waits for the next frame
  });
  layer->runAction(killer);
  layer->runAction(Recorder::create(1.0f, "later"));
  other->runAction(Recorder::create(1.0f, "victim"));  // steps after the layer's actions
  g_log.clear();
  step();
  // "later" and "victim" were due in this same frame but are gone before their turn. The new
  // action is started at once yet not stepped.
  EXPECT_EQ(g_log, (std::vector<std::string>{"killer:step", "fresh:start"}));
  step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"killer:step", "fresh:start", "fresh:step", "fresh:stop"}));
}

TEST_F(DirectorTest, ActionsOfANodeNotRunningWaitUntilItEnters) {
  Node* n = Node::create();
  n->retain();  // held across frames before it joins the tree
  Recorder* a = Recorder::create(1.0f, "a");
  n->runAction(a);  // starts now, steps once it runs
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  step(10);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:start"}));
  layer->addChild(n);
  step();
  // Progress is one frame and not eleven: the time spent outside the tree is not charged to the
  // action.
  EXPECT_NEAR(a->lastT, 1.0f / 60, 1e-6);
  n->removeFromParent();
  // Still only the start and one step, as leaving the tree does not log a stop.
  EXPECT_EQ(g_log.size(), 2u);
  // Balances the retain above, which kept the node alive once it had left its parent.
  n->release();
}

// --- platform services -------------------------------------------------------------------------------

class TestApp : public Application {
 public:
  // Counts its calls so that a second run() can be shown not to launch again; true reports a
  // successful launch.
  bool applicationDidFinishLaunching() override {
    ++launches;
    return true;
  }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
  int launches = 0;
};

TEST_F(DirectorTest, ApplicationLaunchesOnceAndAsksTheHostForTheLanguage) {
  {
    // Lives in an inner block so that its destructor runs before the last check, which expects the
    // global instance to be cleared.
    TestApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    app.setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 30);
    struct Case {
      const char* host;
      const char* code;
    };
    // Only the part before the first underscore or hyphen is kept, so "en_US.UTF-8" becomes "en"
    // and "pt-BR" becomes "pt". An empty answer stays empty.
    for (const Case& c : std::vector<Case>{{"fr", "fr"}, {"en_US.UTF-8", "en"}, {"pt-BR", "pt"}, {"", ""}}) {
      setDeviceLanguageProvider([&] { return std::string(c.host); });
      EXPECT_EQ(app.getCurrentLanguageCode(), c.code);
    }
    // The provider refers to the loop's case, which no longer exists here, so it is removed before
    // the language is asked for again.
    setDeviceLanguageProvider(nullptr);
    EXPECT_EQ(app.getCurrentLanguageCode(), "");
  }
  EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST_F(DirectorTest, MessageBoxAndNotificationsReachTheirHooks) {
  clearLog();
  messageBox("Video is ready", "Notice");
  // With no handler set, the message goes to the log with the title first, although the call takes
  // the text first.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"message box: Notice: Video is ready"}));
  std::string shown;
  setMessageBoxHandler([&](const std::string& m, const std::string& t) { shown = t + "|" + m; });
  messageBox("m", "t");
  // The handler writes to a local string, so it must be taken out before the test returns.
  setMessageBoxHandler(nullptr);
  EXPECT_EQ(shown, "t|m");

  auto& nc = NotificationCenter::getInstance();
  int got = 0;
  // Only its address is used, as the key under which the observer is added and later removed.
  int owner = 0;
  nc.addObserver(&owner, "event_come_to_foreground", [&](Ref* obj) {
    EXPECT_EQ(obj, nullptr);
    ++got;
  });
  nc.postNotification("event_come_to_foreground", nullptr);
  nc.postNotification("other");
  nc.removeAllObservers(&owner);
  nc.postNotification("event_come_to_foreground", nullptr);
  // Of the three posts only the first counts: the second has another name and the third comes
  // after the removal.
  EXPECT_EQ(got, 1);
}

}  // namespace

// Runs are repeatable for a given seed: the same seed gives the same values, another seed others.
TEST(RandomTest, SeedMakesTheSequenceRepeatable) {
  // Reseeds before each run of 16 values, so no draw depends on what was drawn earlier.
  auto draw = [](uint64_t seed) {
    seedRandom(seed);
    std::vector<uint32_t> v;
    // Qualified because some platforms declare a global function of the same name, which the using
    // directive would make ambiguous.
    for (int i = 0; i < 16; ++i) v.push_back(engine::arc4random());
    return v;
  };
  const std::vector<uint32_t> first = draw(7);
  EXPECT_EQ(draw(7), first);
  EXPECT_NE(draw(8), first);
  // Zero must be a seed of its own and not be quietly treated as 1.
  EXPECT_NE(draw(0), draw(1));
  // Values spread over the whole 32-bit range, not just the low bits.
  seedRandom(3);
  uint32_t high = 0;
  // ORs the top four bits of 64 values. A generator that left one of them at 0 would fail, and the
  // fixed seed makes the result the same on each run.
  for (int i = 0; i < 64; ++i) high |= engine::arc4random() & 0xf0000000u;
  EXPECT_EQ(high, 0xf0000000u);
}
