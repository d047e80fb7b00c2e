/*
 * Runs a corner menu whose settings button slides three items out and back, and carries out what
 * each item does: leave for the map, switch the music volume, or capture the host and share the
 * picture. Taps arrive at one handler that dispatches on the item's tag. openFlag_ decides whether
 * a settings tap opens or closes, layoutWord_ decides the direction, and timers make the items
 * tappable some time after an opening starts. Nearly every method uses the items without a null
 * test, so initWithConfig must have succeeded first.
 */
#include "SettingPanel.h"

#include <new>

#include "DesignSpace.h"
#include "Globals.h"
#include "Zozera_Rurovad_Ede.h"
#include "demoClass.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Design units inside the menu, which itself sits at x 760: the closed point is 760 + 199 = 959
// across in the panel's space and 700 up, near the corner of the 1024 by 768 design area.
constexpr float kClosedX = 199, kClosedY = 700;
constexpr float kMenuX = 760;
constexpr float kColumnEnableDelay = 1.0f;
// Twice the slide time, so in the row layout the items stay dead for a further second after they
// arrive; the column delay ends with the slide.
constexpr float kRowEnableDelay = 2.0f;
constexpr float kOpenEnableDelay = 1.0f;
constexpr float kShareDisable = 1.5f;
constexpr float kSlide = 1.0f;

// All four items start on the same closed point. The callback holds a bare panel pointer, which
// works because the items live in the panel's own menu.
MenuItemImage* makeItem(const char* file, int tag, SettingPanel* panel) {
  MenuItemImage* item =
      MenuItemImage::create(file, file, [panel](Ref* sender) { panel->ActionOnSettingPanel(sender); });
  if (!item) return nullptr;
  item->setScale(DesignSpace::uniformScale());
  item->setTag(tag);
  item->setPosition(kClosedX * DesignSpace::POSX(), kClosedY * DesignSpace::POSY());
  return item;
}

}  // namespace

SettingPanel* SettingPanel::create_SettingPanel(Node* host, const SettingPanelConfig& config) {
  if (!host) {
    engine::log("SettingPanel: no host layer");
    return nullptr;
  }
  auto* panel = new (std::nothrow) SettingPanel();
  // A failed allocation stops the test before initWithConfig is called, and deleting a null
  // pointer is harmless, so one branch serves both failures.
  if (!panel || !panel->initWithConfig(config)) {
    delete panel;
    return nullptr;
  }
  // Gives up the creator's reference; the host's child list then keeps the panel alive, so callers
  // borrow the returned pointer and must not delete it.
  panel->autorelease();
  host->addChild(panel, kPanelZ);
  return panel;
}

SettingPanel::~SettingPanel() = default;

bool SettingPanel::initWithConfig(const SettingPanelConfig& config) {
  if (!Node::init()) return false;
  replayNode_ = config.replayNode;
  replayFollowsPanel_ = config.replayFollowsPanel;
  stopSoundsForMap_ = config.stopSoundsForMap;

  layoutWord_ = 1;
  settingsItem_ = makeItem("Setting_setting.png", kSettingsTag, this);
  mapItem_ = makeItem("Setting_menu.png", kMapTag, this);
  soundItem_ = makeItem("Setting_sound.png", kSoundTag, this);
  shareItem_ = makeItem("Setting_share.png", kShareTag, this);
  if (!settingsItem_ || !mapItem_ || !soundItem_ || !shareItem_) return false;

  // The settings item goes last: it draws over the other three and is the one a tap reaches.
  menu_ = Menu::createWithArray({mapItem_, soundItem_, shareItem_, settingsItem_});
  if (!menu_) return false;
  menu_->setPosition(kMenuX * DesignSpace::POSX(), 0);
  addChild(menu_);

  // The items were all made with the "on" picture, but the music flag lives outside the panel and
  // may already be off, so the picture is matched to it here.
  setSoundPicture();
  // The sliding items lie beneath the settings button while closed, so they must not accept taps.
  DisabledPanel();
  openFlag_ = 0;
  return true;
}

void SettingPanel::setReplayNode(Node* node, bool followsPanel) {
  replayNode_ = node;
  replayFollowsPanel_ = followsPanel;
}

// The number is also the item's distance from the settings button: 1 is nearest, 3 farthest. Other
// numbers give null, which openPosition handles but the loops over 1..3 don't expect.
MenuItemImage* SettingPanel::slidingItem(int i) const {
  switch (i) {
    case 1: return mapItem_;
    case 2: return soundItem_;
    case 3: return shareItem_;
    default: return nullptr;
  }
}

Vec2 SettingPanel::closedPosition() const { return {kClosedX * DesignSpace::POSX(), kClosedY * DesignSpace::POSY()}; }

// With scale factors of 1 and items 60 by 60, the column puts them at y 640, 580 and 520. The row
// puts them at x 129, 59 and -11; the last is still on screen because the menu is shifted by 760.
Vec2 SettingPanel::openPosition(int i) const {
  MenuItemImage* item = slidingItem(i);
  if (!item) return closedPosition();
  const Vec2 base = settingsItem_->getPosition();
  // Each item multiplies its own size by i, so even spacing relies on the three having equal
  // sizes.
  const Rect box = item->getBoundingBox();
  if (layoutWord_ == 1) return {kClosedX * DesignSpace::POSX(), base.y - i * box.size.height};
  return {base.x - i * box.size.width - 10 * DesignSpace::POSX() * i, base.y};
}

// Stops the previous click before starting the next, so quick taps don't pile up; the id is kept
// for that purpose.
void SettingPanel::clickRestart() {
  AudioEngine& audio = AudioEngine::getInstance();
  audio.stopEffect(clickSoundId_);
  clickSoundId_ = audio.playEffect(kClickSound, false);
}

void SettingPanel::cancelPendingEnables() {
  unschedule(schedule_selector(SettingPanel::onEnableTimer));
  unschedule(schedule_selector(SettingPanel::onShareEnableTimer));
}

// Clearing the old timer first means a repeated opening restarts the full delay instead of
// enabling early.
void SettingPanel::scheduleEnable(float delay) {
  unschedule(schedule_selector(SettingPanel::onEnableTimer));
  scheduleOnce(schedule_selector(SettingPanel::onEnableTimer), delay);
}

void SettingPanel::onEnableTimer(float) { EnabledPanel(); }
void SettingPanel::onShareEnableTimer(float) { Share_Button_Enable(); }

void SettingPanel::ActionOnSettingPanel(Ref* sender) {
  // A null sender or one that is not a node gives null here and the tap is ignored.
  auto* item = dynamic_cast<Node*>(sender);
  if (!item) return;
  switch (item->getTag()) {
    case kSettingsTag:
      if (openFlag_ != 0) closePanel();
      else openByButton();
      break;
    case kMapTag: onMapItem(); break;
    case kSoundTag: onSoundItem(); break;
    case kShareTag: onShareItem(); break;
    default: break;
  }
}

void SettingPanel::closePanel() {
  // Without this a timer from earlier would revive an item after closing: share tapped at 0 s is
  // due back at 1.5 s, even if the panel closes at 0.5 s.
  cancelPendingEnables();
  clickRestart();
  openFlag_ = 0;
  const Vec2 home = closedPosition();
  for (int i = 1; i <= 3; ++i) {
    MenuItemImage* item = slidingItem(i);
    // Ends an unfinished opening slide, which would otherwise compete with the move home, and any
    // pulse on the map item.
    item->stopAllActions();
    item->setEnabled(false);
    item->runAction(MoveTo::create(kSlide, home));
  }
}

void SettingPanel::openByButton() {
  clickRestart();
  openFlag_ = 1;
  DisabledPanel();
  const bool column = layoutWord_ == 1;
  scheduleEnable(column ? kColumnEnableDelay : kRowEnableDelay);
  // Undoes a pulse the host may have run on the map item; the row layout leaves it.
  if (column) mapItem_->setScale(DesignSpace::uniformScale());
  for (int i = 1; i <= 3; ++i) {
    MenuItemImage* item = slidingItem(i);
    item->stopAllActions();
    // The back easing overshoots the target a little and then settles on it; OpenSettingPanel
    // slides without that.
    item->runAction(EaseBackOut::create(MoveTo::create(kSlide, openPosition(i))));
  }
}

void SettingPanel::OpenSettingPanel() {
  clickRestart();
  openFlag_ = 1;
  DisabledPanel();
  scheduleEnable(kOpenEnableDelay);
  for (int i = 1; i <= 3; ++i) {
    MenuItemImage* item = slidingItem(i);
    item->stopAllActions();
    item->runAction(MoveTo::create(kSlide, openPosition(i)));
  }
  // Must come after the loop, whose stopAllActions would end the pulse at once.
  if (layoutWord_ != 1) pulseMapItem(0.8f);
}

void SettingPanel::pulseMapItem(float peak) {
  const float s = DesignSpace::uniformScale();
  mapItem_->runAction(
      RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, peak * s), ScaleTo::create(0.5f, s)})));
}

void SettingPanel::HideSettingPanel() {
  menu_->setVisible(false);
  if (replayFollowsPanel_ && replayNode_) replayNode_->setVisible(false);
}

void SettingPanel::ShowSettingPanel() {
  menu_->setVisible(true);
  if (replayFollowsPanel_ && replayNode_) replayNode_->setVisible(true);
}

void SettingPanel::EnabledPanel() {
  for (int i = 1; i <= 3; ++i) slidingItem(i)->setEnabled(true);
}

void SettingPanel::DisabledPanel() {
  for (int i = 1; i <= 3; ++i) slidingItem(i)->setEnabled(false);
}

void SettingPanel::Share_Button_Enable() { shareItem_->setEnabled(true); }

void SettingPanel::onMapItem() {
  AudioEngine& audio = AudioEngine::getInstance();
  // Effects are stopped before the click is played; the other way round the click would be cut
  // off.
  if (stopSoundsForMap_) stopSoundsForMap_();
  else audio.stopAllEffects();
  // Not kept: the click runs on into the map.
  audio.playEffect(kClickSound, false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

void SettingPanel::setSoundPicture() {
  const char* file = music == 1 ? "Setting_sound.png" : "Setting_sound-off.png";
  // Two separate sprites are made because a node can have only one parent.
  soundItem_->setNormalImage(Sprite::create(file));
  soundItem_->setSelectedImage(Sprite::create(file));
}

void SettingPanel::onSoundItem() {
  clickRestart();
  AudioEngine& audio = AudioEngine::getInstance();
  // Only the volume changes: the track keeps playing.
  if (music == 1) {
    music = 0;
    audio.setBackgroundMusicVolume(0);
  } else {
    music = 1;
    audio.setBackgroundMusicVolume(1);
  }
  setSoundPicture();
}

void SettingPanel::screenshotSize(int& width, int& height) {
  if (isIphone5) {
    width = 568;
    height = 320;
    return;
  }
  // The cast drops the fraction: with both factors at 0.7 the size is 716 by 537, from 716.8 and
  // 537.6.
  width = static_cast<int>(1024 * DesignSpace::POSX());
  height = static_cast<int>(768 * DesignSpace::POSY());
}

bool SettingPanel::saveAtomically(RenderTexture* texture, const std::string& fileName) {
  // The render texture writes through a temporary file and a rename already.
  if (texture && texture->saveToFile(fileName)) return true;
  engine::log("screenshot %s not saved; nothing shared", fileName.c_str());
  return false;
}

void SettingPanel::onShareItem() {
  clickRestart();
  shareItem_->setEnabled(false);
  // Scheduled before the early returns below, so share becomes tappable again even when no picture
  // could be made.
  scheduleOnce(schedule_selector(SettingPanel::onShareEnableTimer), kShareDisable);

  TextureCache::getInstance().removeAllTextures();

  Node* host = getParent();
  if (!host) {
    engine::log("SettingPanel: share without a host layer");
    return;
  }
  int w = 0, h = 0;
  screenshotSize(w, h);
  RenderTexture* shot = RenderTexture::create(w, h);
  if (!shot) {
    engine::log("screenshot %s not saved: no render texture", kScreenshotFile);
    return;
  }
  const Size win = Director::getInstance()->getWinSize();
  shot->setPosition(win.width / 2, win.height / 2);

  // Read before HideSettingPanel, which may itself hide the node and lose the answer.
  const bool replayWasVisible = replayNode_ && replayNode_->isVisible();
  HideSettingPanel();
  // Needed for a replay node that doesn't follow the panel, since HideSettingPanel leaves that one
  // visible.
  if (replayNode_) replayNode_->setVisible(false);

  shot->begin();
  // Draws the host and its children, this panel among them, into the texture instead of the
  // screen; that is why the menu is hidden before and shown after.
  host->visit();
  shot->end();

  // A replay node that does not follow the panel gets back the visibility it had.
  if (replayNode_ && !replayFollowsPanel_) replayNode_->setVisible(replayWasVisible);
  ShowSettingPanel();

  // The share sheet opens only once the file is in place. The name is fixed, so each capture
  // replaces the last.
  if (saveAtomically(shot, kScreenshotFile)) demoClass::Open_Share_Sheet();
}
