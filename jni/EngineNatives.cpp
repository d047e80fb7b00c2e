// The engine's native entry points: library load, the renderer's start-up entry, frames, touches, the
// back key, pause and resume, and where the files are.
//
// The engine's Java side calls nativeInit, nativeRender, nativeOnPause and nativeOnResume on its
// renderer thread, which is the game thread. Touches and keys may come from any thread: the director
// queues them for the next frame.
#include <jni.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameThreadState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/simulated/SimulatedAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"

using engine::JniHelper;

namespace {

constexpr jint kAndroidKeyBack = 4;

AppDelegate* g_app = nullptr;  // lives for the rest of the process

// Unset until nativeSetPaths runs; applyPaths then falls back to the environment.
std::optional<std::string> g_assetDir;
std::optional<std::string> g_writableDir;

// A path given by Java wins over the environment variable, even when it is empty. If the outcome
// is empty, the file layer's own setting is left as it is.
void applyPaths() {
  std::string assets;
  if (g_assetDir) assets = *g_assetDir;
  else if (const char* env = std::getenv("BRINDLE_ASSET_DIR")) assets = env;
  if (!assets.empty()) engine::FileUtils::instance().setSearchPaths({assets});
  std::string writable;
  if (g_writableDir) writable = *g_writableDir;
  else if (const char* env = std::getenv("BRINDLE_WRITABLE_DIR")) writable = env;
  if (!writable.empty()) {
    engine::FileUtils::instance().setWritablePath(writable);
    // Must follow setWritablePath, because the store builds its file name from that directory.
    // Values read earlier from another place are dropped.
    engine::SettingsStore::getInstance().reload();
  }
}

// The device language comes from the main activity, asked on the game thread when needed.
std::string languageFromJava() {
  JNIEnv* env = JniHelper::getEnv();
  // Each failure on the way (no environment, no method, a Java exception) ends in an empty string.
  if (!env) return {};
  JniHelper::MethodInfo info;
  if (!JniHelper::getStaticMethodInfo(info, "com/quorvel/engine/EngineActivity", "getCurrentLanguage",
                                      "()Ljava/lang/String;"))
    return {};
  auto result = static_cast<jstring>(env->CallStaticObjectMethod(info.classID, info.methodID));
  env->DeleteLocalRef(info.classID);
  // A pending exception has to be cleared before further JNI calls, and the result of a call that
  // threw is not usable.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return {};
  }
  std::string code = JniHelper::toUTF8(env, result).value_or(std::string());
  // Local references otherwise live until the native method returns to Java, so they are released
  // by hand here.
  if (result) env->DeleteLocalRef(result);
  return code;
}

void showMessageBoxInJava(const std::string& msg, const std::string& title) {
  // Logged first, so the text is recorded even when the dialog cannot be shown.
  engine::logLine("message box: " + title + ": " + msg);
  JNIEnv* env = JniHelper::getEnv();
  if (!env) return;
  JniHelper::MethodInfo info;
  if (!JniHelper::getStaticMethodInfo(info, "com/quorvel/engine/EngineActivity", "showDialog",
                                      "(Ljava/lang/String;Ljava/lang/String;)V"))
    return;
  jstring jtitle = JniHelper::newStringUTF8(env, title);
  jstring jmsg = JniHelper::newStringUTF8(env, msg);
  // The dialog is skipped unless both strings could be made; the clean-up below runs either way.
  if (jtitle && jmsg) env->CallStaticVoidMethod(info.classID, info.methodID, jtitle, jmsg);
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (jtitle) env->DeleteLocalRef(jtitle);
  if (jmsg) env->DeleteLocalRef(jmsg);
  env->DeleteLocalRef(info.classID);
}

// Parallel arrays: index i describes one touch in all three, so they must have equal lengths. The
// director's touch handlers take them as separate pointers.
struct TouchArrays {
  std::vector<int> ids;
  std::vector<float> xs, ys;
};

// Surface pixels to design points.
void toDesign(TouchArrays& t) {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  // Before nativeInit has made a view there is no scale to apply, and the values stay in surface
  // pixels.
  if (!view) return;
  for (std::size_t i = 0; i < t.ids.size(); ++i) {
    const engine::Vec2 p = view->frameToDesign(engine::Vec2(t.xs[i], t.ys[i]));
    t.xs[i] = p.x;
    t.ys[i] = p.y;
  }
}

TouchArrays one(jint id, jfloat x, jfloat y) {
  TouchArrays t{{static_cast<int>(id)}, {x}, {y}};
  toDesign(t);
  return t;
}

// Gives nullopt for a null array or unequal lengths, and the callers then drop the whole event.
// Arrays of length 0 are valid and give an empty set.
std::optional<TouchArrays> many(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
  if (!ids || !xs || !ys) return std::nullopt;
  const jsize n = env->GetArrayLength(ids);
  // Checked before copying: asking a shorter array for n elements would raise a Java exception.
  if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
    engine::logLine("touches ignored: arrays of different lengths");
    return std::nullopt;
  }
  TouchArrays t;
  t.ids.resize(static_cast<std::size_t>(n));
  t.xs.resize(static_cast<std::size_t>(n));
  t.ys.resize(static_cast<std::size_t>(n));
  // The ids go through a jint buffer and are copied one by one, so the code does not rely on jint
  // and int being the same type.
  std::vector<jint> raw(static_cast<std::size_t>(n));
  if (n > 0) {
    env->GetIntArrayRegion(ids, 0, n, raw.data());
    env->GetFloatArrayRegion(xs, 0, n, t.xs.data());
    env->GetFloatArrayRegion(ys, 0, n, t.ys.data());
  }
  for (jsize i = 0; i < n; ++i) t.ids[static_cast<std::size_t>(i)] = raw[static_cast<std::size_t>(i)];
  toDesign(t);
  return t;
}

// A copy of the director's state that other threads can read without touching the director. It is
// refreshed after start-up and after each frame, so it can lag behind a scene change within the
// frame.
std::atomic<bool> g_sceneRunning{false};

}  // namespace

bool jni_host::sceneRunning() { return g_sceneRunning.load(); }

// Belongs on the game thread, because it reads the director's running scene directly.
void jni_host::noteGameThreadState() {
  g_sceneRunning.store(engine::Director::getInstance()->getRunningScene() != nullptr);
}

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  // Stored at load time, so that code without a JNIEnv argument, such as languageFromJava, can get
  // one through JniHelper.
  JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeSetPaths(JNIEnv* env, jclass, jstring assets,
                                                                              jstring writable) {
  // The paths are only remembered here. The first nativeInit applies them, so this call must come
  // before it; a later one changes nothing in the running game.
  g_assetDir = JniHelper::toUTF8(env, assets);
  g_writableDir = JniHelper::toUTF8(env, writable);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeInit(JNIEnv*, jclass, jint w, jint h) {
  engine::Director* director = engine::Director::getInstance();
  // An existing view tells a rebuilt GL context from the first start, so the app is created and
  // run just once.
  if (!director->getOpenGLView()) {
    // Paths, language provider and message box handler are all in place before the app runs,
    // because its start-up may already need files, settings or the language.
    applyPaths();
    engine::setDeviceLanguageProvider(languageFromJava);
    engine::setMessageBoxHandler(showMessageBoxInJava);
    engine::GLView* view = engine::GLView::create("brindlewerks");
    view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    director->setOpenGLView(view);
    g_app = new AppDelegate();
    g_app->run();
    // Noted now rather than after the first frame, so a scene started by run() is visible to other
    // threads at once.
    jni_host::noteGameThreadState();
    return;
  }
  // The GL context was rebuilt: restore GL state only; the running scene simply continues.
  engine::glstate::invalidateStateCache();
  // GL programs and buffers are lost with their context, so they are built again, after the state
  // cache that described the old context is discarded.
  engine::glstate::reloadDefaultShaders();
  engine::glstate::reinitPrimitives();
  // Sent after the rebuild, so listeners that draw or make GL objects find the shaders and
  // primitives ready.
  engine::NotificationCenter::getInstance().postNotification("event_come_to_foreground", nullptr);
  director->setGLDefaultValues();
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeRender(JNIEnv*, jclass) {
  engine::Director* director = engine::Director::getInstance();
  // The step is the nominal interval, not measured time: at 1/60 s, a frame that took 50 ms still
  // advances the game by 1/60 s. A slow device slows the game down instead of making it jump.
  const double dt = director->getAnimationInterval();
  director->mainLoop(static_cast<float>(dt));
  jni_host::noteGameThreadState();
  // Without a device player the simulated one keeps the sounds' clock with the game's.
  if (auto* simulated = dynamic_cast<engine::SimulatedAudioEngine*>(&engine::AudioEngine::getInstance()))
    if (director->isAnimating()) simulated->advance(dt);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x,
                                                                                  jfloat y) {
  // The local arrays end with this call, so the director has to take what it needs from them
  // before it returns.
  const TouchArrays t = one(id, x, y);
  engine::Director::getInstance()->handleTouchesBegin(1, t.ids.data(), t.xs.data(), t.ys.data());
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                                jfloat y) {
  const TouchArrays t = one(id, x, y);
  engine::Director::getInstance()->handleTouchesEnd(1, t.ids.data(), t.xs.data(), t.ys.data());
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                                 jfloatArray xs, jfloatArray ys) {
  // The count comes from the converted arrays, whose lengths many() has already matched.
  if (auto t = many(env, ids, xs, ys))
    engine::Director::getInstance()->handleTouchesMove(static_cast<int>(t->ids.size()), t->ids.data(),
                                                       t->xs.data(), t->ys.data());
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesCancel(JNIEnv* env, jclass,
                                                                                   jintArray ids, jfloatArray xs,
                                                                                   jfloatArray ys) {
  if (auto t = many(env, ids, xs, ys))
    engine::Director::getInstance()->handleTouchesCancel(static_cast<int>(t->ids.size()), t->ids.data(),
                                                         t->xs.data(), t->ys.data());
}

JNIEXPORT jboolean JNICALL Java_com_quorvel_engine_EngineRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
  // JNI_FALSE tells the Java caller that the key was not taken here; only the back key is.
  if (keyCode != kAndroidKeyBack) return JNI_FALSE;
  engine::Director::getInstance()->handleBackKey();
  return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeOnPause(JNIEnv*, jclass) {
  // g_app is null until nativeInit has run, so an earlier pause or resume does nothing.
  if (g_app) g_app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeOnResume(JNIEnv*, jclass) {
  if (g_app) g_app->applicationWillEnterForeground();
}

}  // extern "C"
