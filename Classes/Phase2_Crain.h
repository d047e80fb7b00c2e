#pragma once
// The crane activity. A crane tap swings the hook down to the truck and picks up the next block; a
// second tap swings it back and drops the block onto the wall. After five blocks the child lays the
// roof shade in five finger strokes along the roof edge; the fifth ends the job and the map comes back
// by itself. The flow is one-shot timers and action sequences; the state is plain members.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "SettingPanel.h"

namespace engine {
class Animate;
class Animation;
class Event;
class ParticleSystem;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class HintAnimation;
class ParticleSetup;

// The burst layer of the newest crane layer; every crane burst fires through it. Not an owner: the
// crane layer holds the burst layer as its child and clears this when it goes.
extern ParticleSetup* par;

class Phase2_Crain : public engine::Layer, public SettingPanelHost {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(Phase2_Crain)
  ~Phase2_Crain() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  // One-shot timers.
  void arrangeRoofVoice(float dt = 0);
  void CrainMov1(float dt = 0);
  void CrainMov2(float dt = 0);
  void CrainMov3(float dt = 0);
  void CrainMov4(float dt = 0);
  void CrainMov5(float dt = 0);
  void CrainTouchBegun(float dt = 0);
  void cameraTouchOn(float dt = 0);
  void fun_soundOn(float dt = 0);
  void roofSetUp(float dt = 0);
  void slideFinger(float dt = 0);
  void Level_Screen(float dt = 0);

  void appreciation_voice();
  // The sliding hand: from window point (x1, y1) to (x2, y2), `repeats` times, `seconds` a slide.
  void OneWayHintAnimation(float delay, float x1, float y1, float x2, float y2, int repeats, int seconds);

  // Design values.
  static constexpr int kBlocks = 5;
  static constexpr int kRowCount = 7;
  static constexpr int kRoofTargets = 13;
  static constexpr int kRoofStages = 5;
  static constexpr int kRopeFrames = 4;

  // Read access for the tests.
  const engine::Vec2& touchPoint() const { return touchPoint_; }
  int isRoofDragging() const { return IsRoofDragging; }
  int roofTargetHit(int i) const { return RoofTargetHit[static_cast<std::size_t>(i)]; }
  int roofStage() const { return RoofStage; }
  int isCarryingBlock() const { return IsCarryingBlock; }
  int placedBlockCount() const { return PlacedBlockCount; }
  bool isCraneBusy() const { return IsCraneBusy != 0; }
  bool isCameraBusy() const { return IsCameraBusy != 0; }
  bool isVoiceBusy() const { return IsVoiceBusy != 0; }
  HintAnimation* hintLayer() const { return hintLayer_; }
  ParticleSetup* particleLayer() const { return particleLayer_; }
  engine::Sprite* background() const { return background_; }
  engine::Sprite* tree(int i) const { return trees_[static_cast<std::size_t>(i)]; }
  engine::Sprite* treeShadow(int i) const { return shadows_[static_cast<std::size_t>(i)]; }
  engine::Sprite* house() const { return house_; }
  engine::Sprite* craneStand() const { return stand_; }
  engine::Sprite* cabin() const { return cabin_; }
  engine::Sprite* roof() const { return roof_; }
  engine::Sprite* lowerRow(int i) const { return lowerRow_[static_cast<std::size_t>(i)]; }
  engine::Sprite* wallPiece(int i) const { return wallPieces_[static_cast<std::size_t>(i)]; }
  engine::Sprite* roofStrip() const { return RoofStrip; }
  engine::Sprite* roofBrush() const { return RoofBrush; }
  engine::Sprite* roofTarget(int i) const { return RoofTarget[static_cast<std::size_t>(i)]; }
  engine::Sprite* taxi() const { return taxi_; }
  engine::Sprite* truck() const { return truck_; }
  engine::Sprite* truckBlock(int i) const { return truckBlocks_[static_cast<std::size_t>(i)]; }
  engine::Sprite* hook() const { return hook_; }
  engine::Sprite* ropeFrame(int n) const { return ropes_[static_cast<std::size_t>(n - 1)]; }  // 1..4
  engine::Sprite* cameraArea() const { return cameraArea_; }
  engine::Sprite* hand() const { return hand_; }
  engine::Sprite* replay() const { return replay_; }
  engine::Sprite* swingOutArea() const { return swingOut_; }
  engine::Sprite* swingBackArea() const { return swingBack_; }
  engine::ParticleSystem* particle() const { return particle_; }

 protected:
  Phase2_Crain() = default;

 private:
  // The activity's values and tables.
  static constexpr int kLevel = 5;
  static constexpr float kTouchDelay = 1.8f;
  static constexpr float kCraneBusy = 1.0f;
  static constexpr float kCameraBusy = 0.5f;
  static constexpr float kVoiceLatch = 2.0f;
  static constexpr float kLandingDelay = 0.8f;
  static constexpr float kReturnDelay = 2.0f;
  static constexpr float kHandParkX = 1000000, kHandParkY = 1000000;
  static constexpr const char* kIntroVoice = "Phase2_time to construct the house.mp3";
  static constexpr const char* kRoofVoice = "Phase2_arrange the roof angles properly.mp3";
  static constexpr const char* kOneMoreVoice = "Phase2_do it 1 more time.mp3";
  static constexpr const char* kSlideVoice = "Phase2_now slide your finger to put on the roof shade.mp3";
  static constexpr const char* kDoneVoice = "Phase2_wow it's done now.mp3";
  static constexpr const char* kClick = "Phase1_Other button.mp3";
  static constexpr const char* kWheel = "Phase2_Crane wheel.mp3";
  static constexpr const char* kPick = "Phase2_upper block pick.mp3";
  static constexpr const char* kPut = "Phase2_upper block put on wall.mp3";
  static constexpr const char* kDrag = "Phase2_Upper white part drag.mp3";
  static constexpr const char* kCameraClick = "Phase2_camera click.mp3";

  struct DropRow {
    engine::Vec2 ring;      // ring hint after the drop (unused for the fifth)
    engine::Vec2 hook;      // hook at the house
    engine::Vec2 landing;   // where the dropped block flies
    float flightDelay;
    engine::Vec2 burst;     // point of the wall piece shown on landing
  };
  struct RoofRow {
    const char* picture;
    engine::Vec2 hintFrom, hintTo;
  };
  static const std::array<engine::Vec2, kRoofTargets>& roofTargetPoints();
  static const std::array<DropRow, kBlocks>& dropTable();  // index k - 1
  static const std::array<RoofRow, kRoofStages>& roofTable();
  static const std::array<const char*, 6>& appreciationLines();
  static const std::array<engine::Vec2, 4>& swingHookPoints();  // CrainMov1..4
  static const std::array<engine::Vec2, kRowCount>& wallPiecePoints();

  engine::Vec2 touchLocation(const std::vector<engine::Touch*>& touches) const;
  bool hitsCrane(const engine::Vec2& p, engine::Sprite* area) const;
  void startSwing(bool toTruck);
  void swingFrame(int frame);
  void showRope(int frame);  // 0 hides all four
  void rockBlock(engine::Sprite* block, float seconds);
  engine::Vec2 nearHook(float dx, float dy) const;
  bool tryStrokeStart(const engine::Vec2& p);
  void finishStage(int stage);
  void cameraFlash();
  void replayActivity();
  void clearTargetHits();
  engine::Sprite* truckBlockAt(int index) const;

  engine::Vec2 touchPoint_;
  int IsRoofDragging = 0;
  std::array<int32_t, kRoofTargets> RoofTargetHit{};
  int RoofStage = 0;
  int IsCarryingBlock = 0;
  int PlacedBlockCount = 0;
  uint8_t IsCraneBusy = 0;
  uint8_t IsCameraBusy = 0;
  uint8_t IsVoiceBusy = 0;

  HintAnimation* hintLayer_ = nullptr;  // children of the layer
  engine::Sprite* background_ = nullptr;
  std::array<engine::Sprite*, 2> trees_{};
  std::array<engine::Sprite*, 2> shadows_{};
  std::array<engine::Sprite*, 4> decorations_{};
  engine::Sprite* house_ = nullptr;
  engine::Sprite* stand_ = nullptr;
  engine::Sprite* cabin_ = nullptr;
  engine::Sprite* roof_ = nullptr;
  std::array<engine::Sprite*, kRowCount> lowerRow_{};
  std::array<engine::Sprite*, kRowCount> wallPieces_{};
  engine::Sprite* RoofStrip = nullptr;
  engine::Sprite* RoofBrush = nullptr;
  std::array<engine::Sprite*, kRoofTargets> RoofTarget{};
  engine::Sprite* taxi_ = nullptr;
  engine::Sprite* truck_ = nullptr;
  std::array<engine::Sprite*, kBlocks> truckBlocks_{};
  engine::Sprite* hook_ = nullptr;
  std::array<engine::Sprite*, kRopeFrames> ropes_{};
  engine::Sprite* cameraArea_ = nullptr;
  engine::Sprite* hand_ = nullptr;
  engine::Sprite* replay_ = nullptr;
  engine::Sprite* swingOut_ = nullptr;
  engine::Sprite* swingBack_ = nullptr;
  engine::Animation* cabinAnimation_ = nullptr;  // retained, released on the next swing and at the end
  engine::Animate* cabinAnimate_ = nullptr;
  engine::ParticleSystem* particle_ = nullptr;  // child of the layer (the newest flash, or the smoke)
  ParticleSetup* particleLayer_ = nullptr;
};
