/*
 * Plays a list of picture files on a sprite by swapping its texture as time passes. Starting an
 * Animate shows the first file, after retaining the sprite's current texture if it is to be
 * restored. Each update then turns the elapsed fraction into a frame index counted over all loops,
 * and stop puts the retained texture back. Cloning or reversing an Animate builds a new Animation,
 * so the two never share settings.
 */
#include "engine/action/Animation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animation* Animation::create(const std::vector<std::string>& files, float delayPerUnit, unsigned loops) {
  auto* a = new (std::nothrow) Animation();
  if (!a) return nullptr;
  a->files_ = files;
  a->delay_ = std::max(delayPerUnit, 0.0f);
  a->setLoops(loops);
  a->autorelease();
  return a;
}

Animation* Animation::clone() const {
  Animation* a = create(files_, delay_, loops_);
  if (a) a->restore_ = restore_;
  return a;
}

Animate* Animate::create(Animation* animation) {
  auto* a = new (std::nothrow) Animate();
  if (a && a->initWithAnimation(animation)) {
    a->autorelease();
    return a;
  }
  delete a;
  return nullptr;
}

bool Animate::initWithAnimation(Animation* animation) {
  if (!animation) return false;
  animation->retain();
  animation_ = animation;
  // The action spans all loops: 3 files with a delay of 0.2 and 2 loops last 1.2.
  return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

Animate::~Animate() {
  releaseOriginal();
  if (animation_) animation_->release();
}

void Animate::releaseOriginal() {
  if (original_) original_->release();
  original_ = nullptr;
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
  Animation* copy = animation_->clone();
  std::vector<std::string> files(animation_->getFrames().rbegin(), animation_->getFrames().rend());
  Animation* rev = Animation::create(files, copy->getDelayPerUnit(), copy->getLoops());
  rev->setRestoreOriginalFrame(copy->getRestoreOriginalFrame());
  return create(rev);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // A start without a stop before it may still hold the previous run's texture; overwriting the
  // pointer would leak that reference.
  releaseOriginal();
  shown_ = -1;
  auto* sprite = dynamic_cast<Sprite*>(target);
  if (!sprite) return;
  if (animation_->getRestoreOriginalFrame() && sprite->getTexture()) {
    original_ = sprite->getTexture();
    original_->retain();
  }
  if (!animation_->getFrames().empty()) {
    sprite->setTexture(animation_->getFrames().front());
    shown_ = 0;
  }
}

void Animate::stop() {
  if (auto* sprite = dynamic_cast<Sprite*>(target_); sprite && original_) sprite->setTexture(original_);
  releaseOriginal();
  ActionInterval::stop();
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const auto& files = animation_->getFrames();
  if (!sprite || files.empty()) return;
  const long perLoop = static_cast<long>(files.size());
  const long total = perLoop * static_cast<long>(animation_->getLoops());
  // The last frame is the default: it serves t at 1 and a zero delay, which must not reach the
  // division.
  long index = total - 1;
  const float delay = animation_->getDelayPerUnit();
  if (t < 1.0f && delay > 0) {
    // The same slack as for ends: a frame due at i * delay shows on the frame that reaches it.
    const float units = (t * duration_ + kTimeEpsilon) / delay;
    // With 3 files, 2 loops and a delay of 0.2, t = 0.75 gives about 0.9 / 0.2 = 4.5, so index 4,
    // the second file. The clamp keeps the slack from passing the last frame.
    index = std::clamp(static_cast<long>(std::floor(units)), 0L, total - 1);
  }
  if (index == shown_) return;
  shown_ = index;
  sprite->setTexture(files[static_cast<std::size_t>(index % perLoop)]);
}

}  // namespace engine
