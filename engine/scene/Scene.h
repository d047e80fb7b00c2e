#pragma once
// The root of a screen. Placed by its lower-left corner, scaled and rotated about its anchor (the
// centre by default); its content size is the window's.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
 public:
  ENGINE_CREATE_FUNC(Scene)
  // A scene holding `layer` as its only child; null when the layer failed to build (null).
  static Scene* createWithLayer(Node* layer);
  bool init() override;

 protected:
  Scene();
};

}  // namespace engine
