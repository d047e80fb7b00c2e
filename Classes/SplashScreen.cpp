#include "SplashScreen.h"

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "demoClass.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

engine::Scene* SplashScreen::scene() {
  engine::Scene* scene = engine::Scene::create();
  SplashScreen* layer = SplashScreen::create();
  if (!scene || !layer) return nullptr;
  scene->addChild(layer);
  return scene;
}

bool SplashScreen::init() {
  if (!Layer::init()) return false;
  GoogleAnalytics::sendScreen("brindlewerks_SplashScreen");
  isMainScreen = false;
  demoClass::KELPromotion_HideMoreButton();
  demoClass::KELPromotion_ShowHomeScreenPopup(false);

  const engine::Size win = engine::Director::getInstance()->getWinSize();
  picture_ = engine::Sprite::create("Default~ipad 2.png");
  if (picture_) {
    picture_->setPosition(win.width / 2, win.height / 2);
    DesignSpace::setScreenScale(picture_);
    addChild(picture_);
  }

  scheduleOnce(schedule_selector(SplashScreen::RunMyScene), 0.5f);
  return true;
}

void SplashScreen::RunMyScene(float) {
  // Placeholder title: an empty scene until the title screen lands.
  engine::Scene* title = engine::Scene::create();
  if (title) title->addChild(engine::Layer::create());
  engine::logLine("stand-in title scene");
  engine::Director::getInstance()->replaceScene(title);
}
