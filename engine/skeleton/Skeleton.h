#pragma once
// A pose of a skeleton: each bone's local values and world transform, each slot's shown attachment.
// A bone's world transform is parent world * translate(x, y) * rotate(rotation, counter-clockwise) *
// scale(scaleX, scaleY); roots hang from the skeleton origin. Slots draw in the order the file lists
// them.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Skeleton {
 public:
  struct Bone {
    const BoneData* data = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    AffineTransform world;  // bone space -> skeleton space
  };
  struct Slot {
    const SlotData* data = nullptr;
    const RegionAttachment* attachment = nullptr;  // null: hidden
  };

  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  void setToSetupPose() { setBonesToSetupPose(); setSlotsToSetupPose(); }
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  // Recomputes every bone's world transform from the local values (parents come first).
  void updateWorldTransform();

  // Shows attachment `name` of the default skin in `slot`; a null or unknown name hides the slot.
  void setAttachment(int slot, const std::string* name);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }
  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  Bone* findBone(const std::string& name);
  Slot* findSlot(const std::string& name);

  // The transform that draws a region attachment's quad (content origin bottom left, `quadSize`
  // points) in skeleton space, for `attachment` hanging from `bone`.
  static AffineTransform regionQuadTransform(const Bone& bone, const RegionAttachment& attachment, Size& quadSize);

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
};

// Rotation by `degrees` counter-clockwise, as skeleton files turn.
AffineTransform rotationCounterClockwise(double degrees);

}  // namespace engine
