/*
 * Turns shared skeleton data into a pose that can be changed and drawn. Setters write bone-local
 * values and slot attachments; the world transforms follow only when updateWorldTransform runs,
 * and regionQuadTransform reads them as they stand. bones_ and slots_ run parallel to the lists in
 * the data, so one index serves both.
 */
#include "engine/skeleton/Skeleton.h"

namespace engine {

AffineTransform rotationCounterClockwise(double degrees) { return AffineTransform::rotationClockwise(-degrees); }

// Needs non-null data. Bones and slots point into lists owned by *data_, so holding the shared_ptr
// keeps those pointers valid.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones_.resize(data_->bones().size());
  for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones()[i];
  slots_.resize(data_->slots().size());
  for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots()[i];
  setToSetupPose();
  updateWorldTransform();
}

// Leaves each world transform as it was; call updateWorldTransform before drawing.
void Skeleton::setBonesToSetupPose() {
  for (auto& b : bones_) {
    b.x = b.data->x;
    b.y = b.data->y;
    b.rotation = b.data->rotation;
    b.scaleX = b.data->scaleX;
    b.scaleY = b.data->scaleY;
  }
}

void Skeleton::setSlotsToSetupPose() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::string& name = slots_[i].data->attachment;
    // A name the skin lacks also gives null, so the slot is hidden rather than keeping its last
    // attachment.
    slots_[i].attachment = name.empty() ? nullptr : data_->findAttachment(static_cast<int>(i), name);
  }
}

void Skeleton::updateWorldTransform() {
  for (auto& b : bones_) {
    const AffineTransform local = AffineTransform::translation(b.x, b.y) * rotationCounterClockwise(b.rotation) *
                                  AffineTransform::scale(b.scaleX, b.scaleY);
    // Parents precede children in the file, so the parent's world is already current.
    b.world = b.data->parent < 0 ? local : bones_[static_cast<std::size_t>(b.data->parent)].world * local;
  }
}

void Skeleton::setAttachment(int slot, const std::string* name) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return;
  slots_[static_cast<std::size_t>(slot)].attachment = name ? data_->findAttachment(slot, *name) : nullptr;
}

Skeleton::Bone* Skeleton::findBone(const std::string& name) {
  const int i = data_->findBone(name);
  return i < 0 ? nullptr : &bones_[static_cast<std::size_t>(i)];
}

Skeleton::Slot* Skeleton::findSlot(const std::string& name) {
  const int i = data_->findSlot(name);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

AffineTransform Skeleton::regionQuadTransform(const Bone& bone, const RegionAttachment& att, Size& quadSize) {
  // The attachment spans width x height centred on (x, y); a whitespace-stripped region covers only
  // its packed part of that, placed by its offset inside the original picture.
  const AffineTransform local = AffineTransform::translation(att.x, att.y) * rotationCounterClockwise(att.rotation) *
                                AffineTransform::scale(att.scaleX, att.scaleY);
  const AtlasRegion* r = att.region;
  double sx = 1, sy = 1, x0 = -att.width / 2.0, y0 = -att.height / 2.0;
  double qw = att.width, qh = att.height;
  if (r && r->origWidth > 0 && r->origHeight > 0) {
    // For example, width 100 over origWidth 200 gives sx 0.5; offsetX 20 then moves x0 from -50 to
    // -40, and packedWidth 120 gives qw 60.
    sx = att.width / r->origWidth;
    sy = att.height / r->origHeight;
    x0 += r->offsetX * sx;
    y0 += r->offsetY * sy;
    qw = r->packedWidth * sx;
    qh = r->packedHeight * sy;
  }
  AffineTransform place = AffineTransform::translation(x0, y0);
  if (r && r->rotate) {
    // Stored turned clockwise: draw the stored picture upright, then turn it back.
    place = place * AffineTransform::translation(qw, 0) * rotationCounterClockwise(90);
    // The sides swap because the quad has the shape of the stored picture. With qw 30 and qh 10 it
    // is 10 by 30, and place sends its corner (10, 30) to (0, 10), inside the upright 30 by 10
    // area.
    quadSize = Size(static_cast<float>(qh), static_cast<float>(qw));
  } else {
    quadSize = Size(static_cast<float>(qw), static_cast<float>(qh));
  }
  return bone.world * local * place;
}

}  // namespace engine
