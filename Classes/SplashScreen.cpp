/*
 * Shows one window-filling picture with the promotion button and popup switched off, then hands
 * over to HelloWorld through a timer; no input handler here cuts the wait short.
 */
#include "SplashScreen.h"

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "HelloWorld.h"
#include "demoClass.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

Scene* SplashScreen::scene() {
  return Scene::createWithLayer(SplashScreen::create());
}

SplashScreen::~SplashScreen() = default;

bool SplashScreen::init() {
  if (!Layer::init()) return false;
  GoogleAnalytics::sendScreen("brindlewerks_SplashScreen");
  isMainScreen = false;
  demoClass::KELPromotion_HideMoreButton();
  demoClass::KELPromotion_ShowHomeScreenPopup(false);

  // The window centre is a raw point; the picture fills the window whatever its aspect.
  const Size win = Director::getInstance()->getWinSize();
  picture_ = Sprite::create("Default~ipad 2.png");
  picture_->setPosition(win.width / 2, win.height / 2);
  DesignSpace::setScreenScale(picture_);
  addChild(picture_);

  // One-shot, so the scene is replaced a single time. HelloWorld's scene is built when the timer
  // fires, not while the splash is loading.
  scheduleOnce(schedule_selector(SplashScreen::RunMyScene), kShowSeconds);
  return true;
}

void SplashScreen::RunMyScene(float) { Director::getInstance()->replaceScene(HelloWorld::scene()); }
