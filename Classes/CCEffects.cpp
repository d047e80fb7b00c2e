/*
 * Runs a delayed squash on a button or another node, with two typed entry points that forward to
 * one routine.
 */
#include "CCEffects.h"

#include "DesignSpace.h"
#include "engine/action/Actions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace engine;

void CCEffects::BouncingJelly_Circle(Sprite* sprite, float step, float delay) { BouncingJelly(sprite, step, delay); }

void CCEffects::BouncingJelly_Circle1(MenuItem* menuItem, float step, float delay) {
  BouncingJelly(menuItem, step, delay);
}

void CCEffects::BouncingJelly(Node* node, float step, float delay) {
  if (!node) return;
  const float fx = DesignSpace::POSX();
  const float fy = DesignSpace::POSY();
  const float s = DesignSpace::uniformScale();
  // ScaleTo takes absolute values, so the node's earlier scale is not kept: with both factors 2
  // the phases reach 2.4 x 1.8, 1.7 x 2.0 and finally 2.0.
  auto* squash = Sequence::create({ScaleTo::create(step, 1.2f * fx, 0.9f * fy),
                                   ScaleTo::create(step, 0.85f * fx, 1.0f * fy), ScaleTo::create(step, s)});
  node->runAction(Sequence::create({DelayTime::create(delay), squash}));
}
