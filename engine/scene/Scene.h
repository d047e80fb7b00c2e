#pragma once
// The root of a screen. Placed by its lower-left corner, scaled and rotated about its anchor (the
// centre by default); its content size is the window's.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
 public:
  ENGINE_CREATE_FUNC(Scene)
  bool init() override;

 protected:
  Scene();
};

}  // namespace engine
