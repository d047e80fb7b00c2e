// Read-only diagnostics for the host's integration test (com.quorvel.brindlewerks.NativeProbe): what the
// game state looks like from the Java side. Called on the game thread, between frames. Built only into
// the library that the JVM test loads, never into the production library.
#include <jni.h>

#include <map>
#include <mutex>
#include <string>

#include "Globals.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace {
std::mutex g_countMutex;
std::map<std::string, int> g_noticeCounts;
const int g_probeOwner = 0;  // the observers' owner key
}  // namespace

extern "C" {

JNIEXPORT jfloat JNICALL Java_com_quorvel_brindlewerks_NativeProbe_runningSceneScaleY(JNIEnv*, jclass) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene ? scene->getScaleY() : -1.0f;
}

JNIEXPORT jfloat JNICALL Java_com_quorvel_brindlewerks_NativeProbe_runningSceneAnchorY(JNIEnv*, jclass) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene ? scene->getAnchorPoint().y : -1.0f;
}

JNIEXPORT jlong JNICALL Java_com_quorvel_brindlewerks_NativeProbe_runningSceneId(JNIEnv*, jclass) {
  return static_cast<jlong>(reinterpret_cast<intptr_t>(engine::Director::getInstance()->getRunningScene()));
}

JNIEXPORT jfloat JNICALL Java_com_quorvel_brindlewerks_NativeProbe_scalePixels(JNIEnv*, jclass) { return ScalePixels; }

JNIEXPORT jboolean JNICALL Java_com_quorvel_brindlewerks_NativeProbe_boolSetting(JNIEnv* env, jclass, jstring key,
                                                                                  jboolean fallback) {
  const auto k = engine::JniHelper::toUTF8(env, key);
  if (!k) return fallback;
  return engine::SettingsStore::getInstance().getBoolForKey(k->c_str(), fallback == JNI_TRUE) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jfloat JNICALL Java_com_quorvel_brindlewerks_NativeProbe_floatSetting(JNIEnv* env, jclass, jstring key,
                                                                                 jfloat fallback) {
  const auto k = engine::JniHelper::toUTF8(env, key);
  if (!k) return fallback;
  return engine::SettingsStore::getInstance().getFloatForKey(k->c_str(), fallback);
}

// Starts counting the posts of a notification; counting twice is counting once.
JNIEXPORT void JNICALL Java_com_quorvel_brindlewerks_NativeProbe_watchNotification(JNIEnv* env, jclass, jstring name) {
  const auto n = engine::JniHelper::toUTF8(env, name);
  if (!n) return;
  auto& centre = engine::NotificationCenter::getInstance();
  centre.removeObserver(&g_probeOwner, *n);
  centre.addObserver(&g_probeOwner, *n, [key = *n](engine::Ref*) {
    std::lock_guard<std::mutex> lock(g_countMutex);
    ++g_noticeCounts[key];
  });
}

JNIEXPORT jint JNICALL Java_com_quorvel_brindlewerks_NativeProbe_notificationCount(JNIEnv* env, jclass, jstring name) {
  const auto n = engine::JniHelper::toUTF8(env, name);
  if (!n) return 0;
  std::lock_guard<std::mutex> lock(g_countMutex);
  const auto it = g_noticeCounts.find(*n);
  return it == g_noticeCounts.end() ? 0 : it->second;
}

// How many music tracks were started so far; -1 when the audio player keeps no history.
JNIEXPORT jint JNICALL Java_com_quorvel_brindlewerks_NativeProbe_musicTracksStarted(JNIEnv*, jclass) {
  auto* simulated = dynamic_cast<engine::SimulatedAudioEngine*>(&engine::AudioEngine::getInstance());
  return simulated ? static_cast<jint>(simulated->musicHistory().size()) : -1;
}

}  // extern "C"
