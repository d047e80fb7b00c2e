/*
 * Plays sounds on paper only: each play becomes a record stamped with the engine's own clock, and
 * its natural end follows from the decoded length of the file. playEffect appends a record to
 * history_, notes its position in index_ and, when the file decodes, puts the id in playing_; the
 * stop calls and updateEnds close the record and take the id out again. Music runs in parallel
 * through the single music_ state, with its records in musicHistory_. Time moves only in advance,
 * so without it no playable sound ends by itself.
 */
#include "engine/audio/simulated/SimulatedAudioEngine.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Length in seconds of an MP3 file, or nullopt when it has no decodable frames.
std::optional<double> decodeLength(const std::string& path) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return std::nullopt;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  std::optional<double> result;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_open(h, path.c_str()) == MPG123_OK) {
    // scan walks every frame, so the length is exact even without a length header
    if (mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
        mpg123_scan(h) == MPG123_OK) {
      const off_t samples = mpg123_length(h);
      // The length counts samples per channel, so the channel count does not enter: 441000 samples
      // at 44100 Hz are 10 seconds.
      if (samples > 0) result = static_cast<double>(samples) / static_cast<double>(rate);
    }
    mpg123_close(h);
  }
  mpg123_delete(h);
  return result;
}

}  // namespace

std::optional<double> SimulatedAudioEngine::lengthOf(const std::string& file) {
  const std::string path = FileUtils::instance().fullPathForFilename(file);
  // A name that resolves to nothing is not cached, so it is looked up again on the next call.
  if (path.empty()) return std::nullopt;
  auto it = lengths_.find(path);
  // A failed decode is cached as 0.0, so a bad file is not decoded again; the check below turns
  // that 0.0 back into nullopt.
  if (it == lengths_.end()) it = lengths_.emplace(path, decodeLength(path).value_or(0.0)).first;
  if (it->second <= 0) return std::nullopt;
  return it->second;
}

// ---- music -------------------------------------------------------------------------------------

void SimulatedAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  // The old track must be closed before the new record is pushed, because endMusic works on the
  // last record.
  if (music_.playing) endMusic(now_, EndReason::MusicReplaced);
  const std::optional<double> length = lengthOf(file);
  if (!length) log("audio: cannot play music \"%s\" (missing or not decodable)", file.c_str());
  music_.file = file;
  music_.loop = loop;
  music_.startedAt = now_;
  music_.length = length.value_or(0.0);
  music_.playing = true;
  music_.ended = false;

  PlayRecord r;
  r.file = file;
  r.loop = loop;
  r.startedAt = now_;
  r.length = music_.length;
  r.volumeAtStart = musicVolume_;
  musicHistory_.push_back(r);
  // A track that cannot be played is silence that has already ended, looped or not.
  if (!length) endMusic(now_, EndReason::Natural);
}

void SimulatedAudioEngine::stopBackgroundMusic() {
  if (music_.playing) endMusic(now_, EndReason::MusicStopped);
}

void SimulatedAudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
}

void SimulatedAudioEngine::endMusic(double at, EndReason reason) {
  music_.playing = false;
  music_.ended = reason == EndReason::Natural;
  // A record that already has an end time keeps it.
  if (!musicHistory_.empty() && !musicHistory_.back().endedAt) {
    musicHistory_.back().endedAt = at;
    musicHistory_.back().reason = reason;
  }
}

SimulatedAudioEngine::MusicState SimulatedAudioEngine::musicState() const {
  MusicState s = music_;
  // music_ does not track the volume itself, so the copy gets the current one here.
  s.volume = musicVolume_;
  return s;
}

// ---- effects -----------------------------------------------------------------------------------

unsigned SimulatedAudioEngine::playEffect(const std::string& file, bool loop) {
  // The id is taken even for a file that cannot be played, so the caller can still find its
  // record.
  const unsigned id = nextEffectId();
  const std::optional<double> length = lengthOf(file);
  if (!length) log("audio: cannot play effect \"%s\" (missing or not decodable)", file.c_str());
  PlayRecord r;
  r.id = id;
  r.file = file;
  r.loop = loop;
  r.startedAt = now_;
  r.length = length.value_or(0.0);
  r.volumeAtStart = effectsVolume_;
  // Read before the push_back, the size is the position the new record will get: with 4 records it
  // lands at index 4.
  index_[id] = history_.size();
  history_.push_back(r);
  if (length) {
    playing_.push_back(id);
  } else {
    history_.back().endedAt = now_;
    history_.back().reason = EndReason::Natural;
  }
  return id;
}

// The pointer leads into history_, so it holds only until the next playEffect or clearHistory.
SimulatedAudioEngine::PlayRecord* SimulatedAudioEngine::record(unsigned id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &history_[it->second];
}

const SimulatedAudioEngine::PlayRecord* SimulatedAudioEngine::findPlay(unsigned id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &history_[it->second];
}

void SimulatedAudioEngine::endEffect(PlayRecord& r, double at, EndReason reason) {
  r.endedAt = at;
  r.reason = reason;
  playing_.erase(std::remove(playing_.begin(), playing_.end(), r.id), playing_.end());
}

void SimulatedAudioEngine::stopEffect(unsigned id) {
  if (id == 0) return;
  PlayRecord* r = record(id);
  // Stopping a sound that has already ended leaves its first end time and reason alone.
  if (!r || r->endedAt) return;
  endEffect(*r, now_, EndReason::StoppedById);
}

void SimulatedAudioEngine::stopAllEffects() {
  // The records are closed directly, since endEffect would erase from playing_ while this loop
  // walks it.
  for (unsigned id : playing_) {
    PlayRecord* r = record(id);
    r->endedAt = now_;
    r->reason = EndReason::StoppedAll;
  }
  playing_.clear();
}

void SimulatedAudioEngine::setEffectsVolume(float volume) { effectsVolume_ = clampVolume(volume); }

bool SimulatedAudioEngine::isEffectPlaying(unsigned id) const {
  const PlayRecord* r = findPlay(id);
  return r && !r->endedAt;
}

std::vector<SimulatedAudioEngine::EffectInfo> SimulatedAudioEngine::playingEffects() const {
  std::vector<EffectInfo> out;
  out.reserve(playing_.size());
  for (unsigned id : playing_) {
    const PlayRecord* r = findPlay(id);
    out.push_back({r->id, r->file, r->loop, r->startedAt, r->length});
  }
  return out;
}

// ---- clock -------------------------------------------------------------------------------------

void SimulatedAudioEngine::advance(double seconds) {
  // The negated comparison also turns away NaN, which would otherwise stick in the clock.
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  now_ += seconds;
  updateEnds();
}

void SimulatedAudioEngine::updateEnds() {
  std::vector<unsigned> still;
  still.reserve(playing_.size());
  for (unsigned id : playing_) {
    PlayRecord* r = record(id);
    // The end comes from the start time, not the clock: a sound started at 2.0 with length 1.5
    // ends at 3.5 even when the step goes from 3.0 to 4.0.
    const double end = r->startedAt + r->length;
    if (!r->loop && now_ >= end) {
      r->endedAt = end;
      r->reason = EndReason::Natural;
    } else {
      still.push_back(id);
    }
  }
  playing_.swap(still);
  if (music_.playing && !music_.loop && now_ >= music_.startedAt + music_.length)
    endMusic(music_.startedAt + music_.length, EndReason::Natural);
}

void SimulatedAudioEngine::clearHistory() {
  std::vector<PlayRecord> kept;
  // Copying comes before the swap, because record still reads the old history_ through the old
  // index_. Ids survive but positions change: of plays 5, 6 and 7 with only 6 playing, 6 moves to
  // position 0.
  for (unsigned id : playing_) kept.push_back(*record(id));
  history_.swap(kept);
  index_.clear();
  for (std::size_t i = 0; i < history_.size(); ++i) index_[history_[i].id] = i;
  if (music_.playing && !musicHistory_.empty()) {
    // A copy is needed because assign must not be given a reference into the vector it overwrites.
    PlayRecord current = musicHistory_.back();
    musicHistory_.assign(1, current);
  } else {
    musicHistory_.clear();
  }
}

}  // namespace engine
