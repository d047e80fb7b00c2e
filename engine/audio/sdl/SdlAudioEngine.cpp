#include "engine/audio/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// The mixer's finished callback is a plain function: it finds the player through this pointer.
std::atomic<SdlAudioEngine*> g_active{nullptr};
constexpr int kInitialChannels = 16;
int toMixVolume(float v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

SdlAudioEngine::SdlAudioEngine() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log("audio: SDL audio cannot start (%s); sounds stay silent", SDL_GetError());
      return;
    }
    ownsSubsystem_ = true;
  }
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("audio: audio device cannot be opened (%s); sounds stay silent", Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kInitialChannels);
  owner_.assign(kInitialChannels, 0);
  g_active.store(this);
  Mix_ChannelFinished(&SdlAudioEngine::onChannelFinished);
  Mix_VolumeMusic(toMixVolume(musicVolume_));
}

SdlAudioEngine::~SdlAudioEngine() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_ChannelFinished(nullptr);
    g_active.store(nullptr);
    for (auto& [path, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    for (auto& [path, music] : tracks_)
      if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioEngine::onChannelFinished(int channel) {
  SdlAudioEngine* self = g_active.load();
  if (!self) return;
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (channel >= 0 && static_cast<std::size_t>(channel) < self->owner_.size()) self->owner_[channel] = 0;
}

Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  // A file that does not decode is remembered as such, so it is not decoded again on every play.
  chunks_.emplace(path, chunk);
  return chunk;
}

Mix_Music* SdlAudioEngine::musicFor(const std::string& path) {
  auto it = tracks_.find(path);
  if (it != tracks_.end()) return it->second;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  tracks_.emplace(path, music);
  return music;
}

// ---- music -------------------------------------------------------------------------------------

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  if (!open_) return;
  const std::string path = FileUtils::instance().fullPathForFilename(file);
  Mix_Music* music = path.empty() ? nullptr : musicFor(path);
  if (!music) {
    // The new track takes the place of the old one even when it cannot be played.
    Mix_HaltMusic();
    log("audio: cannot play music \"%s\" (missing or not decodable)", file.c_str());
    return;
  }
  // Replaces the current track from the start; 0 loops plays the track once.
  if (Mix_PlayMusic(music, loop ? -1 : 0) != 0)
    log("audio: cannot play music \"%s\": %s", file.c_str(), Mix_GetError());
  Mix_VolumeMusic(toMixVolume(musicVolume_));
}

void SdlAudioEngine::stopBackgroundMusic() {
  if (open_) Mix_HaltMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  if (open_) Mix_VolumeMusic(toMixVolume(musicVolume_));
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const { return open_ && Mix_PlayingMusic() != 0; }

// ---- effects -----------------------------------------------------------------------------------

int SdlAudioEngine::freeChannel() {
  // Only this thread starts sounds, so a channel that is idle now stays idle until we use it. Its
  // previous sound's finished callback has run by then (the mixer calls it under its own lock).
  int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ++ch)
    if (!Mix_Playing(ch)) return ch;
  const int grown = Mix_AllocateChannels(count * 2);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    owner_.resize(static_cast<std::size_t>(grown), 0);
  }
  return grown > count ? count : -1;
}

unsigned SdlAudioEngine::playEffect(const std::string& file, bool loop) {
  const unsigned id = nextEffectId();
  if (!open_) return id;
  const std::string path = FileUtils::instance().fullPathForFilename(file);
  Mix_Chunk* chunk = path.empty() ? nullptr : chunkFor(path);
  if (!chunk) {
    log("audio: cannot play effect \"%s\" (missing or not decodable)", file.c_str());
    return id;
  }
  const int ch = freeChannel();
  if (ch < 0) {
    log("audio: no free channel for \"%s\"", file.c_str());
    return id;
  }
  // The owner is set before the sound starts, so a sound that ends at once still clears it.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    owner_[static_cast<std::size_t>(ch)] = id;
  }
  Mix_Volume(ch, toMixVolume(effectsVolume_));
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
    log("audio: cannot play effect \"%s\": %s", file.c_str(), Mix_GetError());
    std::lock_guard<std::mutex> lock(mutex_);
    if (owner_[static_cast<std::size_t>(ch)] == id) owner_[static_cast<std::size_t>(ch)] = 0;
  }
  return id;
}

void SdlAudioEngine::stopEffect(unsigned id) {
  if (id == 0 || !open_) return;
  int channel = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(owner_.begin(), owner_.end(), id);
    if (it != owner_.end()) channel = static_cast<int>(it - owner_.begin());
  }
  // Halting outside the lock: the callback it triggers takes the lock itself.
  if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioEngine::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  if (open_) Mix_Volume(-1, toMixVolume(effectsVolume_));
}

bool SdlAudioEngine::isEffectPlaying(unsigned id) const {
  if (id == 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(owner_.begin(), owner_.end(), id) != owner_.end();
}

}  // namespace engine
