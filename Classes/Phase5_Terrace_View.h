#pragma once
// The compound wall activity. The child shovels sand into the cement mixer, waters it with the hose,
// switches the machine on and off and tips the mortar into the basket; mortar from the basket and
// bricks from the pile (or from the ground) go onto the fifteen slots of the wall. The wind flag blows
// every unmortared brick down, and with it every brick left without support. A full wall celebrates
// and opens the setting panel, which here slides out in a row.
//
// The flow is one-shot timers and action sequences; the state is plain int members whose values gate
// the touch handlers (see the comments on each).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "SettingPanel.h"

namespace engine {
class Event;
class ParticleSystem;
class Ref;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class HintAnimation;

class Phase5_Terrace_View : public engine::Layer, public SettingPanelHost {
 public:
  static constexpr int kSlotCount = 15;
  static constexpr int kPileCount = 36;
  static constexpr int kLevel = 3;

  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(Phase5_Terrace_View)
  ~Phase5_Terrace_View() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  bool build_view();
  void view_start();
  // Timer callbacks (one-shot).
  void isclick(float dt = 0);
  void water_sound(float dt = 0);
  void shower_hide(float dt = 0);
  void show(float dt = 0);
  void do_navigation(float dt = 0);
  void view_complete(float dt = 0);
  // Ends of action sequences.
  void snd();
  void tap_count();
  void animation_stop();
  void flag_count();

  // The panel's operations under the host's names (the panel node does the work).

  // Read access for the tests and the headless host.
  bool slotFilled(int k) const;
  bool slotMortared(int k) const;
  bool slotOpen(int k) const;
  int busyLock() const { return busy_lock; }
  int waterState() const { return water_state; }
  int shovelState() const { return shovel_state; }
  int switchOnLock() const { return switch_on_lock; }
  int switchOffLock() const { return switch_off_lock; }
  int mortarState() const { return mortar_state; }
  int flagBusy() const { return flag_busy; }
  int pickedPileBrick() const { return picked_pile_brick; }
  int pickedFallenBrick() const { return picked_fallen_brick; }
  int navStep() const { return nav_step; }
  int pourLock() const { return pour_lock; }
  int outlinesLaidOut() const { return outlines_laid_out; }
  int placeVoiceDone() const { return place_voice_done; }
  int switchOffGuided() const { return switch_off_guided; }
  uint32_t machineSoundId() const { return machine_sound_id; }
  uint32_t waterSoundId() const { return water_sound_id; }
  uint32_t windSoundId() const { return wind_sound_id; }
  const engine::Vec2& touchPoint() const { return touchPoint_; }

  engine::Sprite* pileBrick(int n) const { return brick_pile[static_cast<std::size_t>(n - 1)]; }
  engine::Sprite* fallenBrick(int k) const { return fallen_brick[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* slotOutline(int k) const { return slot_outline[static_cast<std::size_t>(k)]; }
  engine::Sprite* wallBrick(int k) const { return wall_brick[static_cast<std::size_t>(k)]; }
  engine::Sprite* mortarPatch(int k) const { return mortar_patch[static_cast<std::size_t>(k)]; }
  engine::Sprite* mortarTarget(int k) const { return mortar_target[static_cast<std::size_t>(k)]; }
  engine::Sprite* background() const { return background_; }
  engine::Sprite* sandPile() const { return sandPile_; }
  engine::Sprite* sandTapTarget() const { return sandTapTarget_; }
  engine::Sprite* mixerMouth() const { return mixerMouth_; }
  engine::Sprite* mixerSand() const { return mixerSand_; }
  engine::Sprite* drum() const { return drum_; }
  engine::Sprite* drumMortar() const { return drumMortar_; }
  engine::Sprite* drumTop() const { return drumTop_; }
  engine::Sprite* drumTapTarget() const { return drumTapTarget_; }
  engine::Sprite* mixerRim() const { return mixerRim_; }
  engine::Sprite* pouredMortar() const { return pouredMortar_; }
  engine::Sprite* tiltedDrum() const { return tiltedDrum_; }
  engine::Sprite* basket() const { return basket_; }
  engine::Sprite* mortarBlob() const { return mortar_blob; }
  engine::Sprite* flag() const { return flag_; }
  engine::Sprite* flagAnimation() const { return flagAnimation_; }
  engine::Sprite* pipe() const { return pipe_; }
  engine::Sprite* hose() const { return hose_; }
  engine::Sprite* showerHead() const { return showerHead_; }
  engine::Sprite* offSwitch() const { return offSwitch_; }
  engine::Sprite* onSwitch() const { return onSwitch_; }
  engine::Sprite* shovel() const { return shovel_; }
  engine::Sprite* shovelLoad() const { return shovelLoad_; }
  engine::Sprite* hand() const { return hand_; }
  engine::Sprite* replayButton() const { return replay_; }
  engine::ParticleSystem* showerSpray() const { return showerSpray_; }
  engine::ParticleSystem* leaves() const { return leaves_; }
  engine::ParticleSystem* toolBurst() const { return toolBurst_; }
  engine::ParticleSystem* phaseBurst() const { return phaseBurst_; }
  HintAnimation* hintLayer() const { return hint_; }


 protected:
  Phase5_Terrace_View() = default;

 private:
  // Steps of the touch handlers.
  void sandTap();
  void shovelDrag();
  void shovelReleased();
  void pipeTap();
  void hoseDrag();
  void hoseReleased();
  void switchOn();
  void switchOff();
  void pour();
  void flagTap();
  void pilePick(int n);
  void pileDrag();
  void pileDrop();
  void basketTap();
  void blobDrag();
  void mortarDrop();
  void fallenPick(int k);
  void fallenDrag();
  void fallenDrop();
  void replay();

  // Placing the dragged brick on slot k (pile or fallen alike).
  void placeBrick(int k, engine::Sprite* dragged);
  void openSlot(int k, bool byShow);
  void closeOutline(int k);
  void hidePanelAndReplay();
  void showPanelAndReplay();
  void scheduleOutlines();
  void scheduleNavigation(int code, float delay);
  // After a wind: gives back used-up pile bricks so the bricks at hand can always fill the empty slots.
  void refillPile(const std::array<bool, kSlotCount>& justFell);
  void restartBurst(engine::ParticleSystem* burst, const engine::Vec2& at);
  engine::Vec2 aboveFinger() const;     // the touch point +65 along y
  engine::Vec2 shovelOffset() const;    // +65, or +80 on tall-phone windows
  void swingFlag();

  engine::Vec2 touchPoint_;
  engine::Sprite* background_ = nullptr;  // children of the layer unless noted
  engine::Sprite* wallPicture_ = nullptr;
  engine::Sprite* pallet_ = nullptr;
  std::array<engine::Sprite*, kPileCount> brick_pile{};
  std::array<engine::Sprite*, kSlotCount> slot_outline{};
  engine::Sprite* sandPile_ = nullptr;
  engine::Sprite* mixerMouth_ = nullptr;
  engine::Sprite* drum_ = nullptr;
  engine::Sprite* drumTop_ = nullptr;
  engine::Sprite* mixerRim_ = nullptr;
  engine::Sprite* backBasket_ = nullptr;
  engine::Sprite* basket_ = nullptr;
  engine::Sprite* basketFront_ = nullptr;
  engine::Sprite* flagStick_ = nullptr;
  engine::Sprite* flag_ = nullptr;
  engine::Sprite* flagAnimation_ = nullptr;
  engine::Sprite* pump_ = nullptr;
  engine::Sprite* pipe_ = nullptr;
  engine::Sprite* hose_ = nullptr;
  engine::Sprite* showerHead_ = nullptr;
  engine::Sprite* wire_ = nullptr;
  engine::Sprite* motorWire_ = nullptr;
  engine::Sprite* offSwitch_ = nullptr;
  engine::Sprite* onSwitch_ = nullptr;
  std::array<engine::Sprite*, kSlotCount> mortar_patch{};
  engine::Sprite* drumMortar_ = nullptr;  // child of the drum
  engine::Sprite* tiltedDrum_ = nullptr;
  engine::Sprite* pouredMortar_ = nullptr;
  std::array<engine::Sprite*, kSlotCount> wall_brick{};
  engine::Sprite* shovel_ = nullptr;
  engine::Sprite* mixerSand_ = nullptr;
  engine::Sprite* mortar_blob = nullptr;
  std::array<engine::Sprite*, kSlotCount> mortar_target{};
  engine::Sprite* shovelLoad_ = nullptr;
  engine::Sprite* hand_ = nullptr;
  std::array<engine::Sprite*, kSlotCount> fallen_brick{};
  engine::ParticleSystem* showerSpray_ = nullptr;
  engine::ParticleSystem* leaves_ = nullptr;
  engine::Sprite* replay_ = nullptr;
  engine::Sprite* drumTapTarget_ = nullptr;
  engine::Sprite* sandTapTarget_ = nullptr;

  int busy_lock = 0;            // 0 free, 7 wind, 3 watering, 1 replay pressed
  int water_state = 0;          // 0 pipe tappable, 1 hose follows, 2 watering, 4 blocked
  uint32_t machine_sound_id = 0;
  int flag_busy = 0;
  int shovel_state = 0;         // 0 sand tappable, 1 shovel follows, 3 delivered, 4 blocked
  int switch_off_lock = 0;      // 0 may switch off, 1 switched off, 2 watering
  int switch_on_lock = 0;       // 0 may switch on, 1 switched on, 2 watering
  int mortar_state = 0;         // 0 basket tappable, 1 blob follows, 3 just applied, 4 blocked
  int picked_pile_brick = 0;    // 1..36, 0 none
  uint32_t wind_sound_id = 0;
  int arrange_voice_done = 0;
  int nav_step = 0;
  int mixture_voice_done = 0;
  int water_tap_latch = 0;
  int pour_lock = 0;
  int place_voice_done = 0;
  int outlines_laid_out = 0;
  uint32_t water_sound_id = 0;
  int switch_off_guided = 0;
  int water_sound_started = 0;
  int picked_fallen_brick = 0;  // 1..15, 0 none
  HintAnimation* hint_ = nullptr;
  engine::ParticleSystem* toolBurst_ = nullptr;
  engine::ParticleSystem* phaseBurst_ = nullptr;
  int water_voice_done = 0;
  // From switching off until the pour the hand points at the drum (its loop blinks it on and off).
  bool handOut_ = false;
};
