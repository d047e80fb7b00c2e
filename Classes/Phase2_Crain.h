#pragma once
// Stand-in until the activity is built: site 5 of the map.
#include "ActivityStandIn.h"

class Phase2_Crain : public ActivityStandIn {
 public:
  static engine::Scene* scene() { return wrap(create()); }
  ENGINE_CREATE_FUNC(Phase2_Crain)
  bool init() override { return initStandIn(5, "Phase2_Crain", "Phase2_background_ipad.png"); }

 protected:
  Phase2_Crain() = default;
};
