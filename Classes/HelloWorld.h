#pragma once
// The title screen: crane arms carrying the language and sound buttons slide in, the title group
// (crane top, localised title art, a bird and the boy) drops in from above, three birds fly about and
// the play arrow drops in. The arrow opens the builder map; the title letters speak the game's name,
// at most once every 2 s. Creating the title settles the current language index.
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Event;
class LayerColor;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class SkeletonAnimation;
class Sprite;
class Touch;
}  // namespace engine

class HelloWorld : public engine::Layer {
 public:
  static engine::Scene* scene();
  ENGINE_CREATE_FUNC(HelloWorld)
  ~HelloWorld() override;
  bool init() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onBackKey() override;

  // Timers.
  void first_sound(float dt);
  void fun_resetTitle(float dt);
  void Level_Screen(float dt);
  void EyeBlinking(float dt);
  // Ends of action sequences.
  void buttons_effetct();
  void Bird1_Effects();
  void Bird2_Effects();
  void Bird3_Effects();
  // Menu items.
  void SoundCall(engine::Ref* sender);
  void MultiLangCall(engine::Ref* sender);

  // The current language index from the stored choice, else from the device language.
  static int settleLanguageIndex();
  // Device-language table index (zh, fr, de, es, ru, ko, ja, nl, ar, hi) to 0..9; anything else 10.
  static int compactLanguageIndex(int deviceIndex);
  // T1 and T2 pictures of a language index; English for any index outside 0..9.
  static std::pair<std::string, std::string> titleArtFor(int index);

  static constexpr const char* kTitleVoice = "Brindlewerks.mp3";
  static constexpr const char* kClick = "Phase1_Other button.mp3";
  static constexpr const char* kMusic = "builder_music.mp3";
  static constexpr float kTallPhoneTouchShift = 44.0f;

  int titleBusy() const { return titleBusy_; }
  engine::Sprite* background() const { return background_; }
  engine::Sprite* bird(int i) const { return birds_[i]; }
  engine::Sprite* titleBird() const { return titleBird_; }
  engine::Sprite* leftArm() const { return leftArm_; }
  engine::Sprite* rightArm() const { return rightArm_; }
  engine::Sprite* playArrow() const { return playArrow_; }
  engine::MenuItemImage* languageItem() const { return languageItem_; }
  engine::MenuItemImage* soundItem() const { return soundItem_; }
  engine::LayerColor* titleGroup() const { return titleGroup_; }
  engine::Sprite* titleArt1() const { return titleT1_; }
  engine::Sprite* titleArt2() const { return titleT2_; }
  engine::SkeletonAnimation* boy() const { return boy_; }

 protected:
  HelloWorld() = default;

 private:
  void CreateCrane();
  void CreateBirds();
  void CreateTitle();
  // The group's and the arrow's drop from above: move while rocking, then upright.
  void runDropIn(engine::Node* node, const engine::Vec2& to);
  // Updates the layer point and the title-group point from a touch set.
  void trackTouch(const std::vector<engine::Touch*>& touches);

  int titleBusy_ = 0;
  engine::Sprite* background_ = nullptr;
  engine::Sprite* birds_[3] = {nullptr, nullptr, nullptr};
  engine::Sprite* titleBird_ = nullptr;
  engine::Sprite* leftArm_ = nullptr;
  engine::Sprite* rightArm_ = nullptr;
  engine::Sprite* playArrow_ = nullptr;
  engine::MenuItemImage* languageItem_ = nullptr;
  engine::MenuItemImage* soundItem_ = nullptr;
  engine::Menu* languageMenu_ = nullptr;
  engine::Menu* soundMenu_ = nullptr;
  engine::LayerColor* titleGroup_ = nullptr;
  engine::Sprite* titleT1_ = nullptr;
  engine::Sprite* titleT2_ = nullptr;
  engine::Sprite* craneStand_ = nullptr;
  engine::Sprite* wheels_[2] = {nullptr, nullptr};
  engine::Sprite* cranePart_ = nullptr;
  engine::Sprite* cranePart2_ = nullptr;
  engine::SkeletonAnimation* boy_ = nullptr;
  engine::Vec2 layerPoint_;
  engine::Vec2 groupPoint_;
};
