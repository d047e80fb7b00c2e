/*
 * Runs the program in an SDL window, played by a person or by a script. runWindow loads the
 * script, opens the Window, launches the application and then calls frame() until it returns
 * false, directly or through ScriptRunner. A frame handles the queued events, waits for its time,
 * steps the director and presents the texture. The director draws through a hook into an engine
 * renderer, whose pixels are copied to the texture. Script input is pushed as SDL events, so it
 * takes the same path through handle() as the mouse and keyboard.
 */
#include "desktop/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/Launch.h"
#include "desktop/ScriptFile.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

// A longer gap (a stall, a debugger) is charged as this much, so actions do not jump.
constexpr double kMaxFrameSeconds = 0.25;

class Window : public ScriptDriver {
 public:
  // Keeps a reference, so the Options must outlive the window.
  explicit Window(const Options& o) : options_(o) {}
  ~Window() override { close(); }

  // May return false with only some of the objects made; close(), which the destructor calls,
  // frees whatever exists.
  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "window: SDL cannot start: %s\n", SDL_GetError());
      return false;
    }
    window_ = SDL_CreateWindow("brindlewerks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_SHOWN);
    if (!window_) {
      std::fprintf(stderr, "window: cannot be created: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software drawing where no accelerated renderer is available.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::fprintf(stderr, "window: no renderer: %s\n", SDL_GetError());
      return false;
    }
    // The frame buffer is in window points; a high-density screen scales it up.
    SDL_RenderSetLogicalSize(renderer_, options_.width, options_.height);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, options_.width,
                                 options_.height);
    if (!texture_) {
      std::fprintf(stderr, "window: no texture: %s\n", SDL_GetError());
      return false;
    }
    frame_ = std::make_unique<engine::Renderer>(options_.width, options_.height);
    // Runs inside mainLoop. drawn_ tells frame() that there are new pixels to upload.
    engine::Director::getInstance()->setDrawHook([this](engine::Scene* scene) {
      frame_->render(scene);
      drawn_ = true;
    });
    // Starts the clock here; time spent launching falls into the first frame's delta, which
    // frame() limits.
    last_ = SDL_GetPerformanceCounter();
    return true;
  }

  // Can be called twice, as runWindow and the destructor both do: the pointers are nulled and the
  // subsystem is checked first. The hook goes first because it uses this object. The texture goes
  // before the renderer, since destroying an SDL renderer frees its textures as well.
  void close() {
    engine::Director::getInstance()->setDrawHook(nullptr);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  void setScripted(bool scripted) { scripted_ = scripted; }

  // --- one frame: events, the director at the clock's delta, present --------------------------------
  bool frame() override {
    for (SDL_Event e; SDL_PollEvent(&e);)
      if (!handle(e)) return false;
    // The wait measures from last_, so last_ may be moved on only after it. The delta then covers
    // the wait as well.
    waitForFrameTime();
    const uint64_t now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    // A stall of 3 seconds reaches the director as 0.25.
    dt = std::min(dt, kMaxFrameSeconds);
    drawn_ = false;
    engine::Director::getInstance()->mainLoop(static_cast<float>(dt));
    // If the director drew nothing, the texture keeps the last picture and present() shows it
    // again. A row is width * 4 bytes, four for each ARGB pixel.
    if (drawn_) SDL_UpdateTexture(texture_, nullptr, frame_->pixels(), options_.width * 4);
    present();
    ++frames_;
    // frames_ is already counted up, so this is the 60th frame, and the equality makes it happen
    // once.
    if (!options_.windowShot.empty() && frames_ == kWindowShotFrame) {
      if (readBack(options_.windowShot)) std::fprintf(stderr, "window: shot written to %s\n", options_.windowShot.c_str());
    }
    return true;
  }

  double frameInterval() const override {
    // A cap of 50 gives 0.02 seconds. Scripts count their frames by this value too.
    return options_.fpsCap > 0 ? 1.0 / options_.fpsCap : engine::Director::getInstance()->getAnimationInterval();
  }

  // Script input goes through the event queue exactly as the mouse and keyboard would.
  void touch(Phase phase, engine::Vec2 gl) override {
    // Script points have their origin at the bottom left, SDL's mouse events at the top left.
    const engine::Vec2 view = engine::Director::getInstance()->convertToUI(gl);
    SDL_Event e{};
    // The cast cuts off the fraction, so adding 0.5 rounds to the nearest pixel: 99.6 becomes 100.
    const int x = static_cast<int>(view.x + 0.5f), y = static_cast<int>(view.y + 0.5f);
    if (phase == Phase::Moved) {
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(window_);
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.type = phase == Phase::Began ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(window_);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = phase == Phase::Began ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    // Only queued here; the next frame() polls it and passes it to handle().
    SDL_PushEvent(&e);
  }

  void back() override {
    // Zeroing the event leaves repeat at 0, which handle() requires before it reports a back key.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
  }

  bool shot(const std::string& path) override { return readBack(path); }

 private:
  static constexpr uint64_t kWindowShotFrame = 60;

  // Returns false only for SDL_QUIT. fingerDown_ keeps touches in order: moves and an end are
  // passed on only after a begin, and a second press before the release is ignored.
  bool handle(const SDL_Event& e) {
    engine::Director* d = engine::Director::getInstance();
    switch (e.type) {
      case SDL_QUIT: return false;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
          fingerDown_ = true;
          sendTouch(&engine::Director::handleTouchesBegin, e.button.x, e.button.y);
        }
        break;
      case SDL_MOUSEMOTION:
        // Motion without the button held is mere hovering and is not a touch.
        if (fingerDown_) sendTouch(&engine::Director::handleTouchesMove, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
          fingerDown_ = false;
          sendTouch(&engine::Director::handleTouchesEnd, e.button.x, e.button.y);
        }
        break;
      case SDL_KEYDOWN:
        // Holding the key down sends repeats; they are dropped, so one press is one back.
        if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) d->handleBackKey();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            // A script keeps running whatever the window manager does with focus.
            if (!scripted_) enterBackground();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            // Minimizing can bring both a minimized and a focus event. background_ lets only the
            // first of each pair reach the application, and in a scripted run it stays false, so
            // nothing is sent here.
            enterForeground();
            break;
          default: break;
        }
        break;
      default: break;
    }
    return true;
  }

  // entry picks the director method, so begin, move and end share the same conversion. The mouse
  // is a single finger with id 0.
  void sendTouch(void (engine::Director::*entry)(int, const int[], const float[], const float[]), int x, int y) {
    engine::Director* d = engine::Director::getInstance();
    engine::Vec2 p(static_cast<float>(x), static_cast<float>(y));
    // SDL's window coordinates are top-left origin already; the view maps frame pixels to points.
    if (engine::GLView* view = d->getOpenGLView()) p = view->frameToDesign(p);
    const int ids[] = {0};
    const float xs[] = {p.x}, ys[] = {p.y};
    (d->*entry)(1, ids, xs, ys);
    // Stored after the conversion, so a later cancel can pass it on as it is.
    lastTouch_ = p;
  }

  void enterBackground() {
    if (background_) return;
    background_ = true;
    // The open touch is cancelled before the application is told. If the button comes up later,
    // handle() ignores it, as fingerDown_ is already false.
    if (fingerDown_) {
      // The finger cannot come up in a window that no longer has the mouse.
      fingerDown_ = false;
      engine::Director* d = engine::Director::getInstance();
      const int ids[] = {0};
      const float xs[] = {lastTouch_.x}, ys[] = {lastTouch_.y};
      d->handleTouchesCancel(1, ids, xs, ys);
    }
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
  }

  void enterForeground() {
    if (!background_) return;
    background_ = false;
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
  }

  void waitForFrameTime() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // In the background the director stands still; no need to spin at the frame rate.
    const double interval = background_ ? 0.1 : frameInterval();
    for (;;) {
      const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_) / freq;
      const double left = interval - elapsed;
      if (left <= 0) return;
      // Sleeps to about a millisecond short of the target, because a sleep can overrun, and spins
      // through the rest. With 16.7 ms left it sleeps 15, and the last 1.7 are spun.
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
  }

  void present() {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Reads the window's pixels back (what the screen shows, not the engine's frame buffer).
  bool readBack(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // Draws the picture again, because SDL does not keep the back buffer's content after a
    // present. The read must therefore come before the present below.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // The viewport of a logical size would cut the read to it; read the whole output.
    SDL_RenderSetViewport(renderer_, nullptr);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    SDL_RenderPresent(renderer_);
    // Puts back the scaling that the viewport reset above disturbed, so the next frame is placed
    // as before.
    SDL_RenderSetLogicalSize(renderer_, options_.width, options_.height);
    if (!ok) {
      engine::logLine(std::string("window: cannot read the window back: ") + SDL_GetError());
      return false;
    }
    return engine::Image::savePng(path, pixels.data(), w, h, w * 4);
  }

  const Options& options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<engine::Renderer> frame_;
  uint64_t last_ = 0;
  uint64_t frames_ = 0;
  bool drawn_ = false;
  bool fingerDown_ = false;
  bool background_ = false;
  bool scripted_ = false;
  engine::Vec2 lastTouch_;
};

}  // namespace

int runWindow(const Options& o) {
  std::optional<std::vector<ScriptCommand>> commands;
  if (!o.script.empty()) {
    // Loaded before any window opens, so a bad script ends the program with status 2 and shows
    // nothing.
    commands = loadScript(o.script);
    if (!commands) return 2;
  }

  Window window(o);
  if (!window.open()) return 1;
  window.setScripted(commands.has_value());

  engine::AudioEngine::setInstance(std::make_unique<engine::SdlAudioEngine>());
  // A message box blocks until somebody closes it, which would hang a scripted run, so scripts get
  // no handler.
  if (!commands) {
    engine::setMessageBoxHandler([](const std::string& msg, const std::string& title) {
      engine::logLine("message box: " + title + ": " + msg);
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), msg.c_str(), nullptr);
    });
  }

  std::optional<ScriptRunner> runner;
  // Made before the engine is configured, so the runner also collects what is logged during the
  // launch.
  if (commands) runner.emplace();
  configureEngine(o);
  auto app = launchApplication(o.width, o.height);

  int status = 0;
  if (runner) status = runner->run(*commands, window, o.shotsDir);
  else
    while (window.frame()) {
    }

  // The application goes first, while the audio engine and the window still exist. SDL_Quit comes
  // last, as it shuts down all of SDL; the window's destructor then calls close() again and finds
  // nothing left to free.
  shutDown(app);
  engine::setMessageBoxHandler(nullptr);
  engine::AudioEngine::setInstance(nullptr);
  window.close();
  SDL_Quit();
  return status;
}

}  // namespace desktop
