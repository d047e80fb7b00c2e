/*
 * Declares the interface and state of an activity layer driven by touches, menu callbacks and
 * timers. The state is one set of byte flags, counters, sound ids and node pointers held directly
 * in the layer, so it lasts from one callback to the next. Const getters let outside readers
 * follow it, but they hand out the live nodes, not copies. The settings panel comes in through the
 * second base class, whose forwarding calls do nothing until create_SettingPanel has built a
 * panel.
 */
#pragma once
// The concrete slab activity. The child drives the concrete truck along the slab form while its pipe
// pours (blobs grow on a timetable, and early under the stream), then rubs the rough concrete off a
// window-sized canvas with an invisible eraser so the smooth slab shows; 30 of 40 hidden grid cells
// rubbed bring the finale. It never leaves by itself: back key, replay button or the panel's map item.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "SettingPanel.h"

namespace engine {
// Only pointers and references to these types appear below, so declaring them is enough; code that
// calls through a getter's result must include the type's own header.
class Event;
class Menu;
class MenuItemImage;
class ParticleSystem;
class Ref;
class RenderTexture;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

// SettingPanelHost is a plain class and not a node, so the layer has to pass a node, normally
// itself, as the host that the panel is added to.
class RCC_View : public engine::Layer, public SettingPanelHost {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(RCC_View)
  ~RCC_View() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  void menu_Action(engine::Ref* item);
  // The default argument gives this and the timers below two uses: the float parameter fits a
  // scheduled callback, and code can also call them directly with no argument.
  void replay_btn_true(float dt = 0);

  // Timers.
  void cement_visible(float dt = 0);
  void animation_cement(float dt = 0);
  void render_call(float dt = 0);
  void truck_move_false(float dt = 0);
  void render_check_true(float dt = 0);
  void rub_sound_call(float dt = 0);
  void put_mixture_vocal(float dt = 0);
  void move_truck_sound(float dt = 0);
  void finger_move_sound(float dt = 0);
  void approsiate_sound(float dt = 0);

  // Design values.
  static constexpr int kLevel = 2;
  // The counts here size the arrays below and so set the highest number the 1-based getters
  // accept: with 13 blobs, cementBlob(13) reads index 12.
  static constexpr int kZoneCount = 4;
  static constexpr int kCellCount = 40;
  static constexpr int kBlobCount = 13;
  // Nothing ties this to kCellCount, so a change of grid size means choosing it again; 30 of 40 is
  // three quarters of the cells.
  static constexpr int kGoal = 30;
  static constexpr int kReplayTag = 202;
  static constexpr float kIntroDelay = 1.5f;
  static constexpr float kPraiseInterval = 14.0f;
  static constexpr float kRubSoundGap = 0.8f;
  // These strings are file names, so odd spellings and the space before ".mp3" in some of them are
  // part of the name and must match the asset exactly.
  static constexpr const char* kIntroVoice = "phase_4_RCC_time to make the slab now.mp3";
  static constexpr const char* kTap = "tap button.mp3";
  static constexpr const char* kTruckLoop = "Phase_4_RCC_truck sound.mp3";
  static constexpr const char* kPourLoop = "Phase_4_RCC_Concrete pour.mp3";
  static constexpr const char* kBurstSound = "particle.mp3";
  static constexpr const char* kFinaleBurstSound = "particle 3.mp3";
  static constexpr const char* kFinaleVoice = "phase_4_RCC_hey it's ready to use .mp3";
  static constexpr const char* kMixtureVoice = "phase_4_RCC_put the mixtur on the slab .mp3";
  static constexpr const char* kMoveTruckVoice = "phase_4_RCC_move the RCC truck .mp3";
  static constexpr const char* kFingerVoice = "phase_4_RCC_move your finger on slab .mp3";
  static constexpr const char* kRubSound = "Phase_4_RCC_finger rub.mp3";
  // The same file as SettingPanel::kClickSound, but a separate constant: changing one leaves the
  // other as it was.
  static constexpr const char* kReplayClick = "Phase1_Other button.mp3";
  static constexpr const char* kMusic = "builder_music.mp3";

  // Read access for the tests and the headless host.
  const engine::Vec2& touchPoint() const { return touch_point; }
  int touchMode() const { return touch_mode; }
  int rubCount() const { return rub_count; }
  int blobCount() const { return blob_count; }
  int praiseChoice() const { return praise_choice; }
  unsigned truckLoopId() const { return truck_loop_id; }
  unsigned pourLoopId() const { return pour_loop_id; }
  // The flags are stored as bytes; comparing with 0 makes every non-zero value read as true.
  bool slabDone() const { return slab_done != 0; }
  bool rubAllowed() const { return rub_allowed != 0; }
  bool rubSoundArmed() const { return rub_sound_armed != 0; }
  bool fingerVoicePending() const { return finger_voice_pending != 0; }
  bool finalePending() const { return finale_pending != 0; }
  bool firstTouchBurst() const { return first_touch_burst != 0; }
  bool firstTouchPour() const { return first_touch_pour != 0; }
  engine::Sprite* background() const { return background_; }
  engine::Sprite* lowerForm() const { return lowerForm_; }
  engine::Sprite* upperForm() const { return upperForm_; }
  engine::Sprite* steelBars() const { return steelBars_; }
  // Counts from 0 (0..2), unlike the zone, cell and blob getters. The index is not checked, so the
  // caller keeps it in range.
  engine::Sprite* tyre(int i) const { return tyres_[static_cast<std::size_t>(i)]; }
  engine::Sprite* tree() const { return tree_; }
  engine::Sprite* eraserBrush() const { return eraser_brush; }
  engine::Sprite* truckMarker() const { return truckMarker_; }
  // pourZone(1) reads index 0 and pourZone(4) index 3. Passing 0 would turn -1 into a huge
  // unsigned index, so n must start at 1.
  engine::Sprite* pourZone(int n) const { return pour_zone[static_cast<std::size_t>(n - 1)]; }  // 1..4
  engine::Sprite* smoothSlab() const { return smoothSlab_; }
  engine::Sprite* shadow() const { return shadow_; }
  engine::Sprite* truck() const { return truck_; }
  engine::Sprite* pipe() const { return pipe_; }
  engine::Sprite* backPart() const { return backPart_; }
  engine::Sprite* pourStream() const { return pourStream_; }
  engine::Sprite* roughConcrete() const { return roughConcrete_; }
  engine::Sprite* rubCell(int n) const { return rub_grid[static_cast<std::size_t>(n - 1)]; }     // 1..40
  engine::Sprite* cementBlob(int n) const { return cement_blob[static_cast<std::size_t>(n - 1)]; }  // 1..13
  engine::Sprite* truckHand() const { return truckHand_; }
  engine::Sprite* slabHand() const { return slabHand_; }
  engine::Layer* slabLayer() const { return slab_layer; }
  engine::ParticleSystem* phaseBurst() const { return phaseBurst_; }
  engine::ParticleSystem* toolBurst() const { return toolBurst_; }
  engine::MenuItemImage* replayItem() const { return replayItem_; }
  engine::Menu* replayMenu() const { return replayMenu_; }
  engine::RenderTexture* slabCanvas() const { return slabCanvas_; }

 protected:
  // Protected, so outside code cannot construct a bare layer that has skipped init(); a subclass
  // still can.
  RCC_View() = default;

 private:
  void beganOnTruck();
  void driveStep(int direction);  // -1 left, +1 right
  void pourUnderStream();
  // Both points have the same type, so swapping them compiles without a warning: the current point
  // comes first.
  void rub(const engine::Vec2& current, const engine::Vec2& previous);
  void countCells();
  void endDrag(const engine::Touch* touch);
  // delay comes before duration; both are floats, so a swapped pair would also compile.
  void growBlob(int n, float delay, float duration);
  void stopLoops();

  // Members in the order the activity declares them; everything starts zeroed.
  engine::Vec2 touch_point;
  uint8_t finger_voice_pending = 0;
  uint8_t finale_pending = 0;
  uint8_t first_touch_burst = 0;
  uint8_t rub_sound_armed = 0;
  // These are bare pointers that keep nothing alive: a node stays valid only while its parent or
  // another holder retains it, so removing one calls for clearing its pointer too.
  engine::Sprite* background_ = nullptr;  // children of the layer unless noted
  engine::Sprite* lowerForm_ = nullptr;
  engine::Sprite* upperForm_ = nullptr;
  engine::Sprite* steelBars_ = nullptr;
  std::array<engine::Sprite*, 3> tyres_{};  // children of the truck
  engine::Sprite* tree_ = nullptr;
  engine::Sprite* eraser_brush = nullptr;
  engine::Sprite* truckMarker_ = nullptr;
  std::array<engine::Sprite*, kZoneCount> pour_zone{};
  engine::Sprite* smoothSlab_ = nullptr;  // in slab_layer
  engine::Sprite* shadow_ = nullptr;      // child of the truck
  // Parent of tyres_ and shadow_, which therefore move with it and have their positions in the
  // truck's space, not the layer's.
  engine::Sprite* truck_ = nullptr;
  engine::Sprite* pipe_ = nullptr;
  engine::Sprite* backPart_ = nullptr;
  engine::Sprite* pourStream_ = nullptr;
  engine::Sprite* roughConcrete_ = nullptr;  // in slab_layer, hidden once drawn into the canvas
  // The empty braces set every entry to null, so a cell reads as null until it is created; the
  // other sprite arrays start the same way.
  std::array<engine::Sprite*, kCellCount> rub_grid{};
  engine::Sprite* truckHand_ = nullptr;
  engine::Sprite* slabHand_ = nullptr;
  uint8_t slab_done = 0;
  uint8_t first_touch_pour = 0;
  uint8_t rub_allowed = 0;
  // Parent of smoothSlab_ and roughConcrete_: moving or hiding it affects both, and their
  // positions are relative to it.
  engine::Layer* slab_layer = nullptr;
  std::array<engine::Sprite*, kBlobCount> cement_blob{};
  engine::ParticleSystem* phaseBurst_ = nullptr;
  engine::MenuItemImage* replayItem_ = nullptr;
  engine::Menu* replayMenu_ = nullptr;
  engine::ParticleSystem* toolBurst_ = nullptr;
  int touch_mode = 0;
  int rub_count = 0;
  unsigned truck_loop_id = 0;
  unsigned pour_loop_id = 0;
  int praise_choice = 0;
  int blob_count = 0;
  // The retain is manual, unlike the RefPtr that SettingPanel uses for its replay node. A raw
  // pointer releases nothing when the layer is destroyed, so the reference must be given back by
  // hand.
  engine::RenderTexture* slabCanvas_ = nullptr;  // retained by this layer for its whole life
};
