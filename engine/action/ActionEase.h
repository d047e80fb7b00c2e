#pragma once
// Easings wrap an interval action and reshape its progress. The back easings overshoot (an eased
// scale to 0 goes briefly negative, i.e. mirrored) and end exactly on the target. The rate easings
// are plain powers of the progress.
#include "engine/action/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  bool initWithAction(ActionInterval* inner);
  void startWithTarget(Node* target) override;
  void stop() override;
  void setHalted(bool halted) override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_; }
  // The reshaped progress; 0 maps to 0 and 1 to 1.
  virtual float ease(float t) const = 0;

 protected:
  ActionInterval* inner_ = nullptr;  // retained
  bool innerRunning_ = false;
};

class EaseBackIn : public ActionEase {
 public:
  static EaseBackIn* create(ActionInterval* inner);
  EaseBackIn* clone() const override;
  ActionEase* reverse() const override;
  float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
 public:
  static EaseBackOut* create(ActionInterval* inner);
  EaseBackOut* clone() const override;
  ActionEase* reverse() const override;
  float ease(float t) const override;
};

class EaseBackInOut : public ActionEase {
 public:
  static EaseBackInOut* create(ActionInterval* inner);
  EaseBackInOut* clone() const override;
  EaseBackInOut* reverse() const override;
  float ease(float t) const override;
};

class EaseRateAction : public ActionEase {
 public:
  bool initWithAction(ActionInterval* inner, float rate);
  float getRate() const { return rate_; }

 protected:
  float rate_ = 2;
};

class EaseIn : public EaseRateAction {
 public:
  static EaseIn* create(ActionInterval* inner, float rate);
  EaseIn* clone() const override;
  EaseRateAction* reverse() const override;
  float ease(float t) const override;
};

class EaseOut : public EaseRateAction {
 public:
  static EaseOut* create(ActionInterval* inner, float rate);
  EaseOut* clone() const override;
  EaseRateAction* reverse() const override;
  float ease(float t) const override;
};

class EaseInOut : public EaseRateAction {
 public:
  static EaseInOut* create(ActionInterval* inner, float rate);
  EaseInOut* clone() const override;
  EaseInOut* reverse() const override;
  float ease(float t) const override;
};

}  // namespace engine
