#pragma once
// The excavator activity. Three excavators take turns, one tap at a time, to dig sand into the truck
// parked at the pit; two trucks shuttle, each leaving when full while the other reverses in. Meanwhile
// a pipe cracks twice and bursts; the child mends it in a popup by dragging five parts into their
// holes. Seven loads and the mended pipe end the job, and the activity goes back to the map by itself.
//
// The flow is a chain of one-shot timers, action sequences and two per-frame checks; its state is the
// plain words below, named as the rest of the game knows them.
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
class SkeletonAnimation;
class Sprite;
class Touch;
}  // namespace engine


class Phase3_JCB : public engine::Layer, public SettingPanelHost {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(Phase3_JCB)
  ~Phase3_JCB() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  // --- builders (once, from init) ---
  void CreateBackgrounds();
  void CreateCommonButtons();
  void CreateSands();
  void CreateJCB();
  void CreateTrucks();
  void CreateFallingStoneParticle();
  void createStones();
  void CreateIndication(float dt = 0);

  // --- intro voices ---
  void TimeToCollectTheSand(float dt = 0);
  void LetsDigSomeSand(float dt = 0);
  void TapOnJCB(float dt = 0);

  // --- dig cycle ---
  void MoveJCB_Action1(float dt = 0);
  void MoveJCB_Action2(float dt = 0);
  void MoveJCB_Action3(float dt = 0);
  void StartJCBAnimation1(float dt = 0);
  void StartJCBAnimation2(float dt = 0);
  void StartJCBAnimation3(float dt = 0);
  void StopJCBAnimation1(float dt = 0);
  void StopJCBAnimation2(float dt = 0);
  void StopJCBAnimation3(float dt = 0);
  void PickSoilInJCB(float dt = 0);
  void showSands(float dt = 0);
  void NeedToPutThemInTruck(float dt = 0);
  void RandomSound(float dt = 0);
  void MakeParticlesDust(float dt = 0);
  void DoStoneParticles(float dt = 0);
  void ShowDustParticles(float dt = 0);
  void EventDoneParticle(float dt = 0);
  void IncreaseJCBRound(float dt = 0);
  void showStones(float dt = 0);
  void setTruckEnabletoTouch(float dt = 0);
  void ShowHandIndication();
  void HideHandIndication();

  // --- trucks ---
  void MoveTruckOnFilledFull(float dt = 0);
  void MoveBack_Truck1(float dt = 0);
  void MoveBack_Truck2(float dt = 0);
  void MoveFront_Truck1(float dt = 0);
  void MoveFront_Truck2(float dt = 0);
  void TruckReverseSound();
  void TyreMoveBackward();
  void TyreMoveForward();
  void ReSetStones();
  void StopTruckReverseSound();
  void TruckIdle();
  void SetTruckToFillSand();

  // --- pipe and repair popup ---
  void ChangeBreakablePipe(float dt = 0);
  void WaterIsGushing(float dt = 0);
  void LetsFixProblemWithTool(float dt = 0);
  void MakeWaterRedPipeParticle(float dt = 0);
  void changeWaterRedPipeFlag(float dt = 0);
  void CreatePipeZoomViewLayer(float dt = 0);
  void ShowDoneZoomView(float dt = 0);
  void CloseZoomView(float dt = 0);

  // --- completion and exits ---
  void CheckIsDone(float dt = 0);
  void IsLevelCompletedFinally(float dt = 0);
  void RedirectToLevelScreen(float dt = 0);
  void ButtonActions(engine::Ref* item);

  // --- read access for the tests and the headless host ---
  int isRedPipeBusy() const { return IsRedPipeBusy; }
  bool isJCBBusy() const { return IsJCBBusy != 0; }
  int jcbRound() const { return JCBRound; }
  int currentTruck() const { return CurrentTruck; }
  int isTruckSetToFill() const { return IsTruckSetToFill; }
  int changePipeFlag() const { return ChangePipeFlag; }
  int isPipeSoundOn() const { return IsPipeSoundOn; }
  uint32_t pipeSoundId() const { return PipeSoundId; }
  uint32_t idleSoundId() const { return IdleSoundId; }
  int isIdleSoundOn() const { return IsIdleSoundOn; }
  int isReverseSoundOn() const { return IsReverseSoundOn; }
  uint32_t reverseSoundId() const { return ReverseSoundId; }
  int jcbTypeCounter() const { return JCBTypeCounter; }
  int isLastTruck() const { return IsLastTruck; }
  int isReplayPressed() const { return IsReplayPressed; }
  int doneGoalCount() const { return DoneGoalCount; }
  int isTruckLeaving() const { return IsTruckLeaving; }
  int isTruckTapped() const { return IsTruckTapped; }
  int isZoomViewOpen() const { return IsZoomViewOpen; }
  int placedPartCount() const { return PlacedPartCount; }
  int selectedPart() const { return SelectedPart; }
  int isPartPlaced(int k) const { return IsPartPlaced[static_cast<std::size_t>(k - 1)]; }
  const engine::Vec2& touchPoint() const { return touchPoint_; }

  engine::Sprite* woodenBox() const { return WoodenBox; }
  engine::Sprite* background() const { return Background; }
  engine::Sprite* upperBackground() const { return UpperBackground; }
  engine::Sprite* sandGround() const { return SandGround; }
  engine::SkeletonAnimation* excavator(int n) const { return JCB[static_cast<std::size_t>(n - 1)]; }
  engine::Sprite* excavatorHitArea() const { return DummyJCB; }
  engine::Sprite* truckHitArea() const { return DummyTruck; }
  engine::Sprite* hand() const { return Hand; }
  engine::Sprite* breakablePipe() const { return BreakablePipe; }
  engine::Sprite* ring() const { return Ring; }
  engine::Sprite* redPipe() const { return RedPipe; }
  engine::Sprite* toolBox() const { return ToolBox; }
  engine::Sprite* sandPatch(int k) const { return SandPatch[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* stone(int truck, int i) const {
    return (truck == 1 ? Truck1Stone : Truck2Stone)[static_cast<std::size_t>(i)];
  }
  engine::Sprite* truckShadow(int truck) const { return TruckShadow[static_cast<std::size_t>(truck - 1)]; }
  engine::Sprite* truckBody(int truck) const { return TruckBody[static_cast<std::size_t>(truck - 1)]; }
  engine::Sprite* rearTyre(int truck) const { return RearTyre[static_cast<std::size_t>(truck - 1)]; }
  engine::Sprite* frontTyre(int truck) const { return FrontTyre[static_cast<std::size_t>(truck - 1)]; }
  engine::MenuItemImage* replayItem() const { return ReplayItem; }
  engine::Menu* replayMenu() const { return ReplayMenu; }
  engine::ParticleSystem* fallingStones(int n) const { return FallingStones[static_cast<std::size_t>(n - 1)]; }
  engine::ParticleSystem* burstWater() const { return BurstWater; }
  engine::ParticleSystem* dust() const { return Dust; }
  engine::ParticleSystem* smoke(int truck) const { return Smoke[static_cast<std::size_t>(truck - 1)]; }
  engine::Layer* popupLayer() const { return PopupLayer; }
  engine::Sprite* popupBackground() const { return PopupBg; }
  engine::Sprite* popupPanel() const { return PopupPanel; }
  engine::Sprite* hole() const { return Hole; }
  engine::Sprite* partIcon(int k) const { return PartIcon[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* inHole(int k) const { return InHole[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* holeDummy(int k) const { return HoleDummy[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* dragDummy(int k) const { return DragDummy[static_cast<std::size_t>(k - 1)]; }

 protected:
  Phase3_JCB() = default;

 private:
  // The activity's values and tables.
  static constexpr int kStonesPerTruck = 12;
  static constexpr int kPartCount = 5;
  static constexpr int kSandPatchCount = 6;
  static constexpr int kDigCount = 7;
  static constexpr int kReplayTag = 2;
  static constexpr int kPopupZ = 1000;
  static constexpr float kParkX = 10000, kParkY = 10000;  // design point
  static constexpr float kTruckParkX = 600, kTruckParkY = 555;
  static constexpr float kTruckAwayX = 1200, kTruckAwayY = 940;
  static constexpr const char* kClick = "Other button.mp3";
  static constexpr const char* kTap = "tap button.mp3";
  static constexpr const char* kIdleLoop = "jcb Excavator idle.mp3";
  static constexpr const char* kReverseLoop = "truck come revers.mp3";
  static constexpr const char* kTruckIdleLoop = "truck idle.mp3";
  static constexpr const char* kTruckGo = "truck go.mp3";
  static constexpr const char* kShowerLoop = "pipe break shower.mp3";
  static constexpr const char* kPraise = "you did a good job .mp3";
  static const std::array<const char*, 6>& randomLines();
  // Offsets of the stones from the body's centre, design units.
  static const std::array<engine::Vec2, kStonesPerTruck>& stoneArrivalOffsets();
  static const std::array<engine::Vec2, kStonesPerTruck>& stoneCreationOffsets();
  static const std::array<engine::Vec2, kPartCount>& partSlots();
  static const std::array<engine::Vec2, kPartCount>& inHolePoints();
  static const std::array<engine::Vec2, kPartCount>& holeDummyPoints();

  enum class HandColumn { TruckParks, TruckArmed, LoadCounted };

  engine::Vec2 touchLocation(const engine::Touch* touch) const;
  void dispatchTouchBegan();
  void digTap();
  void truckTap();
  void redPipeTap();
  void toolBoxTap();
  void breakablePipeTap();
  void popupTouchBegan();
  void digRoutine(int n);
  void startAnimation(int n);
  void stopAnimation(int n);
  // The excavator of the current dig: 1-2 excavator 2, 3-4 excavator 1, 5-7 excavator 3.
  int currentExcavator() const;
  engine::Vec2 excavatorPosition(int n) const;
  void moveHand(HandColumn column);
  void parkHand();
  void moveBackTruck(int truck);
  void moveFrontTruck(int truck);
  void scheduleDriveOff(int truck);
  void scheduleArrival(int truck, float delay);
  void tyreAnimation(bool forward);
  void pulsePart(int k);
  void stopOwnLoops();
  void leaveForMap();
  engine::Vec2 parked() const;

  // State, in the order the game declares it. All zero at creation but CurrentTruck.
  engine::Sprite* WoodenBox = nullptr;
  int32_t IsRedPipeBusy = 0;
  uint8_t IsJCBBusy = 0;
  int32_t JCBRound = 0;
  int32_t CurrentTruck = 0;
  int32_t IsTruckSetToFill = 0;
  int32_t ChangePipeFlag = 0;
  int32_t IsPipeSoundOn = 0;
  uint32_t PipeSoundId = 0;
  uint32_t IdleSoundId = 0;
  int32_t IsIdleSoundOn = 0;
  int32_t IsReverseSoundOn = 0;
  uint32_t ReverseSoundId = 0;
  int32_t JCBTypeCounter = 0;
  int32_t IsLastTruck = 0;
  int32_t IsReplayPressed = 0;
  int32_t DoneGoalCount = 0;
  int32_t IsTruckLeaving = 0;
  int32_t IsTruckTapped = 0;
  uint32_t ExcavatorIdleSoundId = 0;  // the engine drone started at creation (0 with the music off)

  // Nodes (children of the layer unless noted).
  engine::Sprite* Background = nullptr;
  engine::Sprite* UpperBackground = nullptr;
  engine::Sprite* SandGround = nullptr;
  std::array<engine::SkeletonAnimation*, 3> JCB{};
  engine::Sprite* DummyJCB = nullptr;
  engine::Sprite* DummyTruck = nullptr;
  engine::Sprite* Hand = nullptr;
  engine::Sprite* BreakablePipe = nullptr;
  engine::Sprite* Ring = nullptr;
  engine::Sprite* RedPipe = nullptr;
  engine::Sprite* ToolBox = nullptr;
  std::array<engine::Sprite*, kSandPatchCount> SandPatch{};
  std::array<engine::Sprite*, kStonesPerTruck> Truck1Stone{};  // children of truck 1's body
  std::array<engine::Sprite*, kStonesPerTruck> Truck2Stone{};  // children of truck 2's body
  std::array<engine::Sprite*, 2> TruckShadow{};
  std::array<engine::Sprite*, 2> TruckBody{};
  std::array<engine::Sprite*, 2> TruckPart2{};  // children of the bodies
  std::array<engine::Sprite*, 2> TruckPart3{};
  std::array<engine::Sprite*, 2> TruckRear{};   // children of the shadows
  std::array<engine::Sprite*, 2> RearTyre{};    // children of the bodies
  std::array<engine::Sprite*, 2> FrontTyre{};
  engine::MenuItemImage* ReplayItem = nullptr;
  engine::Menu* ReplayMenu = nullptr;
  std::array<engine::ParticleSystem*, 3> FallingStones{};  // children of the excavators
  engine::ParticleSystem* BurstWater = nullptr;            // child of the breakable pipe
  engine::ParticleSystem* Dust = nullptr;
  std::array<engine::ParticleSystem*, 2> Smoke{};  // children of the bodies
  engine::Layer* PopupLayer = nullptr;

  int32_t IsZoomViewOpen = 0;
  int32_t PlacedPartCount = 0;
  int32_t SelectedPart = 0;
  std::array<int32_t, kPartCount> IsPartPlaced{};

  // Popup nodes (children of the popup layer).
  engine::Sprite* PopupBg = nullptr;
  engine::Sprite* PopupPanel = nullptr;
  engine::Sprite* Hole = nullptr;
  std::array<engine::Sprite*, kPartCount> InHole{};
  std::array<engine::Sprite*, kPartCount> HoleDummy{};
  std::array<engine::Sprite*, kPartCount> PartIcon{};
  std::array<engine::Sprite*, kPartCount> DragDummy{};

  engine::Vec2 touchPoint_;
  std::vector<engine::ParticleSystem*> redPipeSpouts_;  // children of the layer
};
