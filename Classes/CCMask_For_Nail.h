#pragma once
// Paints four nodes into a render texture of its own and cuts the mask sprite's shape out of the
// result, so what lies below shows through where the mask is opaque. The objects and the mask are not
// children: the node holds a reference on each and only draws them (with their own transform, not
// their parent's). The render texture is the node's only child. Nothing redraws by itself.
// Texture: the 568 x 320 tall-phone frame (320 x 568 in portrait) on tall-phone windows, shown scaled to
// the window about its centre, else the window's size at its centre.
#include "engine/scene/Node.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

class CCMask_For_Nail : public engine::Node {
 public:
  // Null (after one log line) when object 1 or the mask sprite is missing; objects 2 to 4 may be null
  // and are then skipped.
  static CCMask_For_Nail* createMaskForObject(engine::Node* object1, engine::Node* object2,
                                              engine::Node* object3, engine::Node* object4,
                                              engine::Sprite* maskSprite);
  ~CCMask_For_Nail() override;

  virtual engine::RenderTexture* getMasked() const { return masked_; }
  // Swaps the texture member only (the child stays as it is).
  virtual void setMasked(engine::RenderTexture* texture);

  bool initWithObject(engine::Node* object1, engine::Node* object2, engine::Node* object3,
                      engine::Node* object4, engine::Sprite* maskSprite);

  void mask();
  // Components are 0-1, straight alpha.
  void maskWithClear(float r, float g, float b, float a);
  void maskWithoutClear();
  // Cuts the mask shape out of the present contents again without drawing the objects.
  void reDrawMask();

  // Replaces object 1; null is ignored with a log line.
  void setObject(engine::Node* node);
  // Replaces the mask sprite; null is ignored with a log line.
  void setMask(engine::Sprite* sprite);
  engine::Sprite* maskSprite() const { return mask_; }
  engine::Node* getObject(int index) const { return index >= 0 && index < 4 ? objects_[index] : nullptr; }

  static constexpr int kTallPhoneWidth = 568;
  static constexpr int kTallPhoneHeight = 320;

 protected:
  CCMask_For_Nail() = default;

 private:
  void drawObjects();
  void cutMask();

  engine::Sprite* mask_ = nullptr;             // retained
  engine::Node* objects_[4] = {};              // retained
  engine::RenderTexture* masked_ = nullptr;    // retained
};
