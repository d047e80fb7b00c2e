// Read-only diagnostics for the host's integration test (com.quorvel.brindlewerks.NativeProbe): what the
// game state looks like from the Java side. Called on the game thread, between frames.
#include <jni.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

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

}  // extern "C"
