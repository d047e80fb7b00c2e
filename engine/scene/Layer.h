#pragma once
// Layers hold a screen's content and take its input. Placed by the lower-left corner, scaled and rotated
// about the anchor (centre); content size defaults to the window.
// Touch: with touch on, a layer of the running scene gets the touches no menu claimed, as a set sorted by
// touch id, in the order the layers turned touch on. Switching touch off takes effect at once.
// Back key: each press reaches every layer of the running scene that has it on, once.
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class Event;
class Touch;

class Layer : public Node {
 public:
  ENGINE_CREATE_FUNC(Layer)
  ~Layer() override;
  bool init() override;

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setBackKeyEnabled(bool enabled);
  bool isBackKeyEnabled() const { return backKeyEnabled_; }

  virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
  virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
  virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
  // A layer without its own handler ignores the key.
  virtual void onBackKey() {}

 protected:
  Layer();

 private:
  bool touchEnabled_ = false;
  bool backKeyEnabled_ = false;
};

// A layer that fills its rectangle with one colour; the colour's alpha is the layer's opacity.
class LayerColor : public Layer {
 public:
  ENGINE_CREATE_FUNC(LayerColor)
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  bool initWithColor(const Color4B& color);
  bool initWithColor(const Color4B& color, float width, float height);

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  void draw(RenderContext& ctx, const AffineTransform& nodeToTarget) override;

 protected:
  LayerColor() = default;

 private:
  // The fill colour is not premultiplied.
  BlendFunc blend_ = BlendFunc::alphaNonPremultiplied();
};

}  // namespace engine
