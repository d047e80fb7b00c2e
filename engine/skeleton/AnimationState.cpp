/*
 * Plays clips on numbered tracks and writes the result into a skeleton. The set and add calls only
 * create entries; update moves the clocks and promotes queued entries, and apply then turns the
 * clocks into a pose. Entries left behind during update are noted in the track's passed list,
 * which the next apply plays out and empties. A track's queue holds entries only while it has a
 * current one, so a null current means an idle track.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

// The timeline's (a, b) at `time`; false before the first key.
bool sample(const std::vector<BoneKey>& keys, float time, float& a, float& b) {
  if (keys.empty() || time < keys.front().time) return false;
  // Finds the first key strictly later than time, so a key counts from its exact moment. Keys must
  // be sorted by time; the check above guarantees that a key precedes next.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const BoneKey& k) { return t < k.time; });
  const BoneKey& k0 = *(next - 1);
  // The last key and stepped keys hold their value. Otherwise the pair is blended: keys of 10 at 0
  // s and 30 at 2 s give 15 at 0.5 s.
  if (next == keys.end() || k0.stepped) {
    a = k0.a, b = k0.b;
    return true;
  }
  const float span = next->time - k0.time;
  const float alpha = span > 0 ? (time - k0.time) / span : 1;
  a = k0.a + (next->a - k0.a) * alpha;
  b = k0.b + (next->b - k0.b) * alpha;
  return true;
}

}  // namespace

float TrackEntry::getDuration() const { return animation_ ? animation_->duration : mixDuration_; }

float TrackEntry::getAnimationTime() const {
  const float d = getDuration();
  // A zero length would make fmod return NaN. With a length of 2 and a track time of 5, a loop
  // stands at 1 and a non-loop at 2.
  if (d <= 0) return 0;
  return loop_ ? std::fmod(trackTime_, d) : std::min(trackTime_, d);
}

// Shared ownership keeps the data alive while entries hold raw clip pointers obtained from it.
AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

AnimationState::Track* AnimationState::track(int index, const char* operation) {
  if (index < 0 || index >= kMaxTracks) {
    log("skeleton %s: track %d is out of range (0..%d)", operation, index, kMaxTracks - 1);
    return nullptr;
  }
  // Growing may move the Track structs, so a Track pointer is good only until the next growth; the
  // entries live on the heap and stay put.
  if (static_cast<std::size_t>(index) >= tracks_.size()) tracks_.resize(static_cast<std::size_t>(index) + 1);
  return &tracks_[static_cast<std::size_t>(index)];
}

TrackEntry* AnimationState::setAnimation(int index, const std::string& name, bool loop) {
  // The name is looked up before the track, so an unknown name never grows tracks_.
  const SkeletonClip* animation = data_->findAnimation(name);
  if (!animation) {
    log("skeleton setAnimation: no animation \"%s\"; track %d unchanged", name.c_str(), index);
    return nullptr;
  }
  Track* t = track(index, "setAnimation");
  if (!t) return nullptr;
  auto entry = std::make_unique<TrackEntry>();
  entry->animation_ = animation;
  entry->loop_ = loop;
  entry->track_ = index;
  t->queue.clear();
  t->passed.clear();
  t->current = std::move(entry);
  return t->current.get();
}

TrackEntry* AnimationState::addAnimation(int index, const std::string& name, bool loop, float delay) {
  const SkeletonClip* animation = data_->findAnimation(name);
  if (!animation) {
    log("skeleton addAnimation: no animation \"%s\"; track %d unchanged", name.c_str(), index);
    return nullptr;
  }
  auto entry = std::make_unique<TrackEntry>();
  entry->animation_ = animation;
  entry->loop_ = loop;
  // Negative, NaN and infinite delays become 0; a NaN start time would never compare as reached
  // and would block the queue.
  entry->delay_ = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
  return add(index, std::move(entry));
}

TrackEntry* AnimationState::addEmptyAnimation(int index, float mixDuration, float delay) {
  auto entry = std::make_unique<TrackEntry>();
  entry->mixDuration_ = std::isfinite(mixDuration) ? std::max(0.0f, mixDuration) : 0.0f;
  entry->delay_ = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
  return add(index, std::move(entry));
}

TrackEntry* AnimationState::add(int index, std::unique_ptr<TrackEntry> entry) {
  Track* t = track(index, "addAnimation");
  if (!t) return nullptr;
  entry->track_ = index;
  TrackEntry* raw = entry.get();
  // The new entry follows the last queued one, or the current one when nothing is queued.
  const TrackEntry* last = !t->queue.empty() ? t->queue.back().get() : t->current.get();
  if (!last) {
    entry->delayLeft_ = entry->delay_;
    t->passed.clear();
    t->current = std::move(entry);
    return raw;
  }
  // Where the entry before ends, in that entry's own track time.
  const float d = last->getDuration();
  float end;
  // A loop 2 s long at track time 5 ends its cycle at 2 * (1 + 2) = 6. A non-looping entry already
  // held past its end counts from now, so the start never lies in the past.
  if (last->loop_ && d > 0)
    end = d * (1 + std::floor(last->trackTime_ / d));
  else
    end = std::max(d, last->trackTime_);
  entry->startAt_ = end + entry->delay_;
  t->queue.push_back(std::move(entry));
  return raw;
}

void AnimationState::clearTrack(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size()) return;
  Track& t = tracks_[static_cast<std::size_t>(index)];
  t.current.reset();
  t.queue.clear();
  t.passed.clear();
}

void AnimationState::clearTracks() { tracks_.clear(); }

TrackEntry* AnimationState::getCurrent(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<std::size_t>(index)].current.get();
}

std::vector<const TrackEntry*> AnimationState::getQueue(int index) const {
  std::vector<const TrackEntry*> out;
  if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size()) return out;
  for (const auto& e : tracks_[static_cast<std::size_t>(index)].queue) out.push_back(e.get());
  return out;
}

void AnimationState::update(float dt) {
  // Written as a negation so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  for (Track& t : tracks_) {
    TrackEntry* cur = t.current.get();
    if (!cur) continue;
    float step = dt;
    if (cur->delayLeft_ > 0) {
      cur->delayLeft_ -= step;
      if (cur->delayLeft_ > 0) continue;
      // Only the time left after the delay plays: 0.1 s of delay and a 0.25 s step advance the
      // entry by 0.15 s.
      step = -cur->delayLeft_;
      cur->delayLeft_ = 0;
    }
    cur->trackTime_ += step;
    // A loop, because one long step can pass several short entries. Each startAt_ is in the track
    // time of the entry before it, so the carry becomes the new entry's clock: a start at 1
    // reached at 1.3 begins at 0.3.
    while (!t.queue.empty() && t.current->trackTime_ >= t.queue.front()->startAt_) {
      const float carry = t.current->trackTime_ - t.queue.front()->startAt_;
      // The outgoing entry ends where the next one starts; an empty one has finished its mix there.
      const TrackEntry& out = *t.current;
      const float at = t.queue.front()->startAt_, d = out.getDuration();
      float end = 0;
      if (out.loop_ && d > 0) {
        end = std::fmod(at, d);
        // A switch on a cycle boundary wraps to 0, which would pose the first frame instead of the
        // last; with d = 0.5 and at = 1, end becomes 0.5.
        if (end < 1e-6f && at > 0) end = d;
      } else {
        end = std::min(at, d);
      }
      // Recorded before the move below, which destroys the entry that out refers to.
      t.passed.push_back({out.animation_, end});
      t.current = std::move(t.queue.front());
      t.queue.pop_front();
      t.current->trackTime_ = carry;
    }
  }
}

void AnimationState::apply(Skeleton& skeleton) {
  for (Track& t : tracks_) {
    // Passed entries go first so the current one overrides them wherever both key the same
    // property.
    for (const Track::Passed& p : t.passed) {
      if (p.animation)
        applyAnimation(*p.animation, p.time, skeleton);
      else
        skeleton.setToSetupPose();
    }
    t.passed.clear();
    TrackEntry* cur = t.current.get();
    if (!cur) continue;
    if (cur->isEmptyEntry())
      applyEmpty(*cur, skeleton);
    else
      applyAnimation(*cur->animation_, cur->getAnimationTime(), skeleton);
  }
}

void AnimationState::applyAnimation(const SkeletonClip& animation, float time, Skeleton& skeleton) {
  // Timeline indices address the skeleton's bones and slots directly, so the skeleton must be
  // built from matching data.
  auto& bones = skeleton.bones();
  for (const BoneTimeline& tl : animation.boneTimelines) {
    Skeleton::Bone& bone = bones[static_cast<std::size_t>(tl.bone)];
    const BoneData& setup = *bone.data;
    float a = 0, b = 0;
    const bool keyed = sample(tl.keys, time, a, b);
    // Rotation and translation keys are offsets from the set-up value, scale keys are factors: a
    // set-up angle of 30 with a key of 15 gives 45, a set-up scale of 2 with a key of 0.5 gives 1.
    switch (tl.kind) {
      case BoneTimeline::Kind::Rotate:
        bone.rotation = setup.rotation + (keyed ? a : 0);
        break;
      case BoneTimeline::Kind::Translate:
        bone.x = setup.x + (keyed ? a : 0);
        bone.y = setup.y + (keyed ? b : 0);
        break;
      case BoneTimeline::Kind::Scale:
        bone.scaleX = setup.scaleX * (keyed ? a : 1);
        bone.scaleY = setup.scaleY * (keyed ? b : 1);
        break;
    }
  }
  for (const AttachmentTimeline& tl : animation.attachmentTimelines) {
    if (tl.keys.empty()) continue;
    if (time < tl.keys.front().time) {
      const std::string& name = skeleton.slots()[static_cast<std::size_t>(tl.slot)].data->attachment;
      skeleton.setAttachment(tl.slot, name.empty() ? nullptr : &name);
      continue;
    }
    // Attachments switch without blending: the latest key at or before time wins, and a key
    // without a name passes null.
    auto next = std::upper_bound(tl.keys.begin(), tl.keys.end(), time,
                                 [](float t, const AttachmentKey& k) { return t < k.time; });
    const AttachmentKey& k = *(next - 1);
    skeleton.setAttachment(tl.slot, k.name ? &*k.name : nullptr);
  }
}

void AnimationState::applyEmpty(TrackEntry& entry, Skeleton& skeleton) {
  if (entry.settled_) return;
  // The start pose is frozen once. Blending from the live pose would compound each frame's result
  // and lose the linear mix.
  if (!entry.snapshotTaken_) {
    entry.fromBones_ = skeleton.bones();
    entry.fromAttachments_.clear();
    for (const auto& s : skeleton.slots()) entry.fromAttachments_.push_back(s.attachment);
    entry.snapshotTaken_ = true;
  }
  const float alpha = entry.mixDuration_ > 0 ? std::min(1.0f, entry.trackTime_ / entry.mixDuration_) : 1.0f;
  if (alpha >= 1) {
    skeleton.setToSetupPose();
    entry.settled_ = true;
    return;
  }
  auto& bones = skeleton.bones();
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const Skeleton::Bone& from = entry.fromBones_[i];
    const BoneData& setup = *bones[i].data;
    // Turn the short way back to the set-up angle.
    float turn = setup.rotation - from.rotation;
    // Brings the turn within half a circle: from 350 to 10 the difference of -340 becomes +20, so
    // the bone passes through 360.
    turn -= 360.0f * std::round(turn / 360.0f);
    bones[i].rotation = from.rotation + turn * alpha;
    bones[i].x = from.x + (setup.x - from.x) * alpha;
    bones[i].y = from.y + (setup.y - from.y) * alpha;
    bones[i].scaleX = from.scaleX + (setup.scaleX - from.scaleX) * alpha;
    bones[i].scaleY = from.scaleY + (setup.scaleY - from.scaleY) * alpha;
  }
  auto& slots = skeleton.slots();
  // Puts the frozen attachments back on each apply, since lower tracks may have changed them; the
  // set-up ones arrive when alpha reaches 1.
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i].attachment = entry.fromAttachments_[i];
}

}  // namespace engine
