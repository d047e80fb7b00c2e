#pragma once
// The road sweeping activity. A sweeper truck with two spinning brushes drives over a road strewn with
// 29 dirt patches: on its own it drives an endless patrol, with a finger down it heads for the finger
// (kept on the road by a box). Every frame the brushes wear down the patches they touch; when all are
// gone the activity celebrates and returns to the map two seconds later.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "SettingPanel.h"

namespace engine {
class Event;
class Menu;
class MenuItemImage;
class ParticleSystem;
class Ref;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class Phase6_roadClean : public engine::Layer, public SettingPanelHost {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(Phase6_roadClean)
  ~Phase6_roadClean() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  // Timers.
  void touch_enable(float dt = 0);
  void SimpleTruckMoved(float dt = 0);
  void upadtedtruckposition(float dt = 0);
  void updatedopacity(float dt = 0);
  void hand_indication_check(float dt = 0);
  void random_appreciation_sound(float dt = 0);
  void clean_sound_value(float dt = 0);
  void navigate_phase6(float dt = 0);
  void Level_Screen(float dt = 0);

  // Replay callback: only tag 202 acts.
  void menu_Action(engine::Ref* item);

  // Design values.
  static constexpr int kPatchCount = 29;
  static constexpr int kDirtStep = 3;
  static constexpr int kReplayTag = 202;
  static constexpr int kReplayUsedTag = 1000;
  static constexpr float kTouchDelay = 5.0f;
  static constexpr float kPraiseGate = 5.0f;
  static constexpr float kParkX = 100000, kParkY = 100000;
  // The box the truck is held in while a finger drags (design units).
  static constexpr float kClampLeft = 50, kClampRight = 924, kClampBottom = 250, kClampTop = 550;
  // The bounds checked after a release (design units).
  static constexpr float kBoundLeft = 50, kBoundRight = 1000, kBoundBottom = 200, kBoundTop = 550;
  static constexpr const char* kSweeperLoop = "Road sweeper.mp3";
  static constexpr const char* kIntroVoice = "TIME TO CLEAN THE ROAD.mp3";
  static constexpr const char* kTapVoice = "tap on the screen to move the machine.mp3";
  static constexpr const char* kReplayClick = "Phase1_Other button.mp3";
  static constexpr const char* kFinaleBurst = "particle 3.mp3";
  static constexpr const char* kFinaleVoice = "WOW THE ROAD IS CLEAN NOW .mp3";

  // Read access for the tests and the headless host.
  engine::Sprite* background() const { return background_; }
  engine::Sprite* tree() const { return tree_; }
  // Patch number 1..29.
  engine::Sprite* patch(int number) const { return dirt_patch[static_cast<std::size_t>(number - 1)]; }
  int dirtCounter(int number) const { return dirtCounter_[static_cast<std::size_t>(number - 1)]; }
  engine::Sprite* truck() const { return truck_; }
  engine::Sprite* brush(int k) const { return brush_[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* pipe(int k) const { return pipe_[static_cast<std::size_t>(k - 1)]; }
  engine::ParticleSystem* dust(int k) const { return dust_[static_cast<std::size_t>(k - 1)]; }
  engine::ParticleSystem* patchBurst() const { return patchBurst_; }
  engine::ParticleSystem* completeBurst() const { return completeBurst_; }
  engine::Sprite* hand() const { return hand_; }
  engine::MenuItemImage* replayItem() const { return replayItem_; }
  engine::Menu* replayMenu() const { return replayMenu_; }
  const engine::Vec2& aimPoint() const { return aimPoint_; }
  const engine::Vec2& touchPoint() const { return touchPoint_; }
  // Brush contact point k (1, 2) as last computed, in window points.
  const engine::Vec2& contactPoint(int k) const { return contact_[static_cast<std::size_t>(k - 1)]; }
  // Recomputed from the truck's present transform.
  engine::Vec2 currentContactPoint(int k) const;
  bool roadDone() const { return road_done; }
  bool praiseGate() const { return praise_gate; }
  unsigned sweeperLoopId() const { return sweeper_loop_id; }

 protected:
  Phase6_roadClean() = default;

 private:
  engine::Vec2 touchLocation(const engine::Touch* touch, bool previous) const;
  void clampTruck(const engine::Vec2& finger);
  void completeRoad();

  engine::Vec2 aimPoint_;
  engine::Vec2 touchPoint_;
  engine::Sprite* background_ = nullptr;  // children of the layer unless noted
  engine::Sprite* tree_ = nullptr;
  std::array<engine::Sprite*, kPatchCount> dirt_patch{};
  engine::Sprite* truck_ = nullptr;
  std::array<engine::Sprite*, 2> brush_{};  // children of the truck
  std::array<engine::Sprite*, 2> pipe_{};   // children of the truck
  std::array<int, kPatchCount> dirtCounter_{};
  engine::ParticleSystem* completeBurst_ = nullptr;
  std::array<engine::ParticleSystem*, 2> dust_{};  // children of the pipes
  std::array<engine::Vec2, 2> contact_{};
  bool road_done = false;
  engine::ParticleSystem* patchBurst_ = nullptr;
  engine::Sprite* hand_ = nullptr;
  unsigned sweeper_loop_id = 0;
  bool praise_gate = false;
  engine::MenuItemImage* replayItem_ = nullptr;
  engine::Menu* replayMenu_ = nullptr;
};
