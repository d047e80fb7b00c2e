#pragma once
// Tracks of animation entries over one skeleton pose.
//
// Each track plays one current entry and keeps a queue. Rules:
// - set replaces the track's current entry and drops its queue; the new entry starts at time 0.
// - add on an empty track makes the entry current at once; its clock waits `delay` seconds first.
// - add after a looping entry starts the new entry at the end of that entry's current loop cycle
//   (its first cycle when it has not started yet), plus `delay`; after a non-looping entry, at its
//   end plus `delay`. Time past the switch carries into the new entry, so rhythms stay exact.
// - a looping entry wraps; a non-looping one holds its last frame until something follows it.
// - an empty entry mixes the whole pose (bones and attachments) from where it stands to the set-up
//   pose over its mix duration, attachments switching at the end; with 0 it returns to set-up at
//   once. It lasts its mix duration, then leaves the pose alone.
// - an entry that is followed is posed at its end once before the next one applies, so a last key
//   (the eyes opening at the end of a blink) is never skipped between two frames.
// - clear removes a track's entries and leaves the pose where it is.
// Tracks apply in index order over the current pose; properties an animation does not key are left as
// they are. Before a timeline's first key the set-up value stands.
// A TrackEntry pointer stays valid until its entry is replaced, passed or cleared.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Skeleton.h"

namespace engine {

class TrackEntry {
 public:
  // Null for an empty entry.
  const SkeletonClip* getAnimation() const { return animation_; }
  bool isEmptyEntry() const { return animation_ == nullptr; }
  bool getLoop() const { return loop_; }
  float getDelay() const { return delay_; }
  float getMixDuration() const { return mixDuration_; }
  int getTrackIndex() const { return track_; }
  // Seconds this entry has played (not counting its delay).
  float getTrackTime() const { return trackTime_; }
  // Where in its animation the entry stands: wrapped when looping, held at the end otherwise.
  float getAnimationTime() const;
  // The entry's own length: the animation's duration, an empty entry's mix duration.
  float getDuration() const;
  // A non-looping entry that reached its end, or a looping one that finished a cycle.
  bool isComplete() const { return trackTime_ >= getDuration(); }

 private:
  friend class AnimationState;
  const SkeletonClip* animation_ = nullptr;
  bool loop_ = false;
  float delay_ = 0, mixDuration_ = 0;
  int track_ = 0;
  float trackTime_ = 0;
  float delayLeft_ = 0;  // only for an entry that started a track
  float startAt_ = 0;    // a queued entry starts when the entry before it reaches this track time
  // Empty entries: the pose they mix from, taken when they first apply.
  bool snapshotTaken_ = false, settled_ = false;
  std::vector<Skeleton::Bone> fromBones_;
  std::vector<const RegionAttachment*> fromAttachments_;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  // Unknown names and bad track numbers log one line and return null, leaving the track unchanged.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  TrackEntry* addEmptyAnimation(int track, float mixDuration, float delay);
  void clearTrack(int track);
  void clearTracks();
  TrackEntry* getCurrent(int track) const;
  // Queued entries of a track, in order (for inspection).
  std::vector<const TrackEntry*> getQueue(int track) const;

  // Advances every track by `dt` seconds of animation time.
  void update(float dt);
  // Poses the skeleton's bones and slots (world transforms are left to the caller).
  void apply(Skeleton& skeleton);

  static constexpr int kMaxTracks = 64;

 private:
  struct Track {
    std::unique_ptr<TrackEntry> current;
    std::deque<std::unique_ptr<TrackEntry>> queue;
    // Entries passed since the last apply, so their final frame is not lost between two frames: each
    // is applied at its end (an empty entry as the set-up pose) before the current one.
    struct Passed {
      const SkeletonClip* animation;  // null: set-up pose
      float time;
    };
    std::vector<Passed> passed;
  };

  Track* track(int index, const char* operation);
  TrackEntry* add(int index, std::unique_ptr<TrackEntry> entry);
  static void applyAnimation(const SkeletonClip& animation, float time, Skeleton& skeleton);
  static void applyEmpty(TrackEntry& entry, Skeleton& skeleton);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
};

}  // namespace engine
