#pragma once
// Stand-in until the activity is built: site 3 of the map.
#include "ActivityStandIn.h"

class Phase5_Terrace_View : public ActivityStandIn {
 public:
  static engine::Scene* scene() { return wrap(create()); }
  ENGINE_CREATE_FUNC(Phase5_Terrace_View)
  bool init() override { return initStandIn(3, "Phase5_Terrace_View", "Phase5_background.png"); }

 protected:
  Phase5_Terrace_View() = default;
};
