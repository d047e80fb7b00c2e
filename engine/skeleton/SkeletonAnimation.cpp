/*
 * Joins a skeleton pose, the animation state that drives it and the atlas textures into one scene
 * node. Each update advances the state, applies it to the skeleton and then recomputes world
 * transforms; draw only reads the result. pages_ is indexed by atlas page and drawable_ by atlas
 * region, both filled once in initWithData.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/TextureCache.h"

namespace engine {

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& json, const std::string& atlas, float scale) {
  auto data = SkeletonData::loadFromFiles(json, atlas, scale);
  if (!data) return nullptr;
  return createWithData(std::move(data));
}

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data) {
  auto* node = new (std::nothrow) SkeletonAnimation();
  // Only an initialised node is autoreleased. On failure the node is deleted below, which is
  // harmless when the allocation itself gave null.
  if (node && node->initWithData(std::move(data))) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

// Must succeed before other methods are used, since they dereference skeleton_ and state_ without
// a check.
bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
  if (!data || !Node::init()) return false;
  // data is passed as a copy to both owners, not moved, because the code below still reads it.
  skeleton_ = std::make_unique<Skeleton>(data);
  state_ = std::make_unique<AnimationState>(data);
  const Atlas& atlas = data->atlas();
  for (std::size_t i = 0; i < atlas.pages().size(); ++i)
    pages_.emplace_back(TextureCache::getInstance().addImage(data->pagePictureName(static_cast<int>(i))));
  // A region reaching past its page picture would read outside it: such regions draw nothing.
  for (const AtlasRegion& r : atlas.regions()) {
    const Texture2D& page = *pages_[static_cast<std::size_t>(r.page)];
    // A rotated region is stored on its side: packed 30 by 10 covers 10 by 30 pixels of the page.
    const int w = r.rotate ? r.packedHeight : r.packedWidth, h = r.rotate ? r.packedWidth : r.packedHeight;
    const bool fits = r.x + w <= page.getPixelsWide() && r.y + h <= page.getPixelsHigh();
    // An empty page is left out of the log here, and draw skips it anyway.
    if (!fits && !page.isEmpty())
      log("skeleton region \"%s\" lies outside its page picture \"%s\" (%dx%d); it is not drawn", r.name.c_str(),
          data->pagePictureName(r.page).c_str(), page.getPixelsWide(), page.getPixelsHigh());
    // One entry is pushed for each region, in atlas order, because draw looks regions up by index.
    drawable_.push_back(fits);
  }
  return true;
}

void SkeletonAnimation::setToSetupPose() {
  skeleton_->setToSetupPose();
  refreshWorld();
}

void SkeletonAnimation::setBonesToSetupPose() {
  skeleton_->setBonesToSetupPose();
  refreshWorld();
}

// No world refresh is needed, as attachments do not enter into bone transforms.
void SkeletonAnimation::setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }

void SkeletonAnimation::setTimeScale(float scale) {
  // Zero is accepted and freezes the animation, since update then passes on a time step of 0.
  if (!std::isfinite(scale) || scale < 0) {
    log("skeleton time scale %g refused: it must be a number of at least 0", static_cast<double>(scale));
    return;
  }
  timeScale_ = scale;
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  return state_->setAnimation(track, name, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
  return state_->addAnimation(track, name, loop, delay);
}

TrackEntry* SkeletonAnimation::addEmptyAnimation(int track, float mixDuration, float delay) {
  return state_->addEmptyAnimation(track, mixDuration, delay);
}

void SkeletonAnimation::clearTrack(int track) { state_->clearTrack(track); }
void SkeletonAnimation::clearTracks() { state_->clearTracks(); }

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
  // The order matters: time advances first, the state then poses the skeleton, and world
  // transforms are rebuilt last so that draw sees this frame's pose.
  state_->update(dt * timeScale_);
  state_->apply(*skeleton_);
  refreshWorld();
}

void SkeletonAnimation::draw(RenderContext& ctx, const AffineTransform& nodeToTarget) {
  const Atlas& atlas = skeleton_->data().atlas();
  const AtlasRegion* firstRegion = atlas.regions().empty() ? nullptr : &atlas.regions().front();
  for (const Skeleton::Slot& slot : skeleton_->slots()) {
    const RegionAttachment* att = slot.attachment;
    if (!att || !att->region) continue;
    // Attachments point into the atlas's own region list, so the pointer difference is the
    // region's index. With no regions firstRegion is null, but then no attachment has a region and
    // the check above skips it.
    const auto regionIndex = static_cast<std::size_t>(att->region - firstRegion);
    if (!drawable_[regionIndex]) continue;
    const Texture2D& page = *pages_[static_cast<std::size_t>(att->region->page)];
    if (page.isEmpty()) continue;
    const Skeleton::Bone& bone = skeleton_->bones()[static_cast<std::size_t>(slot.data->bone)];
    Size quad;
    const AffineTransform quadToSkeleton = Skeleton::regionQuadTransform(bone, *att, quad);
    const AtlasRegion& r = *att->region;
    const Rect source(static_cast<float>(r.x), static_cast<float>(r.y),
                      static_cast<float>(r.rotate ? r.packedHeight : r.packedWidth),
                      static_cast<float>(r.rotate ? r.packedWidth : r.packedHeight));
    // Multiplies two 0..255 channels, rounding to nearest: 100 and 130 give 13127 / 255 = 51. A
    // factor of 255 leaves the other value unchanged.
    auto mul = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
    const Color4B modulate{mul(color_.r, slot.data->r), mul(color_.g, slot.data->g), mul(color_.b, slot.data->b),
                           mul(opacity_, slot.data->a)};
    ctx.drawTexture(page, source, quad, nodeToTarget * quadToSkeleton, modulate, BlendFunc::alphaPremultiplied());
  }
}

}  // namespace engine
