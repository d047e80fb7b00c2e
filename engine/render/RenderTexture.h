#pragma once
// A picture that nodes are drawn into, shown as a node. The node stands at the centre of its picture
// (anchor in the middle, content size = pixel size) and shows it through its display sprite, whose
// blend can be set. Drawing is synchronous: between begin and end, node->visit() draws the node with
// its own transform into this texture, the whole window (0,0)-(winSize) mapped onto the full pixel
// size; end() leaves the pixels final. A new render texture is fully transparent.
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class PixmanRenderContext;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
 public:
  // Sizes outside 1..16384 a side give an empty picture (logged) that draws nothing.
  static RenderTexture* create(int width, int height);
  ~RenderTexture() override;
  bool initWithSize(int width, int height);

  // Starts drawing over the present contents.
  void begin();
  // Clears to the colour (straight 0-1 components), then starts drawing.
  void beginWithClear(float r, float g, float b, float a);
  void end();
  // Clears to the colour now; inside begin/end the colour mask in force applies.
  void clear(float r, float g, float b, float a);
  // Writes a PNG into the writable directory, replacing the previous file atomically.
  bool saveToFile(const std::string& name);

  Texture2D* getTexture() const { return texture_; }
  Sprite* getSprite() const { return sprite_; }
  bool isDrawing() const { return context_ != nullptr; }

  void draw(RenderContext& ctx, const AffineTransform& nodeToTarget) override;

 protected:
  RenderTexture();

 private:
  Texture2D* texture_ = nullptr;  // retained
  Sprite* sprite_ = nullptr;      // retained
  std::unique_ptr<PixmanRenderContext> context_;
};

}  // namespace engine
