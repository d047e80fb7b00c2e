#pragma once
// A headless game: the engine fixture plus a fresh settings store in a temporary writable directory,
// the simulated audio player, fresh process-wide game state, no device language, and a recorder of
// every attempted Java call. Each stepped frame also moves the simulated audio clock on.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Globals.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "support/EngineFixture.h"
#include "support/TestPaths.h"

// The picture a sprite shows (empty for other nodes and missing pictures).
inline std::string pictureOf(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  return sprite && sprite->getTexture() ? sprite->getTexture()->getName() : std::string();
}

// The centre of a node's content in window points.
inline engine::Vec2 worldCentre(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

struct JavaCall {
  std::string classPath, method, arg;
  bool operator==(const JavaCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const JavaCall& c) {
  return os << c.classPath << "." << c.method << "(\"" << c.arg << "\")";
}

struct GameFixture : EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    resetGlobals();
    dataDir_ = testing_support::makeTempDir("brindle-game");
    engine::FileUtils::instance().setWritablePath(dataDir_);
    engine::SettingsStore::getInstance().resetForTests(dataDir_);
    auto audio = std::make_unique<engine::SimulatedAudioEngine>();
    audio_ = audio.get();
    engine::AudioEngine::setInstance(std::move(audio));
    engine::setDeviceLanguageProvider(nullptr);
    engine::setMessageBoxHandler(nullptr);
    engine::JniHelper::setCallRecorder(
        [this](const std::string& cls, const std::string& method, const std::string& arg) {
          calls_.push_back({cls, method, arg});
        });
  }

  void TearDown() override {
    engine::JniHelper::setCallRecorder(nullptr);
    engine::setDeviceLanguageProvider(nullptr);
    engine::setMessageBoxHandler(nullptr);
    EngineFixture::TearDown();
    engine::AudioEngine::setInstance(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // The simulated player keeps time with the frames, as the headless host does.
  void afterFrame() override { audio_->advance(kFrame); }

  engine::SimulatedAudioEngine& audio() { return *audio_; }
  const engine::SimulatedAudioEngine& audio() const { return *audio_; }
  // How often `file` was started, and whether an effect of it plays now.
  int plays(const std::string& file) const {
    const auto& h = audio_->history();
    return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const auto& r) { return r.file == file; }));
  }
  bool playing(const std::string& file) const {
    for (const auto& e : audio_->playingEffects())
      if (e.file == file) return true;
    return false;
  }
  // The latest start of `file`, and the start on the clock of its n-th play (from 1); null or -1
  // when there is none.
  const engine::SimulatedAudioEngine::PlayRecord* lastPlay(const std::string& file) const {
    const auto& h = audio_->history();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
      if (it->file == file) return &*it;
    return nullptr;
  }
  double startOf(const std::string& file, int n = 1) const {
    for (const auto& r : audio_->history())
      if (r.file == file && --n == 0) return r.startedAt;
    return -1;
  }

  // Times from a mark, set just before the frame that runs the handler under test (or at a direct
  // call between frames): a timer of d seconds set there fires in the frame that ends d s later.
  void markNow() { mark_ = audio_->now(); }
  void markAt(double clock) { mark_ = clock; }
  double mark() const { return mark_; }
  double sinceMark() const { return audio_->now() - mark_; }
  void stepTo(double t) {
    const long n = std::lround((t - sinceMark()) * 60.0);
    if (n > 0) step(static_cast<int>(n));
  }
  // Nothing one frame before t, the effect by t plus one frame.
  template <class F>
  void expectAt(double t, F happened, const char* what) {
    stepTo(t - kFrame);
    EXPECT_FALSE(happened()) << what << " already one frame before " << t << " s";
    stepTo(t + kFrame);
    EXPECT_TRUE(happened()) << what << " not by one frame after " << t << " s";
  }

  engine::SettingsStore& settings() { return engine::SettingsStore::getInstance(); }
  const std::string& dataDir() const { return dataDir_; }

  const std::vector<JavaCall>& javaCalls() const { return calls_; }
  std::vector<std::string> javaMethods() const {
    std::vector<std::string> names;
    for (const JavaCall& c : calls_) names.push_back(c.method);
    return names;
  }
  void clearJavaCalls() { calls_.clear(); }

 private:
  std::string dataDir_;
  engine::SimulatedAudioEngine* audio_ = nullptr;
  double mark_ = 0;
  std::vector<JavaCall> calls_;
};
