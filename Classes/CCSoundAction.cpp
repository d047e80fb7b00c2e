/*
 * Plays one effect as an interval action, where the duration sets the slot and not the length of
 * the sound. Starting stores the id the audio engine returns, and stopping passes that id back, so
 * other effects play on.
 */
#include "CCSoundAction.h"

#include <new>

#include "engine/audio/AudioEngine.h"

using namespace engine;

CCSoundAction* CCSoundAction::create(const std::string& fileName, float duration) {
  auto* action = new (std::nothrow) CCSoundAction();
  if (action && action->init(fileName, duration)) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}

CCSoundAction::~CCSoundAction() = default;

bool CCSoundAction::init(const std::string& fileName, float duration) {
  // When the base class refuses, create deletes the object and returns null.
  if (!initWithDuration(duration)) return false;
  fileName_ = fileName;
  return true;
}

void CCSoundAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  soundId_ = AudioEngine::getInstance().playEffect(fileName_, false);
}

void CCSoundAction::stop() {
  ActionInterval::stop();
  // Stopping an id whose sound has already ended does nothing, so a short line is simply heard whole.
  AudioEngine::getInstance().stopEffect(soundId_);
}

// The copy has id 0 and plays its own sound once it is started.
CCSoundAction* CCSoundAction::reverse() const { return create(fileName_, duration_); }

CCSoundAction* CCSoundAction::clone() const { return create(fileName_, duration_); }
