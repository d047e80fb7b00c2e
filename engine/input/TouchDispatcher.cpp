/*
 * Routes each touch event to menus first and then to layers, while tracking the fingers that are
 * down. dispatchTouches turns the host's points into Touch objects held in touches_, lets a menu
 * claim each new one through claims_, and hands the rest to deliverToLayers as one set. Both maps
 * own a reference to what they hold. Callbacks may change the layer lists and the maps, so a
 * dispatch works on retained snapshots and looks claims up afresh for each touch.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

namespace engine {

TouchDispatcher::~TouchDispatcher() { reset(); }

void TouchDispatcher::addTouchLayer(Layer* layer) {
  if (std::find(touchLayers_.begin(), touchLayers_.end(), layer) == touchLayers_.end()) touchLayers_.push_back(layer);
}

void TouchDispatcher::removeTouchLayer(Layer* layer) {
  touchLayers_.erase(std::remove(touchLayers_.begin(), touchLayers_.end(), layer), touchLayers_.end());
}

void TouchDispatcher::addBackKeyLayer(Layer* layer) {
  if (std::find(backKeyLayers_.begin(), backKeyLayers_.end(), layer) == backKeyLayers_.end())
    backKeyLayers_.push_back(layer);
}

void TouchDispatcher::removeBackKeyLayer(Layer* layer) {
  backKeyLayers_.erase(std::remove(backKeyLayers_.begin(), backKeyLayers_.end(), layer), backKeyLayers_.end());
}

void TouchDispatcher::reset() {
  for (auto& [id, menu] : claims_) menu->release();
  claims_.clear();
  for (auto& [id, touch] : touches_) touch->release();
  touches_.clear();
}

// Touches that began under an earlier scene are dropped without a word: their later moves and ends
// then count as touches never seen to begin.
void TouchDispatcher::forgetTouchesOfEarlierScenes() {
  // Comparing a serial avoids holding a scene pointer that could dangle or be reused by a later
  // scene.
  const uint64_t serial = Director::getInstance()->getRunningSceneSerial();
  if (serial == sceneSerial_) return;
  sceneSerial_ = serial;
  reset();
}

// The layer lists can hold layers that are not in the running scene; this keeps events from them.
// With no running scene nothing is live.
bool TouchDispatcher::isLive(Layer* layer) {
  Scene* running = Director::getInstance()->getRunningScene();
  return running && layer->isRunning() && layer->getScene() == running;
}

// Menus in drawing order; hidden subtrees hold no live menu.
void TouchDispatcher::collectMenus(Node* node, std::vector<Menu*>& out) {
  if (!node->isVisible()) return;
  // The loops below need ascending z order: children under 0 come before the node itself, the
  // others after it. Children at -1, 0 and 2 give -1, node, 0, 2.
  node->sortAllChildren();
  const auto& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectMenus(children[i], out);
  if (auto* menu = dynamic_cast<Menu*>(node)) out.push_back(menu);
  for (; i < children.size(); ++i) collectMenus(children[i], out);
}

void TouchDispatcher::deliverToLayers(Phase phase, const std::vector<Touch*>& touches) {
  if (touches.empty()) return;
  // A snapshot: layers that turn touch on during the dispatch wait for the next event.
  std::vector<Layer*> layers = touchLayers_;
  // The list itself holds no references, so a callback that drops a layer could otherwise leave a
  // dangling pointer in the snapshot.
  for (Layer* l : layers) l->retain();
  Event::Type type = phase == Phase::Began   ? Event::Type::TouchesBegan
                     : phase == Phase::Moved ? Event::Type::TouchesMoved
                     : phase == Phase::Ended ? Event::Type::TouchesEnded
                                             : Event::Type::TouchesCancelled;
  Event event(type);
  for (Layer* layer : layers) {
    // Switching touch off takes effect at once, also for layers later in this snapshot.
    if (std::find(touchLayers_.begin(), touchLayers_.end(), layer) == touchLayers_.end()) continue;
    if (!isLive(layer)) continue;
    switch (phase) {
      case Phase::Began: layer->onTouchesBegan(touches, &event); break;
      case Phase::Moved: layer->onTouchesMoved(touches, &event); break;
      case Phase::Ended: layer->onTouchesEnded(touches, &event); break;
      case Phase::Cancelled: layer->onTouchesCancelled(touches, &event); break;
    }
  }
  for (Layer* l : layers) l->release();
}

void TouchDispatcher::dispatchTouches(Phase phase, const std::vector<Point>& input) {
  forgetTouchesOfEarlierScenes();
  std::vector<Point> points = input;
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.id < b.id; });

  std::vector<Touch*> touches;  // held for the whole dispatch
  if (phase == Phase::Began) {
    for (const Point& p : points) {
      // A host that repeats a began for a finger in flight: the old touch is cancelled first.
      if (auto it = claims_.find(p.id); it != claims_.end()) {
        Menu* menu = it->second;
        claims_.erase(it);
        if (auto old = touches_.find(p.id); old != touches_.end()) menu->onTouchCancelled(old->second);
        menu->release();
      }
      Touch* t = Touch::create(p.id, p.view);
      // This reference belongs to touches_; the one for the dispatch itself is taken after both
      // branches.
      t->retain();
      if (auto it = touches_.find(p.id); it != touches_.end()) it->second->release();
      touches_[p.id] = t;
      touches.push_back(t);
    }
  } else {
    for (const Point& p : points) {
      auto it = touches_.find(p.id);
      if (it == touches_.end()) continue;  // a touch we never saw begin
      // One Touch object serves a finger from began to end, which is what makes its previous
      // location that of the last event.
      it->second->setTouchInfo(p.id, p.view);
      touches.push_back(it->second);
    }
  }
  // A callback may call reset or dispatch again and so drop the map's reference; this second one
  // keeps each touch valid to the end.
  for (Touch* t : touches) t->retain();

  std::vector<Touch*> unclaimed;
  if (phase == Phase::Began) {
    std::vector<Menu*> menus;
    if (Scene* scene = Director::getInstance()->getRunningScene()) collectMenus(scene, menus);
    for (Menu* m : menus) m->retain();
    for (Touch* t : touches) {
      Menu* claimer = nullptr;
      // Each finger is offered separately, so two fingers in one event can be claimed by different
      // menus.
      for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
        if ((*it)->onTouchBegan(t)) {
          claimer = *it;
          break;
        }
      }
      if (claimer) {
        claimer->retain();
        claims_[t->getID()] = claimer;
      } else {
        unclaimed.push_back(t);
      }
    }
    for (Menu* m : menus) m->release();
  } else {
    for (Touch* t : touches) {
      auto it = claims_.find(t->getID());
      if (it == claims_.end()) {
        unclaimed.push_back(t);
        continue;
      }
      Menu* menu = it->second;
      // The reference in claims_ can go away during the callback, and does go below for an end or
      // cancel, so the menu needs one of its own here.
      menu->retain();
      if (phase == Phase::Moved) {
        menu->onTouchMoved(t);
      } else {
        // The claim ends before the callback, which may start a new touch or dispatch.
        claims_.erase(t->getID());
        menu->release();
        if (phase == Phase::Ended) {
          menu->onTouchEnded(t);
        } else {
          menu->onTouchCancelled(t);
        }
      }
      menu->release();
    }
  }

  deliverToLayers(phase, unclaimed);

  if (phase == Phase::Ended || phase == Phase::Cancelled) {
    for (Touch* t : touches) {
      auto it = touches_.find(t->getID());
      // A callback may have begun a new touch under the same id. Comparing the pointers removes
      // the entry only if it is still the touch that ended.
      if (it != touches_.end() && it->second == t) {
        t->release();
        touches_.erase(it);
      }
    }
  }
  for (Touch* t : touches) t->release();
}

void TouchDispatcher::dispatchBackKey() {
  std::vector<Layer*> layers = backKeyLayers_;
  for (Layer* l : layers) l->retain();
  for (Layer* layer : layers) {
    // The live list is checked again for each layer, so one that a previous handler switched off
    // gets no back key.
    if (std::find(backKeyLayers_.begin(), backKeyLayers_.end(), layer) == backKeyLayers_.end()) continue;
    if (!isLive(layer)) continue;
    layer->onBackKey();
  }
  for (Layer* l : layers) l->release();
}

}  // namespace engine
