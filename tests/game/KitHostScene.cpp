/*
 * Builds one layer that holds the scene-kit pieces together, so that tests can drive them in a
 * single scene. The static factories create and fill the layer, and the fill order matters, since
 * the setting panel is handed the replay menu built before it. After that, the small action
 * methods only forward to the stored children. Those pointers are non-owning: the node tree keeps
 * the children alive.
 */
#include "KitHostScene.h"

#include <new>

#include "CCEffects.h"
#include "CCMask_For_Nail.h"
#include "CCSoundAction.h"
#include "DesignSpace.h"
#include "HintAnimation.h"
#include "ParticleSetup.h"
#include "engine/action/Actions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

KitHostLayer* KitHostLayer::create(const KitHostOptions& options) {
  auto* layer = new (std::nothrow) KitHostLayer();
  if (layer && layer->initWithOptions(options)) {
    layer->autorelease();
    return layer;
  }
  // Reached with a null layer or after a failed init. Deleting null does nothing, and a half-built
  // layer was not yet autoreleased.
  delete layer;
  return nullptr;
}

Scene* KitHostLayer::scene(const KitHostOptions& options, KitHostLayer** layerOut) {
  KitHostLayer* layer = create(options);
  // On failure `layerOut` is left as the caller set it.
  if (!layer) return nullptr;
  Scene* s = Scene::create();
  s->addChild(layer);
  if (layerOut) *layerOut = layer;
  return s;
}

bool KitHostLayer::initWithOptions(const KitHostOptions& options) {
  if (!Layer::init()) return false;
  options_ = options;
  setTouchEnabled(true);

  // An opaque backdrop so that the screenshot and the mask have something to show.
  addChild(LayerColor::create(Color4B{40, 120, 200, 255}), -1);

  auto* replay = MenuItemImage::create("Common_Replay.png", "Common_Replay.png", [this](Ref*) { ++replays_; });
  replay->setScale(DesignSpace::uniformScale());
  replayMenu_ = Menu::create(replay);
  replayMenu_->setPosition(DesignSpace::point(100, 700));
  addChild(replayMenu_, 100);

  // Must follow the replay menu, because the panel's config takes `replayMenu_` as its replay
  // node.
  create_SettingPanel();
  settingPanel_->setLayoutWord(options_.layoutWord);

  hint_ = HintAnimation::create();
  addChild(hint_, 99);
  particles_ = ParticleSetup::create();
  addChild(particles_, 99);

  // A small masked patch in the middle, so that the corners show the backdrop.
  auto* wall = Sprite::create("Setting_menu.png");
  wall->setScale(DesignSpace::uniformScale());
  wall->setPosition(DesignSpace::point(512, 384));
  auto* cutout = Sprite::create("Indication.png");
  cutout->setPosition(DesignSpace::point(512, 384));
  mask_ = CCMask_For_Nail::createMaskForObject(wall, nullptr, nullptr, nullptr, cutout);
  // The mask may be null; the layer still initialises, and maskNode() then returns null.
  if (mask_) {
    addChild(mask_, 15);
    mask_->mask();
  }

  voiceNode_ = Sprite::create();
  addChild(voiceNode_);
  return true;
}

void KitHostLayer::create_SettingPanel() {
  SettingPanelConfig config;
  config.replayNode = replayMenu_;
  config.replayFollowsPanel = options_.replayFollowsPanel;
  config.stopSoundsForMap = options_.stopSoundsForMap;
  SettingPanelHost::create_SettingPanel(this, config);
}

void KitHostLayer::speak(const std::string& file, float wait, float slot, std::function<void()> done) {
  // The steps run one after another, so `done` fires about `wait` + `slot` seconds after the call.
  voiceNode_->runAction(Sequence::create(
      {DelayTime::create(wait), CCSoundAction::create(file, slot), CallFunc::create(std::move(done))}));
}

void KitHostLayer::celebrate(float designX, float designY, float delay) {
  particles_->ResetParticle(false, DesignSpace::point(designX, designY), delay);
}

void KitHostLayer::bounceReplay() {
  // The menu was built with the replay item alone, so the front child is that item.
  if (auto* item = dynamic_cast<MenuItem*>(replayMenu_->getChildren().front())) CCEffects::BouncingJelly_Circle1(item, 0.2f, 0);
}
