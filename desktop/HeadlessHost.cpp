#include "desktop/HeadlessHost.h"

#include <memory>

#include "desktop/Launch.h"
#include "desktop/ScriptFile.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

class HeadlessDriver : public ScriptDriver {
 public:
  HeadlessDriver(engine::SimulatedAudioEngine& audio, int width, int height)
      : audio_(audio), width_(width), height_(height) {}

  bool frame() override {
    engine::Director* d = engine::Director::getInstance();
    d->mainLoop(static_cast<float>(kStep));
    // The sounds' clock stands still while the game is in the background, like the game's.
    if (d->isAnimating()) audio_.advance(kStep);
    return true;
  }
  double frameInterval() const override { return kStep; }

  void touch(Phase phase, engine::Vec2 gl) override {
    engine::Director* d = engine::Director::getInstance();
    const engine::Vec2 view = d->convertToUI(gl);
    const int ids[] = {0};
    const float xs[] = {view.x}, ys[] = {view.y};
    switch (phase) {
      case Phase::Began: d->handleTouchesBegin(1, ids, xs, ys); break;
      case Phase::Moved: d->handleTouchesMove(1, ids, xs, ys); break;
      case Phase::Ended: d->handleTouchesEnd(1, ids, xs, ys); break;
    }
  }
  void back() override { engine::Director::getInstance()->handleBackKey(); }

  bool shot(const std::string& path) override {
    // Frames are drawn only for shots, so a long script costs little more than its game logic.
    if (!renderer_) renderer_ = std::make_unique<engine::Renderer>(width_, height_);
    renderer_->render(engine::Director::getInstance()->getRunningScene());
    return renderer_->saveFrame(path);
  }

 private:
  static constexpr double kStep = 1.0 / 60;
  engine::SimulatedAudioEngine& audio_;
  int width_, height_;
  std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace

int runHeadless(const Options& o) {
  const auto commands = loadScript(o.script);
  if (!commands) return 2;

  auto simulated = std::make_unique<engine::SimulatedAudioEngine>();
  engine::SimulatedAudioEngine& audio = *simulated;
  engine::AudioEngine::setInstance(std::move(simulated));

  // Listening starts before the launch so that the first expect can see what the launch logged.
  ScriptRunner runner;
  configureEngine(o);
  auto app = launchApplication(o.width, o.height);
  HeadlessDriver driver(audio, o.width, o.height);
  const int status = runner.run(*commands, driver, o.shotsDir);
  shutDown(app);
  engine::AudioEngine::setInstance(nullptr);
  return status;
}

}  // namespace desktop
