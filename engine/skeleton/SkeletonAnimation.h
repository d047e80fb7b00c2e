#pragma once
// A node that shows a skeleton and plays its animations. The node's position is the skeleton origin
// and its content size is zero. Once in the running scene it advances every frame by dt * time scale.
// Drawing: each slot in draw order, its region attachment as a quad of the atlas page, through the
// bone's world transform and the attachment's own placement, tinted by the node's colour and opacity.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

class SkeletonAnimation : public Node {
 public:
  // Asset names go through FileUtils; a missing or broken file logs one line and gives null.
  static SkeletonAnimation* createWithFile(const std::string& json, const std::string& atlas, float scale = 1);
  static SkeletonAnimation* createWithData(std::shared_ptr<const SkeletonData> data);
  ~SkeletonAnimation() override;

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();

  // Negative or non-finite scales are refused (logged) and leave the scale as it was.
  void setTimeScale(float scale);
  float getTimeScale() const { return timeScale_; }

  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  TrackEntry* addEmptyAnimation(int track, float mixDuration, float delay);
  void clearTrack(int track = 0);
  void clearTracks();
  TrackEntry* getCurrent(int track = 0) const { return state_->getCurrent(track); }

  void onEnter() override;
  void update(float dt) override;
  void draw(RenderContext& ctx, const AffineTransform& nodeToTarget) override;

  Skeleton& getSkeleton() { return *skeleton_; }
  AnimationState& getState() { return *state_; }

 protected:
  SkeletonAnimation();
  bool initWithData(std::shared_ptr<const SkeletonData> data);

 private:
  void refreshWorld() { skeleton_->updateWorldTransform(); }

  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  std::vector<RefPtr<Texture2D>> pages_;  // one per atlas page; the empty texture when missing
  std::vector<bool> drawable_;            // per atlas region: fits inside its page picture
  float timeScale_ = 1;
};

}  // namespace engine
