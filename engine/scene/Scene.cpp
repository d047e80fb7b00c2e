/*
 * Sets a scene's placement defaults, takes its size from the Director once at init, and wraps a
 * ready layer as its child.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene::Scene() {
  ignoreAnchorForPosition_ = true;
  anchor_ = Vec2(0.5f, 0.5f);
}

bool Scene::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

Scene* Scene::createWithLayer(Node* layer) {
  if (!layer) return nullptr;
  Scene* scene = create();
  if (scene) scene->addChild(layer);
  return scene;
}

}  // namespace engine
