#pragma once
// Frame animations from whole pictures. An Animation lists picture files (each loaded through the
// texture cache), the time each frame shows and the number of loops. Animate shows the first frame as
// soon as it starts and frame i from i * delay; the sprite takes each picture's size. At the end the
// last picture stays, unless restore-original is set: then the picture the sprite had before comes back
// when the action stops. On a node that is not a sprite it does nothing.
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

class Animation : public Ref {
 public:
  static Animation* create(const std::vector<std::string>& files, float delayPerUnit, unsigned loops = 1);
  Animation* clone() const;

  const std::vector<std::string>& getFrames() const { return files_; }
  float getDelayPerUnit() const { return delay_; }
  unsigned getLoops() const { return loops_; }
  void setLoops(unsigned loops) { loops_ = loops == 0 ? 1 : loops; }
  void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
  bool getRestoreOriginalFrame() const { return restore_; }
  // One loop.
  float getDuration() const { return delay_ * static_cast<float>(files_.size()); }

 private:
  Animation() = default;
  std::vector<std::string> files_;
  float delay_ = 0;
  unsigned loops_ = 1;
  bool restore_ = false;
};

class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  ~Animate() override;
  Animate* clone() const override;
  // The frames in the opposite order.
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animation* getAnimation() const { return animation_; }

 private:
  bool initWithAnimation(Animation* animation);
  void releaseOriginal();

  Animation* animation_ = nullptr;  // retained
  Texture2D* original_ = nullptr;   // retained while running with restore-original
  long shown_ = -1;                 // index of the frame on the sprite (over all loops)
};

}  // namespace engine
