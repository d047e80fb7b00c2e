#pragma once
// Stand-in until the activity is built: site 4 of the map.
#include "ActivityStandIn.h"

class Phase3_JCB : public ActivityStandIn {
 public:
  static engine::Scene* scene() { return wrap(create()); }
  ENGINE_CREATE_FUNC(Phase3_JCB)
  bool init() override { return initStandIn(4, "Phase3_JCB", "Phase3_background.png"); }

 protected:
  Phase3_JCB() = default;
};
