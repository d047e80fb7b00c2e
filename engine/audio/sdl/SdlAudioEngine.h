#pragma once
// The audio player of the desktop window, on SDL_mixer. When the audio device cannot be opened the
// player stays silent but keeps every promise of the interface (ids, volumes, no-op stops).
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudioEngine : public AudioEngine {
 public:
  SdlAudioEngine();
  ~SdlAudioEngine() override;
  SdlAudioEngine(const SdlAudioEngine&) = delete;
  SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

  bool isOpen() const { return open_; }

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override;

  unsigned playEffect(const std::string& file, bool loop = false) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }

  // True while the sound of this id is still the one playing on its channel.
  bool isEffectPlaying(unsigned id) const;

 private:
  static void onChannelFinished(int channel);
  int freeChannel();
  Mix_Chunk* chunkFor(const std::string& path);
  Mix_Music* musicFor(const std::string& path);

  bool open_ = false;
  bool ownsSubsystem_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  // Decoded data stays cached: stopping music or effects does not release it.
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_map<std::string, Mix_Music*> tracks_;
  // channel -> id of the sound playing there (0: none). The mixer's finished callback clears it from
  // the audio thread, hence the lock. Never call into the mixer while holding it: halting a channel
  // runs the callback, which takes the same lock.
  mutable std::mutex mutex_;
  std::vector<unsigned> owner_;
};

}  // namespace engine
