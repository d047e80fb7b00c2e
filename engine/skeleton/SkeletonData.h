#pragma once
// Skeleton files: the JSON skeleton (bones, slots, region attachments of the default skin, and
// rotate / translate / scale / attachment timelines) and the text atlas that places each region on a
// page picture. Loaded data is immutable and shared by every pose made from it.
//
// Reading rules:
// - bones list parents before children; a bone without "parent" is a root. Bone rotation is in
//   degrees counter-clockwise (y up). Defaults: x, y, rotation 0, scaleX, scaleY 1.
// - timeline values are offsets from the set-up pose: rotate adds its angle, translate adds x and y,
//   scale multiplies. A key with "curve": "stepped" holds its value until the next key; any other
//   curve is read as linear. Keys are sorted by time.
// - attachment names in slot timelines may be null (the slot is hidden).
// - the load scale multiplies lengths: bone x, y and length, attachment x, y, width and height, and
//   translate values.
// A broken file yields null with a one-line reason; an attachment whose region the atlas lacks is kept
// (it draws nothing) and named in `warnings`.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AtlasPage {
  std::string name;  // the picture's file name as the atlas writes it
  int width = 0, height = 0;
};

// A region in page pixels, origin top left. `rotate` means the picture is stored turned 90 degrees
// clockwise, so it covers `packedHeight` x `packedWidth` pixels of the page.
struct AtlasRegion {
  std::string name;
  int page = 0;
  int x = 0, y = 0;
  int packedWidth = 0, packedHeight = 0;  // the stored (possibly whitespace-stripped) picture
  int origWidth = 0, origHeight = 0;      // the picture before stripping
  int offsetX = 0, offsetY = 0;           // where the stored picture sits inside orig, from bottom left
  bool rotate = false;
};

class Atlas {
 public:
  // Parses atlas text; null with `error` set when the text is not an atlas.
  static std::shared_ptr<Atlas> parse(const std::string& text, std::string& error);

  const std::vector<AtlasPage>& pages() const { return pages_; }
  const std::vector<AtlasRegion>& regions() const { return regions_; }
  const AtlasRegion* findRegion(const std::string& name) const;

 private:
  std::vector<AtlasPage> pages_;
  std::vector<AtlasRegion> regions_;
};

struct BoneData {
  std::string name;
  int parent = -1;  // index into the skeleton's bones, -1 for a root
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct RegionAttachment {
  std::string name;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  const AtlasRegion* region = nullptr;  // null when the atlas lacks it: nothing is drawn
};

struct SlotData {
  std::string name;
  int bone = 0;
  std::string attachment;  // set-up attachment; empty for none
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// One key of a bone timeline: `a` is the angle (rotate) or x, `b` is y.
struct BoneKey {
  float time = 0;
  float a = 0, b = 0;
  bool stepped = false;
};

struct BoneTimeline {
  enum class Kind { Rotate, Translate, Scale };
  Kind kind = Kind::Rotate;
  int bone = 0;
  std::vector<BoneKey> keys;
};

struct AttachmentKey {
  float time = 0;
  std::optional<std::string> name;  // nullopt hides the slot
};

struct AttachmentTimeline {
  int slot = 0;
  std::vector<AttachmentKey> keys;
};

// One named skeletal animation (not the frame-animation action of the same idea).
struct SkeletonClip {
  std::string name;
  float duration = 0;  // the last key's time
  std::vector<BoneTimeline> boneTimelines;
  std::vector<AttachmentTimeline> attachmentTimelines;
};

class SkeletonData {
 public:
  // Parses skeleton JSON against `atlas` (which must outlive the data; the data keeps it).
  static std::shared_ptr<SkeletonData> parse(const std::string& jsonText, std::shared_ptr<Atlas> atlas,
                                             float scale, std::string& error,
                                             std::vector<std::string>* warnings = nullptr);
  // Loads both asset files through FileUtils; null after one log line naming the file and the fault.
  // Missing regions are logged too, one line each, but do not fail the load.
  static std::shared_ptr<SkeletonData> loadFromFiles(const std::string& jsonName, const std::string& atlasName,
                                                     float scale);

  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<SlotData>& slots() const { return slots_; }
  const std::vector<SkeletonClip>& animations() const { return animations_; }
  const Atlas& atlas() const { return *atlas_; }
  float width() const { return width_; }
  float height() const { return height_; }

  int findBone(const std::string& name) const;
  int findSlot(const std::string& name) const;
  const SkeletonClip* findAnimation(const std::string& name) const;
  // The default skin's attachment `name` for slot `slot`, or null.
  const RegionAttachment* findAttachment(int slot, const std::string& name) const;

  // The asset name of page `index`'s picture: beside the atlas file.
  const std::string& pagePictureName(int index) const { return pagePictures_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<std::map<std::string, RegionAttachment>> skin_;  // per slot
  std::vector<SkeletonClip> animations_;
  std::shared_ptr<Atlas> atlas_;
  std::vector<std::string> pagePictures_;
  float width_ = 0, height_ = 0;
};

}  // namespace engine
