// Native methods of the Java class com.quorvel.brindlewerks.AndroidJNI. The Java side may call them from
// any thread: each copies its argument and posts the work to the game thread, which owns the running
// scene and the settings. ScaleMyView decides whether a scene runs as of its arrival, not as of the
// frame that carries it out: one that comes before the first scene must not squeeze the splash.
#include <jni.h>

#include <optional>
#include <string>

#include "GameThreadState.h"
#include "demoClass.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvel_brindlewerks_AndroidJNI_ScaleMyView(JNIEnv* env, jclass, jstring text) {
  std::optional<std::string> copy = engine::JniHelper::toUTF8(env, text);
  const bool sceneAtArrival = jni_host::sceneRunning();
  engine::Director::getInstance()->performFunctionInGameThread(
      [copy, sceneAtArrival] { demoClass::ScaleMyView(copy ? copy->c_str() : nullptr, sceneAtArrival); });
}

JNIEXPORT void JNICALL Java_com_quorvel_brindlewerks_AndroidJNI_isAdColonyAdAvailable(JNIEnv*, jclass) {
  engine::Director::getInstance()->performFunctionInGameThread([] { demoClass::AdColonyAdAvailable(); });
}

JNIEXPORT void JNICALL Java_com_quorvel_brindlewerks_AndroidJNI_AdColonyVideoShown(JNIEnv*, jclass) {
  engine::Director::getInstance()->performFunctionInGameThread([] { demoClass::AdColonyVideoShown(); });
}

}  // extern "C"
