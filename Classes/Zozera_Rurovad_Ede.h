#pragma once
// The builder map: the hub scene. A big background layer carries the scenery and the six building sites;
// a drag moves a hidden follow target that the background layer follows; a tap on a site opens its
// activity one second later. The first map of a process plays an 18 s tour of the sites, later ones open
// on the site of the last activity. The map is built anew on every entry.
#include <array>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class Sprite;
class Touch;
class FiniteTimeAction;
}  // namespace engine

class LanguageSelection;
class ParticleSetup;

// 0 until the first map of the process has started its tour; never stored.
extern int First_Play;

class Zozera_Rurovad_Ede : public engine::Layer {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(Zozera_Rurovad_Ede)
  ~Zozera_Rurovad_Ede() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  // Timers.
  void set_Touch(float dt);
  void Fullad(float dt);
  void Phase1(float dt);
  void Phase2(float dt);
  void Phase3(float dt);
  void Phase4(float dt);
  void Phase5(float dt);
  void Phase6(float dt);
  // The back button.
  void BackCall(engine::Ref* sender);

  // Scenery builders, called once each by init in this order.
  void Create_River();
  void create_RCC();
  void create_Trees();
  void create_Cren();
  // The tour: five move legs from the road cleaner to the colour house, 18 s.
  engine::FiniteTimeAction* Intro_Tour();

  // Design values the map is built from.
  static constexpr int kPopupTag = 131313;
  static constexpr int kPopupZ = 100;
  static constexpr float kTourTouchDelay = 16.0f;
  static constexpr float kSiteDelay = 1.0f;
  static constexpr float kAdDelay = 1.0f;
  // Drag limits of the follow target and the values it is clamped to (two units inside).
  static constexpr float kMinX = -30, kMaxX = 1050, kMinY = -210, kMaxY = 990;
  static constexpr float kClampMinX = -32, kClampMaxX = 1048, kClampMinY = -212, kClampMaxY = 988;
  static constexpr const char* kClick = "Phase1_Other button.mp3";
  static constexpr const char* kMusic = "builder_music.mp3";

  // Site sprites in hit-test order: crane house, road cleaner, colour house, slab, block house, excavator.
  enum Site { kCrane = 0, kRoadCleaner, kColourHouse, kSlab, kBlockHouse, kExcavator, kSiteCount };
  engine::Sprite* site(int i) const;

  engine::Layer* background() const { return Layer_Background; }
  engine::Sprite* followTarget() const { return Dummy_Follow; }
  engine::Sprite* mapPicture() const { return mapPicture_; }
  engine::Sprite* languageButton() const { return languageButton_; }
  engine::MenuItemImage* backItem() const { return backItem_; }
  engine::Menu* backMenu() const { return backMenu_; }
  ParticleSetup* particleLayer() const { return particleLayer_; }
  LanguageSelection* languagePopup() const { return languagePopup_; }
  int tapIgnore() const { return Tap_Ignore; }
  const engine::Vec2& touchPoint() const { return touchPoint_; }

 protected:
  Zozera_Rurovad_Ede() = default;

 private:
  engine::Vec2 touchLocation(const std::vector<engine::Touch*>& touches, engine::Node* space) const;
  void openSite(int i, const engine::Vec2& p);

  engine::Vec2 touchPoint_;
  engine::Vec2 xReference_;
  engine::Vec2 yReference_;
  ParticleSetup* particleLayer_ = nullptr;
  LanguageSelection* languagePopup_ = nullptr;
  engine::Layer* Layer_Background = nullptr;
  std::array<engine::Vec2, 10> Level_Positions{};
  engine::Sprite* mapPicture_ = nullptr;
  engine::Sprite* Dummy_Follow = nullptr;
  engine::Sprite* languageButton_ = nullptr;
  engine::MenuItemImage* backItem_ = nullptr;
  engine::Menu* backMenu_ = nullptr;
  engine::Sprite* craneHouse_ = nullptr;
  engine::Sprite* roadCleaner_ = nullptr;
  engine::Sprite* colourHouse_ = nullptr;
  engine::Sprite* slabSite_ = nullptr;
  engine::Sprite* blockHouse_ = nullptr;
  engine::Sprite* excavatorSite_ = nullptr;
  int Tap_Ignore = 0;
  bool following_ = false;
};
