// The simulated audio player: lengths decoded from the files, ids, stops and the music channel.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "support/TestPaths.h"

namespace {

using engine::SimulatedAudioEngine;
using Reason = SimulatedAudioEngine::EndReason;

// Both names are bare, so they resolve only while the fixture's search path is set. Run times in
// the tests lean on these lengths: 1.0 s outlasts the short file but not the long one.
const char* kShort = "tone half second.mp3";  // 0.5 s, a blank in its name on purpose
const char* kLong = "tone_2s.mp3";            // 2 s

// Gathers the log lines written while the object lives. The listener holds a pointer to this
// object, so the object must stay where it was built, and the destructor unregisters it before the
// vector goes away.
class LogCapture {
 public:
  LogCapture() {
    handle_ = engine::addLogListener([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { engine::removeLogListener(handle_); }
  std::vector<std::string> lines;

 private:
  int handle_;
};

// Each test gets its own player, with its clock at 0, because gtest builds a new fixture object
// per test. The search paths are shared through a singleton, so they are saved and put back.
class SimulatedAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::FileUtils::instance().searchPaths();
    engine::FileUtils::instance().setSearchPaths({testing_support::dataDir() + "/audio"});
  }
  void TearDown() override { engine::FileUtils::instance().setSearchPaths(saved_); }

  // Steps the clock the way a host does, one 60 Hz frame at a time.
  void run(double seconds) {
    // Rounds to the nearest whole frame, since truncating a product just under an integer would
    // lose one. 0.25 s gives 15 steps and 1.25 s gives 75.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) audio.advance(1.0 / 60);
  }

  SimulatedAudioEngine audio;
  std::vector<std::string> saved_;
};

TEST_F(SimulatedAudioTest, LengthsAreDecodedFromTheFiles) {
  // Checked with ASSERT because the next line dereferences the optional, which must not be done
  // when it is empty.
  ASSERT_TRUE(audio.lengthOf(kShort).has_value());
  EXPECT_NEAR(*audio.lengthOf(kShort), 0.5, 0.002);
  ASSERT_TRUE(audio.lengthOf(kLong).has_value());
  EXPECT_NEAR(*audio.lengthOf(kLong), 2.0, 0.002);
  EXPECT_FALSE(audio.lengthOf("no such sound.mp3").has_value());

  const std::string dir = testing_support::makeTempDir("audio-broken");
  const std::string broken = dir + "/broken.mp3";
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before the player opens it.
  std::ofstream(broken) << "this is not an mp3 file at all\n";
  EXPECT_FALSE(audio.lengthOf(broken).has_value());
}

TEST_F(SimulatedAudioTest, OneShotEffectEndsAtItsFilesLength) {
  const double length = *audio.lengthOf(kShort);
  run(1.0);  // start away from zero so start and end times are told apart
  const unsigned shortId = audio.playEffect(kShort);
  const unsigned longId = audio.playEffect(kLong);
  EXPECT_TRUE(audio.isEffectPlaying(shortId));

  // With a length of 0.5 this is 27 frames, which brings the clock to 1.45. The 6 frames of the
  // next run bring it to 1.55, so the end at 1.5 falls between the two checks.
  run(length - 0.05);
  EXPECT_TRUE(audio.isEffectPlaying(shortId));
  run(0.1);
  EXPECT_FALSE(audio.isEffectPlaying(shortId));
  EXPECT_TRUE(audio.isEffectPlaying(longId));
  ASSERT_EQ(audio.playingEffects().size(), 1u);
  EXPECT_EQ(audio.playingEffects()[0].id, longId);

  // An ended effect leaves the playing list, but its record can still be looked up by id.
  const auto* rec = audio.findPlay(shortId);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->reason, Reason::Natural);
  ASSERT_TRUE(rec->endedAt.has_value());
  EXPECT_NEAR(*rec->endedAt, 1.0 + length, 1e-9);  // the exact end, not the frame that noticed it

  // The long effect began at 1.0 and ends at about 3.0; the clock now reaches 3.55.
  run(2.0);
  EXPECT_FALSE(audio.isEffectPlaying(longId));
  EXPECT_TRUE(audio.playingEffects().empty());
}

TEST_F(SimulatedAudioTest, LoopedEffectPlaysUntilStoppedById) {
  const unsigned loopId = audio.playEffect(kShort, true);
  // Long enough for about twenty passes of the half-second file, so an effect that ignored the
  // loop flag would be long over.
  run(10.0);
  EXPECT_TRUE(audio.isEffectPlaying(loopId));
  audio.stopEffect(loopId);
  EXPECT_FALSE(audio.isEffectPlaying(loopId));
  const auto* rec = audio.findPlay(loopId);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->reason, Reason::StoppedById);
  EXPECT_NEAR(*rec->endedAt, audio.now(), 1e-12);
}

TEST_F(SimulatedAudioTest, StopAllEndsEffectsButNotTheMusic) {
  // The music uses the same file as the first effect, so the stop has to tell them apart by
  // channel and not by file name.
  audio.playBackgroundMusic(kLong, true);
  const unsigned once = audio.playEffect(kLong);
  const unsigned looped = audio.playEffect(kShort, true);
  // Shorter than either file, so no effect can end by itself first and show Natural instead of
  // StoppedAll.
  run(0.25);
  audio.stopAllEffects();

  EXPECT_FALSE(audio.isEffectPlaying(once));
  EXPECT_FALSE(audio.isEffectPlaying(looped));
  EXPECT_EQ(audio.findPlay(once)->reason, Reason::StoppedAll);
  EXPECT_EQ(audio.findPlay(looped)->reason, Reason::StoppedAll);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());

  // The channel still works after a stop-all.
  const unsigned after = audio.playEffect(kShort);
  EXPECT_TRUE(audio.isEffectPlaying(after));
}

TEST_F(SimulatedAudioTest, StoppingZeroEndedOrStaleIdsTouchesNothingElse) {
  const unsigned ended = audio.playEffect(kShort);
  run(1.0);
  const unsigned stopped = audio.playEffect(kShort, true);
  audio.stopEffect(stopped);
  const unsigned forgotten = audio.playEffect(kShort);
  run(1.0);
  // By now the clock is at 2.0 and all three earlier effects are over, the last since 1.5, so
  // their ids are stale when used below.
  audio.clearHistory();
  // Played after the clear, so unlike the three before it this ended play is newer than the wiped
  // history.
  const unsigned missing = audio.playEffect("no such sound.mp3");

  const unsigned live = audio.playEffect(kLong, true);
  const std::size_t historyBefore = audio.history().size();
  // Zero is not a valid id, and live + 1000 has not been handed out yet. The others belong to
  // plays that finished, were stopped, were forgotten or could not start.
  for (unsigned id : {0u, ended, stopped, forgotten, missing, live + 1000}) {
    SCOPED_TRACE(id);
    audio.stopEffect(id);
    EXPECT_TRUE(audio.isEffectPlaying(live));
  }
  // A stop that finds nothing to end must not add a record either.
  EXPECT_EQ(audio.history().size(), historyBefore);
  // Stopping twice is as harmless as stopping once.
  audio.stopEffect(live);
  audio.stopEffect(live);
  EXPECT_EQ(audio.findPlay(live)->reason, Reason::StoppedById);
}

TEST_F(SimulatedAudioTest, IdsAreNeverZeroAndNeverReused) {
  std::set<unsigned> seen;
  // insert() reports false in second when the id was already in the set, which is how a repeat
  // from any of the players is caught.
  auto take = [&](unsigned id) {
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " handed out twice";
  };
  for (int i = 0; i < 200; ++i) {
    // Mixes missing files, one-shots and loops: i = 0 is missing and looped, i = 1 a one-shot, i =
    // 2 a loop of the real file.
    take(audio.playEffect(i % 3 == 0 ? "no such sound.mp3" : kShort, i % 2 == 0));
    if (i % 7 == 0) audio.stopAllEffects();
    // Ids may not be derived from the history size or the number of playing effects, since
    // clearing and stopping make both shrink and such ids would come round again.
    if (i % 11 == 0) audio.clearHistory();
    audio.advance(0.3);
  }
  // A new player (a host swapping implementations) carries on the same numbering.
  SimulatedAudioEngine other;
  // The first player is still alive here, so the numbering has to be shared between players and
  // not kept in each one.
  for (int i = 0; i < 50; ++i) take(other.playEffect(kShort));
  engine::AudioEngine::setInstance(std::make_unique<SimulatedAudioEngine>());
  for (int i = 0; i < 50; ++i) take(engine::AudioEngine::getInstance().playEffect(kShort));
  // Drops the player installed above, so later users of getInstance() get the default one again.
  engine::AudioEngine::setInstance(nullptr);
}

TEST_F(SimulatedAudioTest, FileThatCannotPlayStillYieldsAnEndedId) {
  const std::string dir = testing_support::makeTempDir("audio-broken");
  const std::string broken = dir + "/broken.mp3";
  std::ofstream(broken) << "not an mp3";

  for (const std::string& file : {std::string("no such sound.mp3"), broken}) {
    // The looped case matters because a loop over nothing must end at once too, and not count as
    // playing forever.
    for (bool loop : {false, true}) {
      SCOPED_TRACE(file + (loop ? " looped" : " once"));
      // Made anew in each pass and before the play call, so the single expected line belongs to
      // this play alone.
      LogCapture logs;
      const unsigned id = audio.playEffect(file, loop);
      EXPECT_NE(id, 0u);
      EXPECT_FALSE(audio.isEffectPlaying(id));
      const auto* rec = audio.findPlay(id);
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->reason, Reason::Natural);
      // Compared exactly: the play takes no time at all, so both fields must hold the same clock
      // value.
      EXPECT_EQ(*rec->endedAt, rec->startedAt);
      ASSERT_EQ(logs.lines.size(), 1u);
      EXPECT_NE(logs.lines[0].find(file), std::string::npos);
      audio.stopEffect(id);  // harmless
    }
  }
  EXPECT_TRUE(audio.playingEffects().empty());
}

TEST_F(SimulatedAudioTest, MusicVolumeBelongsToTheChannel) {
  audio.setBackgroundMusicVolume(0.0f);
  audio.playBackgroundMusic(kLong, true);
  // Volume 0 silences without stopping: the track keeps its place.
  run(5.0);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  // Five seconds is two and a half passes of the track, so starting a new pass must not move the
  // start time.
  EXPECT_EQ(audio.musicState().startedAt, 0.0);

  // A one-shot track takes the place of the looped one and inherits the muted channel.
  audio.playBackgroundMusic(kShort, false);
  EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
  // Guards the indexing below. The history runs from oldest to newest, with the replaced loop at 0
  // and the one-shot at 1.
  ASSERT_EQ(audio.musicHistory().size(), 2u);
  EXPECT_EQ(audio.musicHistory()[0].reason, Reason::MusicReplaced);
  EXPECT_EQ(audio.musicHistory()[1].volumeAtStart, 0.0f);
  run(1.0);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  // The flag is set when a track runs out; the stop further down must leave it false.
  EXPECT_TRUE(audio.musicState().ended);
  EXPECT_EQ(audio.musicHistory()[1].reason, Reason::Natural);

  audio.setBackgroundMusicVolume(1.0f);
  audio.playBackgroundMusic(kLong, true);
  EXPECT_EQ(audio.musicState().volume, 1.0f);
  EXPECT_FALSE(audio.musicState().ended);
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  EXPECT_FALSE(audio.musicState().ended);  // stopped, not ended
  EXPECT_EQ(audio.musicHistory().back().reason, Reason::MusicStopped);
}

TEST_F(SimulatedAudioTest, PlayingTheSameTrackAgainRestartsIt) {
  audio.playBackgroundMusic(kLong, false);
  run(1.5);
  audio.playBackgroundMusic(kLong, false);
  // The restart moves the end from 2.0 to 3.5.
  EXPECT_NEAR(audio.musicState().startedAt, 1.5, 1e-9);
  run(1.0);  // 2.5 s after the first start: the first play would have ended
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  // The clock goes from 2.5 to 3.75, past the new end at 3.5.
  run(1.25);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SimulatedAudioTest, MissingMusicReplacesTheTrackWithSilence) {
  audio.playBackgroundMusic(kLong, true);
  LogCapture logs;
  audio.playBackgroundMusic("no such track.mp3", true);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  EXPECT_EQ(logs.lines.size(), 1u);
  // The old track is closed as replaced even though the new one could not play, so a bad name does
  // not leave the old music running.
  EXPECT_EQ(audio.musicHistory().front().reason, Reason::MusicReplaced);
}

TEST_F(SimulatedAudioTest, VolumesAreClampedAndEffectsVolumeIsGlobal) {
  struct Case {
    float in, out;
  };
  // NAN compares false with every number, so a clamp built on plain comparisons could let it
  // through; it has to come out as 0.
  for (Case c : {Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}, Case{NAN, 0.0f}}) {
    audio.setEffectsVolume(c.in);
    EXPECT_EQ(audio.getEffectsVolume(), c.out) << c.in;
    audio.setBackgroundMusicVolume(c.in);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), c.out) << c.in;
  }
  // Muting effects does not stop them.
  const unsigned id = audio.playEffect(kLong);
  audio.setEffectsVolume(0.0f);
  EXPECT_TRUE(audio.isEffectPlaying(id));
}

TEST(AudioEngineInstance, DefaultIsTheSimulatedPlayer) {
  // Another test may have installed a player, so the slot is emptied first to make getInstance()
  // fall back to its default.
  engine::AudioEngine::setInstance(nullptr);
  EXPECT_NE(dynamic_cast<SimulatedAudioEngine*>(&engine::AudioEngine::getInstance()), nullptr);
  // The default must be kept between calls. A new player each time would lose its playing effects.
  EXPECT_EQ(&engine::AudioEngine::getInstance(), &engine::AudioEngine::getInstance());
}

}  // namespace
