#pragma once
// The audio player: one music channel and any number of overlapping effects.
//
// - Music: one track at a time. Playing a track replaces the current one from its start. The volume
//   belongs to the channel and holds for every later track; volume 0 silences without stopping.
// - Effects: every play returns an id that is never 0 and never reused in the process, also when the
//   file cannot be played (the id is then of a silent sound that has already ended, and one line is
//   logged). Stopping 0, an ended or a stale id does nothing. Stop-all ends effects, not the music.
//   The effects volume applies to effects already playing.
// - Sounds play to their natural end unless stopped; scene changes do not touch them.
// File names are asset names, resolved through FileUtils.
#include <memory>
#include <string>

namespace engine {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  virtual void stopBackgroundMusic() = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;  // clamped to [0, 1]
  virtual float getBackgroundMusicVolume() const = 0;
  // True while a track is playing, also at volume 0; false once a one-shot track has ended.
  virtual bool isBackgroundMusicPlaying() const = 0;

  virtual unsigned playEffect(const std::string& file, bool loop = false) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;  // clamped to [0, 1]
  virtual float getEffectsVolume() const = 0;

  // The process-wide player; a simulated one until a host installs another. Replacing it destroys the
  // old one, so nobody may keep a reference across setInstance. nullptr restores a fresh simulated one.
  static AudioEngine& getInstance();
  static void setInstance(std::unique_ptr<AudioEngine> engine);

 protected:
  // Shared by every implementation so that ids stay unique even when the player is replaced.
  static unsigned nextEffectId();
  static float clampVolume(float volume);
};

}  // namespace engine
