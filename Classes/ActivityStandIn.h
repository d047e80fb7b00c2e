#pragma once
// A placeholder activity: records its site number, reports its screen, shows its background and goes
// back to the map on the back key. The real activities replace these one by one.
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class ActivityStandIn : public engine::Layer {
 public:
  void onBackKey() override;

 protected:
  // `name` is the class name: the screen is reported as "brindlewerks_" + name.
  bool initStandIn(int level, const char* name, const char* background);

  // Wraps a freshly created layer in a scene; null when the layer failed.
  static engine::Scene* wrap(engine::Layer* layer);
};
