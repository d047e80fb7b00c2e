#pragma once
// The audio player for headless runs and tests: nothing is heard, but every sound is tracked on the
// player's own clock with the length decoded from its file, so a test can ask what plays at any moment.
// Hosts call advance() once a frame with the frame's delta.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class SimulatedAudioEngine : public AudioEngine {
 public:
  enum class EndReason {
    StillPlaying,
    Natural,       // reached the end of its file (a silent sound ends at once)
    StoppedById,   // stopEffect
    StoppedAll,    // stopAllEffects
    MusicStopped,  // stopBackgroundMusic
    MusicReplaced  // another track was started
  };

  struct EffectInfo {
    unsigned id = 0;
    std::string file;
    bool loop = false;
    double startedAt = 0;
    double length = 0;  // seconds; 0 for a file that cannot be played
  };

  // One play of an effect (or a track, with id 0) from start to end.
  struct PlayRecord {
    unsigned id = 0;
    std::string file;
    bool loop = false;
    double startedAt = 0;
    double length = 0;
    std::optional<double> endedAt;  // empty while it plays
    EndReason reason = EndReason::StillPlaying;
    float volumeAtStart = 1.0f;  // the channel volume when it started
  };

  struct MusicState {
    std::string file;  // the last track asked for, empty before any
    bool loop = false;
    bool playing = false;
    bool ended = false;  // a one-shot track (or one that cannot be played) reached its end
    float volume = 1.0f;
    double startedAt = 0;
    double length = 0;
  };

  SimulatedAudioEngine() = default;

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override { return music_.playing; }

  unsigned playEffect(const std::string& file, bool loop = false) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }

  // Moves the clock on; sounds whose end falls inside the step end at their exact end time.
  void advance(double seconds);
  double now() const { return now_; }

  bool isEffectPlaying(unsigned id) const;
  std::vector<EffectInfo> playingEffects() const;  // in start order
  const std::vector<PlayRecord>& history() const { return history_; }  // effects, in start order
  const std::vector<PlayRecord>& musicHistory() const { return musicHistory_; }
  const PlayRecord* findPlay(unsigned id) const;
  MusicState musicState() const;
  // Forgets ended plays; what still plays stays (and stays stoppable).
  void clearHistory();

  // The decoded length of an asset in seconds, or nullopt when it cannot be played. Cached per file.
  std::optional<double> lengthOf(const std::string& file);

 private:
  PlayRecord* record(unsigned id);
  void endEffect(PlayRecord& r, double at, EndReason reason);
  void endMusic(double at, EndReason reason);
  void updateEnds();

  double now_ = 0;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  MusicState music_;
  std::vector<PlayRecord> history_;
  std::vector<PlayRecord> musicHistory_;
  std::vector<unsigned> playing_;  // ids of effects still playing, in start order
  std::unordered_map<unsigned, std::size_t> index_;  // id -> position in history_
  std::unordered_map<std::string, double> lengths_;  // full path -> seconds (0: cannot be played)
};

}  // namespace engine
