/*
 * Prepares the engine and starts and ends the application for the hosts. configureEngine sets the
 * seed, the asset and data paths and the language; launchApplication then makes the view and the
 * delegate and runs it; shutDown takes both down again. configureEngine comes first, because the
 * launch already builds a scene, which may use those settings. If the game's AppDelegate.h is not
 * on the include path, DemoApp takes its place with a one-box scene that logs touches and the back
 * key.
 */
#include "desktop/Launch.h"

#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"

// The game library brings its include directory; without it the program shows a small demo.
#if __has_include("AppDelegate.h")
#include "AppDelegate.h"
#define BRINDLE_HAS_GAME 1
#else
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#endif

namespace desktop {

namespace {

#ifndef BRINDLE_HAS_GAME
class DemoLayer : public engine::Layer {
 public:
  static DemoLayer* create() {
    auto* l = new DemoLayer();
    // A layer that fails init is deleted here, and create returns null. On success the layer is
    // autoreleased, so the caller must not delete it.
    if (!l->init()) {
      delete l;
      return nullptr;
    }
    l->autorelease();
    return l;
  }
  bool init() override {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // With a window size of 1024x768 the box is 512x384, placed at 256,192.
    if (auto* box = engine::LayerColor::create(engine::Color4B(40, 120, 200, 255), win.width / 2, win.height / 2)) {
      box->setPosition(win.width / 4, win.height / 4);
      addChild(box);
    }
    return true;
  }
  void onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) override { engine::logLine("demo: touch"); }
  void onBackKey() override { engine::logLine("demo: back"); }
};

class DemoApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = DemoLayer::create();
    if (!scene || !layer) return false;
    scene->addChild(layer);
    engine::Director::getInstance()->runWithScene(scene);
    engine::logLine("demo scene running");
    return true;
  }
  void applicationDidEnterBackground() override { engine::Director::getInstance()->stopAnimation(); }
  void applicationWillEnterForeground() override { engine::Director::getInstance()->startAnimation(); }
};
#endif

}  // namespace

void configureEngine(const Options& o) {
  // The optional is tested, not the number, so a seed of 0 is a real seed.
  if (o.seed) engine::seedRandom(*o.seed);

  std::error_code ec;
  // With the error code overload a bad path gives false instead of an exception, and the launch
  // goes on.
  if (!std::filesystem::is_directory(o.assetsDir, ec))
    engine::logLine("assets: no directory " + o.assetsDir + " (pictures and sounds will be missing)");
  engine::FileUtils::instance().setSearchPaths({o.assetsDir});

  engine::FileUtils::instance().setWritablePath(o.dataDir);
  engine::SettingsStore::getInstance().reload();

  const std::string lang = o.lang ? *o.lang : languageFromEnvironment();
  // The lambda holds its own copy of the string, because it is called after this function has
  // returned.
  engine::setDeviceLanguageProvider([lang] { return lang; });
}

std::unique_ptr<engine::Application> launchApplication(int width, int height) {
  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = engine::GLView::create("brindlewerks");
  // The view gets its size and goes to the director before run, since scenes built at launch read
  // the window size, as DemoLayer does.
  view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
  director->setOpenGLView(view);
#ifdef BRINDLE_HAS_GAME
  std::unique_ptr<engine::Application> app = std::make_unique<AppDelegate>();
#else
  std::unique_ptr<engine::Application> app = std::make_unique<DemoApp>();
#endif
  // A failed launch is logged but the delegate is returned all the same, so the caller still has
  // something to pass to shutDown.
  if (app->run() != 0) engine::logLine("launch: the application did not finish launching");
  return app;
}

void shutDown(std::unique_ptr<engine::Application>& app) {
  engine::Director::getInstance()->reset();
  app.reset();
}

}  // namespace desktop
