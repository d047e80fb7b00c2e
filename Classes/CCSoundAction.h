#pragma once
// A timed action that speaks one sound effect for a slot of fixed length: the sound starts when the
// action starts and is stopped (by its id) when the action is stopped, that is when the slot is over
// or its sequence moves on or finishes. Removing the action early (stopAllActions, a scene change)
// does not stop it, so the sound plays on to its natural end; an action that never started never plays.
#include <cstdint>
#include <string>

#include "engine/action/Action.h"

class CCSoundAction : public engine::ActionInterval {
 public:
  // Null when init fails.
  static CCSoundAction* create(const std::string& fileName, float duration);
  ~CCSoundAction() override;

  void startWithTarget(engine::Node* target) override;
  void stop() override;
  // Both give a new action with the same file name and duration.
  CCSoundAction* reverse() const override;
  CCSoundAction* clone() const override;

  virtual const std::string& getFileName() const { return fileName_; }
  // The audio player's id of the sound, 0 until the action started.
  virtual uint32_t getID() const { return soundId_; }
  virtual bool init(const std::string& fileName, float duration);

 protected:
  CCSoundAction() = default;

 private:
  std::string fileName_;
  uint32_t soundId_ = 0;
};
