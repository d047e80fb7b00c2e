#pragma once
// Stand-in until the activity is built: site 2 of the map.
#include "ActivityStandIn.h"

class RCC_View : public ActivityStandIn {
 public:
  static engine::Scene* scene() { return wrap(create()); }
  ENGINE_CREATE_FUNC(RCC_View)
  bool init() override { return initStandIn(2, "RCC_View", "RCC_View_background_ipad.png"); }

 protected:
  RCC_View() = default;
};
