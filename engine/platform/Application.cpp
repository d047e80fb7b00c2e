#include "engine/platform/Application.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
}

Application::Application() {
  if (g_instance) log("a second application object replaces the first");
  g_instance = this;
}

Application::~Application() {
  if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

int Application::run() {
  // A GL context rebuild calls the host's start-up path again; the launch must not run twice.
  if (!launched_) {
    launched_ = true;
    launchResult_ = applicationDidFinishLaunching();
  }
  return launchResult_ ? 0 : 1;
}

void Application::setAnimationInterval(double seconds) { Director::getInstance()->setAnimationInterval(seconds); }

std::string Application::getCurrentLanguageCode() const { return getDeviceLanguageCode(); }

}  // namespace engine
