#pragma once
// Stand-in until the activity is built: site 6 of the map.
#include "ActivityStandIn.h"

class Phase6_roadClean : public ActivityStandIn {
 public:
  static engine::Scene* scene() { return wrap(create()); }
  ENGINE_CREATE_FUNC(Phase6_roadClean)
  bool init() override { return initStandIn(6, "Phase6_roadClean", "Phase6_background_ipad.png"); }

 protected:
  Phase6_roadClean() = default;
};
