#pragma once
// Keeps the target in view: every frame the follower is placed at half the window size minus the
// target's position (its position property, in its own parent; no bounds). It never finishes while
// the target lives. The target is held so that it can never dangle, but it is not kept alive for the
// follow's sake: once the follow is its only owner, the follow is done and lets it go.
#include "engine/action/Action.h"

namespace engine {

class Follow : public Action {
 public:
  static Follow* create(Node* target);
  ~Follow() override;
  Follow* clone() const override;
  Follow* reverse() const override { return clone(); }
  bool isDone() const override;
  void stop() override;
  void step(float dt) override;
  Node* getFollowedNode() const { return followed_; }

 private:
  void releaseFollowed();
  Node* followed_ = nullptr;  // retained, see above
};

}  // namespace engine
