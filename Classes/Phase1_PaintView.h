#pragma once
// The house painting activity. A finger stamps the brush sprite into a canvas that only shows through
// the wall's shape (the mask node draws the scenery, wall cut out, over it); hidden markers on the wall
// count the painted area, and the 125th consumed marker brings the finale. The replay button washes
// everything away with rain so the wall can be painted again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"
#include "SettingPanel.h"

namespace engine {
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

class CCMask_For_Nail;
class ParticleSetup;

class Phase1_PaintView : public engine::Layer, public SettingPanelHost {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(Phase1_PaintView)
  ~Phase1_PaintView() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  // A stroke the platform cancels (a call, a system gesture) ends as if lifted at its last point.
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  // Touch, buckets and replay on: the end of the intro and of every rain wash.
  void Touch_Enable(float dt = 0);
  // Every marker back on its point, fully opaque.
  void Touch_Sprite_Postition();

  // Bucket callback; the colour comes from the item's tag (1001..1010).
  void ColorSelected(engine::Ref* item);
  void Color_Selection(float dt);
  void Color_Selection_Appreciation();
  void Appreciation(float dt);
  void Idle_Sound(float dt);
  void ReplayCall(engine::Ref* sender);
  void ClearTexture();
  void ClearTexture1();

  // Design values.
  static constexpr int kMarkerCount = 157;
  static constexpr int kBucketCount = 10;
  static constexpr int kBucketTagBase = 1000;
  static constexpr int kFinaleCount = 125;
  static constexpr int kMarkerIndex = 101;
  static constexpr float kIntroDelay = 0.4f;
  static constexpr float kIntroVoiceLength = 4.0f;
  static constexpr float kIdleInterval = 10.0f;
  static constexpr float kAppreciationInterval = 5.0f;
  static constexpr float kComplimentLatch = 3.0f;
  static constexpr float kWashTouchDelay = 8.0f;
  static constexpr float kWashFade = 7.0f;
  static constexpr float kRainLength = 5.0f;
  static constexpr float kRainStop = 4.4f;
  static constexpr float kParkX = 100000, kParkY = 100000;
  static constexpr const char* kIntroVoice = "let's paint the house today .mp3";
  static constexpr const char* kFinaleVoice = "P1_weldone you painted the house keep it up .mp3";
  static constexpr const char* kPaintLoop = "color paint.mp3";
  static constexpr const char* kTap = "tap button.mp3";
  static constexpr const char* kRainSound = "rain.mp3";
  static constexpr const char* kReplayClick = "Phase1_Other button.mp3";
  static constexpr const char* kFinaleBurst = "particle 3.mp3";
  static const engine::Color3B kStartTint;  // (254, 254, 254): no bucket's colour

  static const std::array<engine::Vec2, kMarkerCount>& Marker_Positions();
  static const std::array<engine::Vec2, kBucketCount>& bucketPositions();  // design points, bucket 1..10
  static const std::array<engine::Color3B, kBucketCount>& Stamp_Colours();
  static const std::array<const char*, 6>& complimentLines();
  static const std::array<const char*, 6>& appreciationLines();
  static const std::array<const char*, 3>& idleLines();

  // The nodes, for the tests and the benchmark; the count can be set to reach the finale quickly.
  int selectedTool() const { return Selected_Tool; }
  void setCountTouch(int count) { count_touch = count; }
  engine::Sprite* background() const { return background_; }
  engine::Sprite* taxi() const { return taxi_; }
  engine::Sprite* truck() const { return truck_; }
  engine::Sprite* wallMask() const { return Wall_Mask; }
  engine::Sprite* bareWall() const { return Bare_Wall; }
  engine::Sprite* washOverlay() const { return Wash_Overlay; }
  engine::Sprite* washBackdrop() const { return Wash_Backdrop; }
  engine::Sprite* brushStamp() const { return Brush_Stamp; }
  engine::Sprite* roller() const { return roller_; }
  engine::Sprite* brush() const { return brush_; }
  engine::Sprite* spray() const { return spray_; }
  engine::Sprite* marker(int i) const { return TouchSprite[static_cast<std::size_t>(i)]; }
  engine::MenuItemImage* bucketItem(int i) const { return bucketItems_[static_cast<std::size_t>(i)]; }
  engine::Menu* bucketMenu(int i) const { return bucketMenus_[static_cast<std::size_t>(i)]; }
  engine::RenderTexture* paintCanvas() const { return Paint_Canvas; }
  CCMask_For_Nail* maskNode() const { return mask_sprite; }
  engine::Menu* replayMenu() const { return replayMenu_; }
  engine::MenuItemImage* replayItem() const { return replayItem_; }
  engine::ParticleSystem* rain() const { return rain_; }
  engine::ParticleSystem* wheelSmoke() const { return wheelSmoke_; }
  ParticleSetup* particleLayer() const { return particleLayer_; }
  float taxiWait1() const { return taxiWait1_; }
  float taxiWait2() const { return taxiWait2_; }

 protected:
  Phase1_PaintView() = default;

 private:
  engine::Vec2 touchLocation(const engine::Touch* touch, bool previous) const;
  void stampAt(const engine::Vec2& p);
  void pickTool(int tool);
  void runFinale();
  void stopPaintingSound();
  void endStroke();
  void leaveForMap();

  int Selected_Tool = 0;
  engine::Vec2 touchPoint_;
  engine::Sprite* background_ = nullptr;  // children of the layer unless noted
  engine::Sprite* taxi_ = nullptr;
  engine::Sprite* truck_ = nullptr;
  engine::Sprite* houseShadow_ = nullptr;
  engine::Sprite* Wall_Mask = nullptr;
  engine::Sprite* window_ = nullptr;
  engine::Sprite* door_ = nullptr;
  engine::Sprite* Bare_Wall = nullptr;
  engine::Sprite* paper1_ = nullptr;
  engine::Sprite* paper2_ = nullptr;
  engine::Sprite* Wash_Overlay = nullptr;
  std::array<engine::MenuItemImage*, kBucketCount> bucketItems_{};
  std::array<engine::Menu*, kBucketCount> bucketMenus_{};
  engine::Sprite* roller_ = nullptr;
  engine::Sprite* brush_ = nullptr;
  engine::Sprite* spray_ = nullptr;
  std::array<engine::Sprite*, kMarkerCount> TouchSprite{};
  int markerIndex_ = 0;
  int count_touch = 0;
  engine::RenderTexture* Paint_Canvas = nullptr;
  engine::Sprite* Brush_Stamp = nullptr;
  engine::Sprite* Wash_Backdrop = nullptr;
  engine::Menu* replayMenu_ = nullptr;
  engine::MenuItemImage* replayItem_ = nullptr;
  engine::ParticleSystem* rain_ = nullptr;
  engine::ParticleSystem* wheelSmoke_ = nullptr;
  ParticleSetup* particleLayer_ = nullptr;
  int Painting_Sound = 0;
  uint32_t Painting_Sound_Id = 0;
  uint8_t Compliment_Latch = 0;
  // A member rather than a process-wide pointer, so it never outlives the scene.
  CCMask_For_Nail* mask_sprite = nullptr;
  float taxiWait1_ = 0;
  float taxiWait2_ = 0;
};
