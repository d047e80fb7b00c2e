#pragma once
// Delivers touches and the back key to the running scene.
// - On began, menus get the first claim: the topmost menu (latest in drawing order) first. A claimed
//   touch goes to that menu only, for the rest of its life; layers never see it.
// - The other touches go to the layers with touch on, as one set sorted by touch id, in the order the
//   layers turned touch on. Layers switched off during a dispatch are skipped at once; layers (and
//   menus) that join during a dispatch do not get the event being dispatched.
// - A touch belongs to the scene that was running when it began. Once another scene runs, the touch
//   reaches no layer or menu any more (neither its moves nor its end or cancel): the new scene never
//   saw it begin. The next touch that begins is delivered as usual. Within one scene a layer that
//   turns touch on while a touch is down still gets its moves and end.
// - The back key reaches every back-key layer of the running scene once, in the order they turned it on.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Layer;
class Menu;
class Node;
class Touch;

class TouchDispatcher {
 public:
  struct Point {
    int id;
    Vec2 view;  // view coordinates, window points
  };
  enum class Phase { Began, Moved, Ended, Cancelled };

  TouchDispatcher() = default;
  ~TouchDispatcher();
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  void addTouchLayer(Layer* layer);
  void removeTouchLayer(Layer* layer);
  void addBackKeyLayer(Layer* layer);
  void removeBackKeyLayer(Layer* layer);

  void dispatchTouches(Phase phase, const std::vector<Point>& points);
  void dispatchBackKey();

  // Forgets the touches in flight and their claims.
  void reset();
  std::size_t touchesInFlight() const { return touches_.size(); }

 private:
  void collectMenus(Node* node, std::vector<Menu*>& out);
  void deliverToLayers(Phase phase, const std::vector<Touch*>& touches);
  static bool isLive(Layer* layer);
  // Forgets the touches in flight (and their claims) when another scene runs than at the last dispatch.
  void forgetTouchesOfEarlierScenes();

  std::vector<Layer*> touchLayers_;    // not retained: a layer leaves the list in its destructor
  std::vector<Layer*> backKeyLayers_;
  std::map<int, Touch*> touches_;      // retained, by id
  std::map<int, Menu*> claims_;        // retained, by touch id
  uint64_t sceneSerial_ = 0;           // the director's running-scene serial at the last dispatch
};

}  // namespace engine
