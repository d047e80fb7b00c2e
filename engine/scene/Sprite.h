#pragma once
// A node that shows a picture. Its content size is the picture's size, also after a texture change; a
// missing picture gives the empty texture (size 0, draws nothing). Flip mirrors the picture only (the
// bounding box stays); tint and opacity are the node's own. Anchor defaults to the centre.
#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* createWithTexture(Texture2D* texture);
  ~Sprite() override;
  bool init() override;
  bool initWithFile(const std::string& file);
  bool initWithTexture(Texture2D* texture);

  // Takes the new picture's size; null stands for the empty texture.
  virtual void setTexture(Texture2D* texture);
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_; }

  void setFlippedX(bool flipped) { flipX_ = flipped; }
  void setFlippedY(bool flipped) { flipY_ = flipped; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(RenderContext& ctx, const AffineTransform& nodeToTarget) override;

 protected:
  Sprite();

 private:
  Texture2D* texture_ = nullptr;  // retained; never null after init
  bool flipX_ = false, flipY_ = false;
  BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

}  // namespace engine
