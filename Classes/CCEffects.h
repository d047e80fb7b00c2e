#pragma once
// Button effects. The jelly squash: wait `delay`, then three scale phases of `step` seconds each
// (1.2 fx x 0.9 fy, 0.85 fx x 1.0 fy, then the uniform design scale on both axes). The factors are read
// from the window at the call. The node's other actions keep running.
namespace engine {
class MenuItem;
class Node;
class Sprite;
}  // namespace engine

class CCEffects {
 public:
  static void BouncingJelly_Circle(engine::Sprite* sprite, float step, float delay);
  static void BouncingJelly_Circle1(engine::MenuItem* menuItem, float step, float delay);
  // The squash on any node; both functions above call it. A null node is ignored.
  static void BouncingJelly(engine::Node* node, float step, float delay);

  CCEffects() = delete;
};
