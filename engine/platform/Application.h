#pragma once
// The application delegate's base. The host creates the delegate, then calls run() once: it calls the
// launch handler. Background and foreground handlers are called by the host on the game thread.
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  // The delegate alive now, or null.
  static Application* getInstance();

  // Calls the launch handler the first time; 0 when it succeeded.
  int run();
  bool hasLaunched() const { return launched_; }
  void setAnimationInterval(double seconds);
  // The host's two-letter language code; empty when unknown.
  std::string getCurrentLanguageCode() const;
  TargetPlatform getTargetPlatform() const { return engine::getTargetPlatform(); }

 private:
  bool launched_ = false;
  bool launchResult_ = false;
};

}  // namespace engine
