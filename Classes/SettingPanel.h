#pragma once
// The corner panel every activity embeds: a settings button that slides out three items (back to the
// map, music on/off, share a screenshot) below itself (column layout, layout word 1) or to its left
// (row layout, any other word), and pulls them back when tapped again.
//
// The panel is a node the host adds to its layer (create_SettingPanel does it, at z 100) and that owns
// the menu and the enable timers; the host's own methods of the same names forward to it. What differs
// per activity comes from the host: its replay node, whether that node follows the panel's hide/show,
// what the map item stops before leaving, and the layout word.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemImage;
class RenderTexture;
}  // namespace engine

struct SettingPanelConfig {
  // Hidden during the share capture; also hidden and shown with the panel menu when
  // replayFollowsPanel is set (every activity but the compound wall).
  engine::Node* replayNode = nullptr;
  bool replayFollowsPanel = true;
  // Runs before the map item leaves; empty stops every effect. The excavator stops its own loops.
  std::function<void()> stopSoundsForMap;
};

class SettingPanel : public engine::Node {
 public:
  enum Tag { kSettingsTag = 1000, kMapTag = 1001, kSoundTag = 1002, kShareTag = 1003 };
  static constexpr int kPanelZ = 100;
  static constexpr const char* kClickSound = "Phase1_Other button.mp3";
  static constexpr const char* kScreenshotFile = "Image_Save.png";

  // Builds the panel, adds it to `host` at z 100 and returns it (null when `host` is null).
  static SettingPanel* create_SettingPanel(engine::Node* host, const SettingPanelConfig& config = {});
  ~SettingPanel() override;

  // The common tap handler of the four items (dispatch on the tag); other tags do nothing.
  void ActionOnSettingPanel(engine::Ref* item);
  // Opens from any state (end of a job).
  void OpenSettingPanel();
  void HideSettingPanel();
  void ShowSettingPanel();
  void EnabledPanel();
  void DisabledPanel();
  void Share_Button_Enable();
  // Pulses the map item forever between `peak` times the uniform scale and the uniform scale, 0.5 s each
  // way (on top of any pulse already running on it).
  void pulseMapItem(float peak);

  // Layout word: 1 column, anything else row. create_SettingPanel sets 1.
  void setLayoutWord(int word) { layoutWord_ = word; }
  int getLayoutWord() const { return layoutWord_; }
  void setReplayNode(engine::Node* node, bool followsPanel);
  engine::Node* getReplayNode() const { return replayNode_.get(); }
  void setStopSoundsForMap(std::function<void()> fn) { stopSoundsForMap_ = std::move(fn); }

  int getOpenFlag() const { return openFlag_; }
  bool isOpen() const { return openFlag_ != 0; }
  uint32_t getClickSoundId() const { return clickSoundId_; }
  engine::Menu* getMenu() const { return menu_; }
  engine::MenuItemImage* getSettingsItem() const { return settingsItem_; }
  engine::MenuItemImage* getMapItem() const { return mapItem_; }
  engine::MenuItemImage* getSoundItem() const { return soundItem_; }
  engine::MenuItemImage* getShareItem() const { return shareItem_; }

  // Where the sliding item i (1..3) goes when the panel opens in the present layout, in menu space.
  engine::Vec2 openPosition(int i) const;
  engine::Vec2 closedPosition() const;

  // The screenshot's pixel size: 568 x 320 on tall-phone windows, else the design space mapped onto
  // the window (1024 fx by 768 fy), cut to whole numbers.
  static void screenshotSize(int& width, int& height);
  // Saves into the writable directory through a temporary file and a rename, so a failed save never
  // leaves a half-written `fileName`; returns whether the file is in place (failures are logged).
  static bool saveAtomically(engine::RenderTexture* texture, const std::string& fileName);

 protected:
  SettingPanel() = default;
  bool initWithConfig(const SettingPanelConfig& config);

 private:
  void onEnableTimer(float dt);
  void onShareEnableTimer(float dt);
  void clickRestart();
  void cancelPendingEnables();
  void scheduleEnable(float delay);
  void closePanel();
  void openByButton();
  void onMapItem();
  void onSoundItem();
  void onShareItem();
  void setSoundPicture();
  engine::MenuItemImage* slidingItem(int i) const;

  int layoutWord_ = 0;
  uint32_t clickSoundId_ = 0;
  int openFlag_ = 0;
  engine::MenuItemImage* settingsItem_ = nullptr;  // children of the menu
  engine::MenuItemImage* mapItem_ = nullptr;
  engine::MenuItemImage* soundItem_ = nullptr;
  engine::MenuItemImage* shareItem_ = nullptr;
  engine::Menu* menu_ = nullptr;  // child of this node
  engine::RefPtr<engine::Node> replayNode_;
  bool replayFollowsPanel_ = true;
  std::function<void()> stopSoundsForMap_;
};

// What every activity layer offers of its panel: the panel's operations under their own names. The
// host builds the panel with create_SettingPanel(this, config) while it builds its scene.
class SettingPanelHost {
 public:
  void create_SettingPanel(engine::Node* host, const SettingPanelConfig& config = {}) {
    settingPanel_ = SettingPanel::create_SettingPanel(host, config);
  }
  void ActionOnSettingPanel(engine::Ref* item) { if (settingPanel_) settingPanel_->ActionOnSettingPanel(item); }
  void OpenSettingPanel() { if (settingPanel_) settingPanel_->OpenSettingPanel(); }
  void HideSettingPanel() { if (settingPanel_) settingPanel_->HideSettingPanel(); }
  void ShowSettingPanel() { if (settingPanel_) settingPanel_->ShowSettingPanel(); }
  void EnabledPanel() { if (settingPanel_) settingPanel_->EnabledPanel(); }
  void DisabledPanel() { if (settingPanel_) settingPanel_->DisabledPanel(); }
  void Share_Button_Enable() { if (settingPanel_) settingPanel_->Share_Button_Enable(); }
  SettingPanel* settingPanel() const { return settingPanel_; }

 protected:
  SettingPanel* settingPanel_ = nullptr;  // a child of the host layer
};
