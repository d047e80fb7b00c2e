#pragma once
// Every scene of the game by its class name, for tests and benchmarks that visit them all.
#include <vector>

#include "HelloWorld.h"
#include "Phase1_PaintView.h"
#include "Phase2_Crain.h"
#include "Phase3_JCB.h"
#include "Phase5_Terrace_View.h"
#include "Phase6_roadClean.h"
#include "RCC_View.h"
#include "Zozera_Rurovad_Ede.h"

namespace testing_support {

struct SceneEntry {
  const char* name;
  engine::Scene* (*make)();
};

inline const std::vector<SceneEntry>& allScenes() {
  static const std::vector<SceneEntry> all = {
      {"HelloWorld", &HelloWorld::scene},
      {"Zozera_Rurovad_Ede", &Zozera_Rurovad_Ede::scene},
      {"Phase1_PaintView", &Phase1_PaintView::scene},
      {"Phase2_Crain", &Phase2_Crain::scene},
      {"Phase3_JCB", &Phase3_JCB::scene},
      {"RCC_View", &RCC_View::scene},
      {"Phase5_Terrace_View", &Phase5_Terrace_View::scene},
      {"Phase6_roadClean", &Phase6_roadClean::scene},
  };
  return all;
}

}  // namespace testing_support
