#pragma once
// A small activity-like scene that uses every piece of the scene kit, the way the activities will: a
// background, a replay menu, the corner setting panel (whose operations the layer offers under their own names),
// a hint layer and a particle layer at z 99, a mask node over two sprites, and voice slots made of
// sound actions.
#include <functional>
#include <string>

#include "SettingPanel.h"
#include "engine/scene/Layer.h"

class CCMask_For_Nail;
class HintAnimation;
class ParticleSetup;

namespace engine {
class Menu;
class Scene;
class Sprite;
}  // namespace engine

struct KitHostOptions {
  int layoutWord = 1;              // stored after create_SettingPanel, as the wall activity does with 0
  bool replayFollowsPanel = true;  // false: the replay is hidden only during the share capture
  std::function<void()> stopSoundsForMap;
};

class KitHostLayer : public engine::Layer, public SettingPanelHost {
 public:
  static KitHostLayer* create(const KitHostOptions& options = {});
  // The scene with the layer as its only child; the layer through `layerOut`.
  static engine::Scene* scene(const KitHostOptions& options = {}, KitHostLayer** layerOut = nullptr);

  // Builds the panel with the options' replay node and map-item behaviour.
  void create_SettingPanel();

  // A voice line in a slot of `slot` seconds after a wait, then `done`.
  void speak(const std::string& file, float wait, float slot, std::function<void()> done);
  // The tool-complete burst at a design point, after `delay`.
  void celebrate(float designX, float designY, float delay);
  // The jelly squash on the replay button, as the map does on its buttons.
  void bounceReplay();

  SettingPanel* panel() const { return settingPanel(); }
  HintAnimation* hint() const { return hint_; }
  ParticleSetup* particles() const { return particles_; }
  CCMask_For_Nail* maskNode() const { return mask_; }
  engine::Menu* replayMenu() const { return replayMenu_; }
  engine::Sprite* voiceNode() const { return voiceNode_; }
  int replays() const { return replays_; }

 protected:
  KitHostLayer() = default;
  bool initWithOptions(const KitHostOptions& options);

 private:
  KitHostOptions options_;
  HintAnimation* hint_ = nullptr;
  ParticleSetup* particles_ = nullptr;
  CCMask_For_Nail* mask_ = nullptr;
  engine::Menu* replayMenu_ = nullptr;
  engine::Sprite* voiceNode_ = nullptr;
  int replays_ = 0;
};
