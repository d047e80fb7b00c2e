/*
 * Sets up a placeholder activity layer and leaves it again. Set-up stores the site number in the
 * shared global, then reports the screen and adds the background at the centre of the landscape
 * design; it stops at once when the base layer fails. The back key silences effects and loads the
 * map.
 */
#include "ActivityStandIn.h"

#include <string>

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "Zozera_Rurovad_Ede.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

bool ActivityStandIn::initStandIn(int level, const char* name, const char* background) {
  if (!Layer::init()) return false;
  Level_No = level;
  GoogleAnalytics::sendScreen(std::string("brindlewerks_") + name);
  setBackKeyEnabled(true);
  Sprite* bg = Sprite::create(background);
  DesignSpace::setScreenScale(bg);
  bg->setPosition(DesignSpace::point(512, 384));
  addChild(bg);
  return true;
}

void ActivityStandIn::onBackKey() {
  AudioEngine::getInstance().stopAllEffects();
  // Switched off before the scene change, so that a second press does not request another map.
  setBackKeyEnabled(false);
  Director::getInstance()->replaceScene(Zozera_Rurovad_Ede::scene());
}

Scene* ActivityStandIn::wrap(Layer* layer) {
  if (!layer) return nullptr;
  Scene* scene = Scene::create();
  if (scene) scene->addChild(layer);
  return scene;
}
