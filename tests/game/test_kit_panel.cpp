// The setting panel in its host: building, opening and closing (column and row), enable delays, the
// sound item, the map item, hide/show with the replay node, and the share capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DesignSpace.h"
#include "Globals.h"
#include "KitFixture.h"
#include "SettingPanel.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"


using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives the texture name of one face of the item. A face that is no Sprite, or has no texture,
// gives an empty string, so the comparison fails instead of the test crashing.
std::string pictureOf(MenuItemImage* item, bool selected = false) {
  auto* s = dynamic_cast<Sprite*>(selected ? item->getSelectedImage() : item->getNormalImage());
  return s && s->getTexture() ? s->getTexture()->getName() : "";
}

// Tests build the host with start(), drive the panel by taps or direct calls, and read the outcome
// from item positions, the simulated audio history, the recorded Java calls and the data
// directory. Delays are measured on the audio clock.
struct PanelTest : KitFixture {
  KitHostLayer* host = nullptr;
  SettingPanel* panel = nullptr;

  // Kept out of SetUp so that a test can choose options, classify its window or set music first,
  // and can build a second host after a Director reset.
  void start(const KitHostOptions& options = {}) {
    host = runHost(options);
    ASSERT_NE(host, nullptr);
    panel = host->panel();
    ASSERT_NE(panel, nullptr);
  }
  void SetUp() override { KitFixture::SetUp(); }

  // Window point of a menu item's current position.
  Vec2 windowPointOf(Node* item) const { return panel->getMenu()->getPosition() + item->getPosition(); }
  // 959 is the menu's x of 760 plus the item's 199, in design units. In the closed panel all four
  // items lie here.
  Vec2 settingsPoint() const { return DesignSpace::point(959, 700); }
  void tapSettings() { tap(settingsPoint()); }
  // Index 1 to 3 is also the item's distance from the settings button in item steps, which the
  // position checks use as a factor. Any other index gives the share item.
  MenuItemImage* sliding(int i) const {
    return i == 1 ? panel->getMapItem() : i == 2 ? panel->getSoundItem() : panel->getShareItem();
  }
  // Not the opposite of allSlidingEnabled(): with one or two items enabled this is true and the
  // other false. Tests for "none yet" need this one.
  bool anySlidingEnabled() const {
    for (int i = 1; i <= 3; ++i)
      if (sliding(i)->isEnabled()) return true;
    return false;
  }
  bool allSlidingEnabled() const {
    for (int i = 1; i <= 3; ++i)
      if (!sliding(i)->isEnabled()) return false;
    return true;
  }
  // Counts every click in the history, whether still playing or ended.
  int clicks() const {
    int n = 0;
    for (const auto& r : const_cast<PanelTest*>(this)->audio().history()) n += r.file == "Phase1_Other button.mp3";
    return n;
  }
  std::string shotPath() const { return dataDir() + "/Image_Save.png"; }
  // A tap may take frames of its own, so delays are counted from the moment the click started and
  // not from when tap() returned. At least one click must have been played.
  double lastClickAt() const { return lastPlay("Phase1_Other button.mp3")->startedAt; }
  // Names only, as a set: compared before and after a share, it shows stray files but not changed
  // contents.
  std::set<std::string> dataFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dataDir())) names.insert(e.path().filename().string());
    return names;
  }
  // Counts the share calls recorded since the list was last cleared.
  int shares() const {
    int n = 0;
    for (const auto& m : javaMethods()) n += m == "SaveImageAndroidJNI";
    return n;
  }
};

TEST_F(PanelTest, BuiltClosedWithOnlyTheSettingsButtonEnabled) {
  start();
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY(), s = DesignSpace::uniformScale();
  EXPECT_EQ(panel->getParent(), host);
  EXPECT_EQ(panel->getLocalZOrder(), 100);
  EXPECT_EQ(panel->getLayoutWord(), 1);
  EXPECT_EQ(panel->getOpenFlag(), 0);
  EXPECT_EQ(panel->getClickSoundId(), 0u);
  EXPECT_EQ(panel->getMenu()->getPosition(), Vec2(760 * fx, 0));

  struct Expect {
    MenuItemImage* item;
    int tag;
    const char* picture;
  };
  const Expect items[] = {{panel->getMapItem(), 1001, "Setting_menu.png"},
                          {panel->getSoundItem(), 1002, "Setting_sound.png"},
                          {panel->getShareItem(), 1003, "Setting_share.png"},
                          {panel->getSettingsItem(), 1000, "Setting_setting.png"}};
  // The items share one position and the settings item is the last child, so it is drawn over the
  // other three while the panel is closed.
  const auto& children = panel->getMenu()->getChildren();
  ASSERT_EQ(children.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const Expect& e = items[i];
    SCOPED_TRACE(e.tag);
    EXPECT_EQ(children[i], e.item) << "menu order: map, sound, share, settings";
    EXPECT_EQ(e.item->getTag(), e.tag);
    EXPECT_EQ(e.item->getPosition(), Vec2(199 * fx, 700 * fy));
    EXPECT_FLOAT_EQ(e.item->getScaleX(), s);
    EXPECT_EQ(pictureOf(e.item), e.picture);
    EXPECT_EQ(pictureOf(e.item, true), e.picture);
    // Tag 1000, the settings item, is the only one enabled before the first opening.
    EXPECT_EQ(e.item->isEnabled(), e.tag == 1000);
  }
  // A tap on the pile reaches the settings button only.
  tapSettings();
  EXPECT_EQ(panel->getOpenFlag(), 1);
}

TEST_F(PanelTest, SoundPictureFollowsMusicAtBuildAndOnTaps) {
  for (int m : {1, 0}) {
    SCOPED_TRACE(m);
    Director::getInstance()->reset();
    // Must come before start(), because the picture is chosen while the panel is built.
    music = m;  // as the title screen may have left it
    start();
    const char* on = "Setting_sound.png";
    const char* off = "Setting_sound-off.png";
    EXPECT_EQ(pictureOf(panel->getSoundItem()), m ? on : off);
    EXPECT_EQ(pictureOf(panel->getSoundItem(), true), m ? on : off);

    // The handler is called directly, so the panel need not slide open first.
    panel->EnabledPanel();
    panel->ActionOnSettingPanel(panel->getSoundItem());
    // With m = 1 the tap gives music 0, volume 0 and the off picture on both faces; with m = 0 it
    // gives the reverse.
    EXPECT_EQ(music, m ? 0 : 1);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), m ? 0.0f : 1.0f);
    EXPECT_EQ(pictureOf(panel->getSoundItem()), m ? off : on);
    EXPECT_EQ(pictureOf(panel->getSoundItem(), true), m ? off : on);
  }
}

TEST_F(PanelTest, ColumnOpensWithBackEaseAndEnablesAfterOneSecond) {
  start();
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY(), s = DesignSpace::uniformScale();
  // Opening in a column puts the map item back to full scale, as checked below the tap; the row
  // layout leaves it alone.
  panel->getMapItem()->setScale(0.5f * s);  // a host pulse left it small
  tapSettings();
  EXPECT_EQ(panel->getOpenFlag(), 1);
  EXPECT_EQ(clicks(), 1);
  EXPECT_FLOAT_EQ(panel->getMapItem()->getScaleX(), s);

  const double tc = lastClickAt();
  // Starts far above any real position, so the first frame replaces it.
  float lowestMapY = 1e9f;
  // Stops at 0.85 s to leave room for the tap below before the check just short of 1.0 s.
  while (audio().now() < tc + 0.85) {
    step(1);
    lowestMapY = std::min(lowestMapY, panel->getMapItem()->getPositionY());
  }
  // A tap on a disabled item does nothing.
  const int before = clicks();
  // The share item is still sliding, so its point is read at the moment of the tap. Neither a
  // click nor a share may come of it.
  tap(windowPointOf(panel->getShareItem()));
  EXPECT_EQ(clicks(), before);
  EXPECT_EQ(shares(), 0);
  stepToClock(tc + 1.0 - kF);
  EXPECT_FALSE(anySlidingEnabled());
  stepToClock(tc + 1.0 + kF);
  EXPECT_TRUE(allSlidingEnabled());

  const float h = 90 * s;  // the items' picture is 90 x 90
  // Item i ends i picture heights below the button: with fy and s at 1 that is y = 610, 520 and
  // 430.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(sliding(i)->getPositionX(), 199 * fx, 1e-3);
    EXPECT_NEAR(sliding(i)->getPositionY(), 700 * fy - i * h, 1e-3);
  }
  // The map item must pass its resting place by more than one unit, for example below 609 where it
  // rests at 610. A plain move would never do that.
  EXPECT_LT(lowestMapY, 700 * fy - h - 1) << "the back-eased move overshoots";
  EXPECT_EQ(panel->getSettingsItem()->getPosition(), Vec2(199 * fx, 700 * fy));
}

TEST_F(PanelTest, ClosingMidSlideStopsTheItemsAndCancelsTheEnable) {
  start();
  tapSettings();
  // Half of the one-second slide, so the items are on their way and the enable is still pending.
  stepSeconds(0.5);
  const Vec2 midway = panel->getMapItem()->getPosition();
  touchDown(0, settingsPoint());
  touchUp(0, settingsPoint());  // the close runs at the start of this frame
  const double closedAt = lastClickAt();
  EXPECT_EQ(panel->getOpenFlag(), 0);
  EXPECT_FALSE(anySlidingEnabled());
  // Slides back from where it stood: it has not gone on outwards.
  EXPECT_GE(panel->getMapItem()->getPositionY(), midway.y - 20);
  const Vec2 home(199 * DesignSpace::POSX(), 700 * DesignSpace::POSY());
  // One frame early the map item must still be short of home, which rules out a quicker slide.
  stepToClock(closedAt + 1.0 - kF);
  EXPECT_LT(panel->getMapItem()->getPositionY(), home.y - 0.01f) << "a 1 s slide";
  stepToClock(closedAt + 1.0 + kF);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(sliding(i)->getPosition(), home);
  // The enable of the opening was due about half a second after the close, so waiting 3 s would
  // reveal one that was not cancelled.
  stepToClock(closedAt + 3.0);
  EXPECT_FALSE(anySlidingEnabled()) << "no item becomes usable";
  // One click for opening and one for closing.
  EXPECT_EQ(clicks(), 2);
}

TEST_F(PanelTest, ClickRestartStopsThePreviousClick) {
  start();
  // Two clicks in one frame: the first is still playing when the second comes.
  host->ActionOnSettingPanel(panel->getSettingsItem());
  // No frame passes between the two calls, so the first click cannot have ended by itself.
  host->ActionOnSettingPanel(panel->getSettingsItem());
  const auto& h = audio().history();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].file, "Phase1_Other button.mp3");
  EXPECT_EQ(h[1].file, "Phase1_Other button.mp3");
  // The end reason shows that the first click was stopped by its own id and not by a stop of all
  // effects.
  EXPECT_EQ(h[0].reason, SimulatedAudioEngine::EndReason::StoppedById);
  EXPECT_TRUE(audio().isEffectPlaying(h[1].id));
}

TEST_F(PanelTest, ShareItemDisabledForOneAndAHalfSeconds) {
  start();
  tapSettings();
  // Just past the one-second enable delay of the column layout.
  stepSeconds(1.1);
  ASSERT_TRUE(allSlidingEnabled());
  tap(windowPointOf(panel->getShareItem()));
  const double sharedAt = lastClickAt();
  // Sharing disables the share item alone; the others stay usable meanwhile.
  EXPECT_FALSE(panel->getShareItem()->isEnabled());
  EXPECT_TRUE(panel->getMapItem()->isEnabled());
  EXPECT_EQ(shares(), 1);
  EXPECT_TRUE(fs::exists(shotPath()));
  stepToClock(sharedAt + 1.5 - kF);
  EXPECT_FALSE(panel->getShareItem()->isEnabled());
  stepToClock(sharedAt + 1.5 + kF);
  EXPECT_TRUE(panel->getShareItem()->isEnabled());

  // Closing within the 1.5 s leaves it disabled; the next opening enables it with the others.
  tap(windowPointOf(panel->getShareItem()));
  // Leaves about one second of the 1.5 s wait for the close to cancel.
  stepSeconds(0.5);
  tapSettings();  // close
  // Runs past the moment the share item would have come back, so a surviving timer would show
  // here.
  stepSeconds(2.0);
  EXPECT_FALSE(panel->getShareItem()->isEnabled());
  tapSettings();  // open
  // The new opening has its own one-second delay, counted from its own click.
  const double openedAt = lastClickAt();
  stepToClock(openedAt + 1.0 - kF);
  EXPECT_FALSE(panel->getShareItem()->isEnabled());
  stepToClock(openedAt + 1.0 + kF);
  EXPECT_TRUE(allSlidingEnabled());
}

TEST_F(PanelTest, RowLayoutSlidesLeftAndEnablesAfterTwoSeconds) {
  KitHostOptions row;
  // 0 selects the row; the host's default is the column, word 1.
  row.layoutWord = 0;
  start(row);
  const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY(), s = DesignSpace::uniformScale();
  panel->getMapItem()->setScale(0.5f * s);
  tapSettings();
  const double tc = lastClickAt();
  // This matters for the final places too, since each item's offset is taken from its own scaled
  // width.
  EXPECT_FLOAT_EQ(panel->getMapItem()->getScaleX(), 0.5f * s) << "the row layout keeps the map item's scale";
  stepToClock(tc + 2.0 - kF);
  EXPECT_FALSE(anySlidingEnabled());
  stepToClock(tc + 2.0 + kF);
  EXPECT_TRUE(allSlidingEnabled());
  // Indexed from 1, so the first entry is filler. With fx and s at 1, the map item ends at 199 -
  // 45 - 10 = 144, the sound item at 199 - 180 - 20 = -1 and the share item at 199 - 270 - 30 =
  // -101, all relative to the menu.
  const float widths[] = {0, 90 * 0.5f * s, 90 * s, 90 * s};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(sliding(i)->getPositionX(), 199 * fx - i * widths[i] - 10 * fx * i, 1e-3) << i;
    EXPECT_NEAR(sliding(i)->getPositionY(), 700 * fy, 1e-3) << i;
  }
}

TEST_F(PanelTest, OpenSettingPanelMovesPlainlyEnablesAfterOneSecondAndPulsesInRows) {
  for (int word : {1, 0}) {
    SCOPED_TRACE(word);
    Director::getInstance()->reset();
    KitHostOptions options;
    options.layoutWord = word;
    start(options);
    const float fx = DesignSpace::POSX(), fy = DesignSpace::POSY(), s = DesignSpace::uniformScale();
    // The map item's place: below the button in a column, left of it (and 10 fx apart) in a row.
    const Vec2 target = word == 1 ? Vec2(199 * fx, 700 * fy - 90 * s) : Vec2(199 * fx - 90 * s - 10 * fx, 700 * fy);
    // No tap is involved here, so the clock is read right before the call.
    const double t = audio().now();
    panel->OpenSettingPanel();
    EXPECT_EQ(panel->getOpenFlag(), 1);
    // The column moves in y and the row in x, so the lowest value of each is kept and both layouts
    // share the overshoot checks.
    float lowestY = 1e9f, minX = 1e9f;
    while (audio().now() < t + 1.0 - kF) {
      step(1);
      lowestY = std::min(lowestY, panel->getMapItem()->getPositionY());
      minX = std::min(minX, panel->getMapItem()->getPositionX());
    }
    // The one-second delay holds for the row as well here, whereas a tap on the settings button
    // gives the row two seconds.
    EXPECT_FALSE(anySlidingEnabled());
    stepToClock(t + 1.0 + kF);
    EXPECT_TRUE(allSlidingEnabled());
    EXPECT_NEAR(panel->getMapItem()->getPositionX(), target.x, 1e-3);
    EXPECT_NEAR(panel->getMapItem()->getPositionY(), target.y, 1e-3);
    // No overshoot: a plain move.
    EXPECT_GE(lowestY, target.y - 1e-3);
    EXPECT_GE(minX, target.x - 1e-3);
    // The row pulses the map item: 0.8 s at half a second, s at one; the column leaves it.
    stepToClock(t + 1.5);
    // This reading tells the layouts apart; at t + 2.0 both are expected at s.
    EXPECT_NEAR(panel->getMapItem()->getScaleX(), word == 1 ? s : 0.8f * s, 0.01f);
    stepToClock(t + 2.0);
    EXPECT_NEAR(panel->getMapItem()->getScaleX(), s, 0.01f);
    // Opening again while open stays open.
    panel->OpenSettingPanel();
    EXPECT_EQ(panel->getOpenFlag(), 1);
    // The second call starts the wait again: items that were enabled just before are disabled
    // right after it.
    EXPECT_FALSE(anySlidingEnabled());
  }
}

TEST_F(PanelTest, HideAndShowTakeTheReplayNodeAlongUnlessTheHostSaysNot) {
  for (bool follows : {true, false}) {
    SCOPED_TRACE(follows);
    Director::getInstance()->reset();
    KitHostOptions options;
    options.replayFollowsPanel = follows;
    start(options);
    host->HideSettingPanel();
    EXPECT_FALSE(panel->getMenu()->isVisible());
    // The replay menu is visible at first, so it disappears only if it follows the panel.
    EXPECT_EQ(host->replayMenu()->isVisible(), !follows);
    // A hidden panel does not react.
    tapSettings();
    EXPECT_EQ(panel->getOpenFlag(), 0);
    // Hidden by hand so that the next check means something in both passes: a following replay
    // menu must come back, an independent one must stay as it was set.
    host->replayMenu()->setVisible(false);
    host->ShowSettingPanel();
    EXPECT_TRUE(panel->getMenu()->isVisible());
    EXPECT_EQ(host->replayMenu()->isVisible(), follows);
  }
}

TEST_F(PanelTest, TagsOutsideThePanelDoNothing) {
  start();
  auto* stranger = MenuItemImage::create("Setting_menu.png", "Setting_menu.png");
  // The panel's own tags run from 1000 to 1003, so 999 is just outside.
  stranger->setTag(999);
  host->ActionOnSettingPanel(stranger);
  host->ActionOnSettingPanel(nullptr);
  EXPECT_EQ(panel->getOpenFlag(), 0);
  // No click is heard either, so an unknown or null sender is turned away before any sound is
  // played.
  EXPECT_EQ(clicks(), 0);
}

TEST_F(PanelTest, MapItemStopsEffectsPlaysTheClickAndLeaves) {
  for (bool ownStop : {false, true}) {
    SCOPED_TRACE(ownStop);
    Director::getInstance()->reset();
    int ownStops = 0;
    KitHostOptions options;
    // The host's callback takes the place of the panel's own stop. This one only counts, so the
    // loop playing on in that pass proves that the panel did not stop it as well.
    if (ownStop) options.stopSoundsForMap = [&] { ++ownStops; };
    start(options);
    Scene* before = Director::getInstance()->getRunningScene();
    // A looping effect does not end by itself, so if it is silent later the handler must have
    // stopped it.
    const unsigned loop = audio().playEffect("truck idle.mp3", true);
    panel->EnabledPanel();
    host->ActionOnSettingPanel(panel->getMapItem());
    EXPECT_EQ(audio().isEffectPlaying(loop), ownStop);
    EXPECT_EQ(ownStops, ownStop ? 1 : 0);
    const auto& h = audio().history();
    ASSERT_FALSE(h.empty());
    // The click has to be started after the effects are stopped, or the stop would cut it off too.
    EXPECT_EQ(h.back().file, "Phase1_Other button.mp3");
    EXPECT_TRUE(audio().isEffectPlaying(h.back().id)) << "the click runs on into the map";
    EXPECT_EQ(panel->getClickSoundId(), 0u) << "its id is not kept";
    EXPECT_EQ(Director::getInstance()->getRunningScene(), before) << "the swap waits for the frame's end";
    // The new scene takes over in this frame, not inside the handler.
    step(1);
    EXPECT_NE(Director::getInstance()->getRunningScene(), before);
    EXPECT_NE(Director::getInstance()->getRunningScene()->getChildrenCount(), 0u);
    // The click, and in the second pass the loop, are still playing and would otherwise run on.
    audio().stopAllEffects();
  }
}

// A window size and the size in pixels expected of the saved picture.
struct ShotCase {
  float w, h;
  int shotW, shotH;
};

// Reuses the panel fixture and its helpers, with the window size taken from the test parameter.
struct ShareTest : PanelTest, ::testing::WithParamInterface<ShotCase> {
  engine::Size windowSize() const override { return {GetParam().w, GetParam().h}; }
};

TEST_P(ShareTest, ScreenshotIsSavedReadableAndWithoutThePanel) {
  const ShotCase& c = GetParam();
  // Comes before start() because the panel is placed and scaled by the DesignSpace values.
  DesignSpace::classifyWindow();
  start();
  tapSettings();
  stepSeconds(1.1);
  // Makes shares() count from here.
  clearJavaCalls();
  const uint32_t cached = static_cast<uint32_t>(TextureCache::getInstance().size());
  // An empty cache before the share would make the check for zero after it pass for nothing.
  ASSERT_GT(cached, 0u);
  std::set<std::string> files = dataFiles();
  tap(windowPointOf(panel->getShareItem()));
  EXPECT_EQ(TextureCache::getInstance().size(), 0u) << "the share empties the texture cache";
  EXPECT_EQ(shares(), 1);
  ASSERT_TRUE(fs::exists(shotPath()));
  // files is a set, so adding the name is harmless if the picture was there already.
  files.insert("Image_Save.png");
  EXPECT_EQ(dataFiles(), files) << "the picture and nothing else";

  Texture2D* shot = Texture2D::createWithFile(shotPath());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->getPixelsWide(), c.shotW);
  EXPECT_EQ(shot->getPixelsHigh(), c.shotH);
  // The panel and the replay menu were hidden for the capture, and are back.
  const float kx = c.shotW / c.w, ky = c.shotH / c.h;
  // Scales a window point to the picture and flips y, since the window counts from the bottom and
  // picture rows from the top. In a 1024 x 768 window the point (300, 100) reads column 300, row
  // 668. kx and ky differ where the proportions change: 568/640 against 320/1136.
  auto pixelAtWindow = [&](Vec2 p) { return shot->pixelAt(int(p.x * kx), int((c.h - p.y) * ky)); };
  const uint32_t backdrop = 0xff2878c8u;  // the host's opaque backdrop
  if (settingsPoint().x < c.w) {  // it stands off a portrait window
    EXPECT_EQ(pixelAtWindow(settingsPoint()), backdrop);
  }
  EXPECT_EQ(pixelAtWindow(DesignSpace::point(100, 700)), backdrop);
  EXPECT_EQ(pixelAtWindow(DesignSpace::point(300, 100)), backdrop);
  EXPECT_TRUE(panel->getMenu()->isVisible());
  EXPECT_TRUE(host->replayMenu()->isVisible());
  // The next share replaces the file: a new backdrop shows in it.
  LayerColor* backdropLayer = nullptr;
  // Without a break the last LayerColor among the host's children is the one recoloured.
  for (Node* n : host->getChildren())
    if (auto* l = dynamic_cast<LayerColor*>(n)) backdropLayer = l;
  ASSERT_NE(backdropLayer, nullptr);
  backdropLayer->setColor(Color3B{200, 40, 40});
  // Past the 1.5 s in which the share item is disabled; an earlier tap would do nothing.
  stepSeconds(1.6);
  tap(windowPointOf(panel->getShareItem()));
  EXPECT_EQ(shares(), 2);
  // The same set of names: the second picture replaces the first and adds no file.
  EXPECT_EQ(dataFiles(), files);
  Texture2D* second = Texture2D::createWithFile(shotPath());
  ASSERT_NE(second, nullptr);
  const Vec2 p = DesignSpace::point(300, 100);
  // The new colour as ARGB: 200 is c8 and 40 is 28, giving ffc82828.
  EXPECT_EQ(second->pixelAt(int(p.x * kx), int((c.h - p.y) * ky)), 0xffc82828u);
}

// 1136 x 640 is saved at half size, 568 x 320, while 2048 x 1536 keeps its full size. The portrait
// window is also saved as 568 x 320, in landscape.
INSTANTIATE_TEST_SUITE_P(Windows, ShareTest,
                         ::testing::Values(ShotCase{1024, 768, 1024, 768}, ShotCase{2048, 1536, 2048, 1536},
                                           ShotCase{1280, 800, 1280, 800}, ShotCase{1136, 640, 568, 320},
                                           ShotCase{568, 320, 568, 320}, ShotCase{640, 1136, 568, 320}));

TEST_F(PanelTest, FailedSaveSharesNothing) {
  start();
  // A directory where the picture should go: the rename cannot replace it.
  fs::create_directories(shotPath());
  tapSettings();
  stepSeconds(1.1);
  clearJavaCalls();
  clearLog();
  // Taken after the directory was made, so its name is already in the set.
  const std::set<std::string> files = dataFiles();
  tap(windowPointOf(panel->getShareItem()));
  // The Java side is called only once the picture has been saved.
  EXPECT_EQ(shares(), 0);
  EXPECT_TRUE(logContains("Image_Save.png not saved"));
  EXPECT_TRUE(fs::is_directory(shotPath()));
  EXPECT_EQ(dataFiles(), files) << "nothing left beside it";
  // The rest goes on as usual.
  EXPECT_FALSE(panel->getShareItem()->isEnabled());
  EXPECT_TRUE(panel->getMenu()->isVisible());
  // The 1.5 s wait runs after a failed save just as after a good one.
  stepSeconds(1.6);
  EXPECT_TRUE(panel->getShareItem()->isEnabled());
}

TEST_F(PanelTest, WallReplayIsHiddenOnlyForTheCaptureAndKeepsItsVisibility) {
  KitHostOptions wall;
  wall.layoutWord = 0;
  wall.replayFollowsPanel = false;
  start(wall);
  // Hidden first and visible in the second share: together they show that the capture restores the
  // earlier state rather than always showing the node.
  host->replayMenu()->setVisible(false);
  panel->EnabledPanel();
  host->ActionOnSettingPanel(panel->getShareItem());
  EXPECT_FALSE(host->replayMenu()->isVisible());
  host->replayMenu()->setVisible(true);
  // Re-enables the share item at once in place of the 1.5 s wait.
  panel->Share_Button_Enable();
  host->ActionOnSettingPanel(panel->getShareItem());
  EXPECT_TRUE(host->replayMenu()->isVisible());
  // Shows that both shares really ran; had the second been refused, the visibility checks would
  // still pass.
  EXPECT_EQ(shares(), 2);
}

}  // namespace
