/*
 * Calls static Java methods from native threads and converts strings between UTF-8 and UTF-16. A
 * call reports to the recorder, gets the thread's environment (attaching the thread if needed),
 * looks up the class and method, builds the string argument, invokes the method, then clears any
 * exception and deletes its local references. setJavaVM must have stored a VM first; until then
 * calls are skipped with a log line. The VM pointer and the recorder are shared by all threads,
 * the first as an atomic, the second under a mutex.
 */
#include "engine/platform/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_recorderMutex;
JniHelper::CallRecorder g_recorder;

pthread_key_t g_detachKey;
pthread_once_t g_detachKeyOnce = PTHREAD_ONCE_INIT;

// Threads we attached are detached when they end, or the VM cannot shut down cleanly.
void detachAtThreadExit(void*) {
  // Runs on the ending thread itself, which is the one DetachCurrentThread acts on.
  if (JavaVM* vm = g_vm.load()) vm->DetachCurrentThread();
}
void makeDetachKey() { pthread_key_create(&g_detachKey, detachAtThreadExit); }

std::string describeCall(const char* methodName, const std::optional<std::string>& arg, bool hideArg) {
  std::string text = methodName;
  if (!arg) return text + "()";
  if (hideArg) return text + "(<hidden>)";
  return text + "(\"" + *arg + "\")";
}

void clearException(JNIEnv* env) {
  // Most JNI functions must not be called while an exception is pending, so failed lookups clear
  // it before going on.
  if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = g_vm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  // A thread that was already attached gets no detach hook here, so threads started by Java are
  // left to the VM.
  if (got == JNI_OK) return env;
  if (got != JNI_EDETACHED) {
    log("java: GetEnv failed (%d)", static_cast<int>(got));
    return nullptr;
  }
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    log("java: cannot attach the thread to the VM");
    return nullptr;
  }
  // The key is created once per process, but its value is set per thread.
  pthread_once(&g_detachKeyOnce, makeDetachKey);
  // The value must be non-null: pthread runs a key's destructor only for threads that hold a
  // non-null value.
  pthread_setspecific(g_detachKey, env);
  return env;
}

bool JniHelper::getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = env->FindClass(classPath);
  if (!cls) {
    clearException(env);
    return false;
  }
  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (!method) {
    clearException(env);
    env->DeleteLocalRef(cls);
    return false;
  }
  // info is filled only on success, and the class reference then belongs to the caller.
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

bool JniHelper::callStaticVoidMethod(const char* classPath, const char* methodName, const char* signature,
                                     const std::optional<std::string>& arg, bool hideArg) {
  return call(Returns::Void, classPath, methodName, signature, arg, hideArg);
}

bool JniHelper::callStaticObjectMethod(const char* classPath, const char* methodName, const char* signature,
                                       const std::optional<std::string>& arg, bool hideArg) {
  return call(Returns::Object, classPath, methodName, signature, arg, hideArg);
}

bool JniHelper::call(Returns kind, const char* classPath, const char* methodName, const char* signature,
                     const std::optional<std::string>& arg, bool hideArg) {
  {
    // The recorder is copied under the lock and run outside it, so it may itself call
    // setCallRecorder without deadlocking on the mutex.
    CallRecorder recorder;
    {
      std::lock_guard<std::mutex> lock(g_recorderMutex);
      recorder = g_recorder;
    }
    // An absent argument reaches the recorder as an empty string, the same as an empty one.
    if (recorder) recorder(classPath, methodName, arg.value_or(std::string()));
  }

  MethodInfo info;
  if (!getStaticMethodInfo(info, classPath, methodName, signature)) {
    logLine("java call skipped: " + describeCall(methodName, arg, hideArg));
    return false;
  }
  JNIEnv* env = info.env;
  jstring jarg = nullptr;
  if (arg) {
    jarg = newStringUTF8(env, *arg);
    if (!jarg) {
      clearException(env);
      // Each exit after a successful lookup must delete the class reference: on a natively
      // attached thread, local references otherwise last until it detaches.
      env->DeleteLocalRef(info.classID);
      logLine("java call skipped: " + describeCall(methodName, arg, hideArg));
      return false;
    }
  }
  if (kind == Returns::Void) {
    // The signature must fit the argument, since these variadic calls do not check it: one string
    // parameter when arg is present, none when absent.
    if (jarg) env->CallStaticVoidMethod(info.classID, info.methodID, jarg);
    else env->CallStaticVoidMethod(info.classID, info.methodID);
  } else {
    jobject result = jarg ? env->CallStaticObjectMethod(info.classID, info.methodID, jarg)
                          : env->CallStaticObjectMethod(info.classID, info.methodID);
    if (result) env->DeleteLocalRef(result);
  }
  // A Java exception must not stay pending across the next JNI call; the game goes on.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    // A method that threw still counts as called, so the result stays true.
    logLine("java call threw: " + describeCall(methodName, arg, hideArg));
  }
  if (jarg) env->DeleteLocalRef(jarg);
  env->DeleteLocalRef(info.classID);
  return true;
}

std::u16string JniHelper::utf8ToUtf16(const std::string& utf8) {
  std::u16string out;
  // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    char32_t cp = 0;
    std::size_t len = 0;
    // The lead byte gives the length and the top bits. C0, C1 and F5 to FF can never start valid
    // text and are replaced, as is a stray continuation byte.
    if (c < 0x80) { cp = c; len = 1; }
    else if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; len = 2; }
    else if (c >= 0xE0 && c <= 0xEF) { cp = c & 0x0F; len = 3; }
    else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; len = 4; }
    else { out.push_back(u'\uFFFD'); ++i; continue; }
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    bool ok = i + len <= n;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    // Only one byte is skipped, so valid text after a broken sequence survives: E2 82 41 gives two
    // U+FFFD and then "A".
    if (!ok) { out.push_back(u'\uFFFD'); ++i; continue; }
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string JniHelper::utf16ToUtf8(const std::u16string& utf16) {
  std::string out;
  out.reserve(utf16.size());
  const std::size_t n = utf16.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = utf16[i];
    // The bound on i + 1 makes a high surrogate at the very end count as lone.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra ++i
      // consumes the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9 becomes C3 A9: the top bits go in the lead byte, the low six in the continuation
      // byte.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& utf8) {
  if (!env) return nullptr;
  // NewStringUTF expects modified UTF-8, which differs for NUL and characters past U+FFFF.
  const std::u16string u16 = utf8ToUtf16(utf8);
  // The length is passed explicitly, so an embedded NUL does not end the string.
  return env->NewString(reinterpret_cast<const jchar*>(u16.data()), static_cast<jsize>(u16.size()));
}

std::optional<std::string> JniHelper::toUTF8(JNIEnv* env, jstring s) {
  if (!env || !s) return std::nullopt;
  const jsize len = env->GetStringLength(s);
  std::u16string u16(static_cast<std::size_t>(len), u'\0');
  if (len > 0) env->GetStringRegion(s, 0, len, reinterpret_cast<jchar*>(u16.data()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return std::nullopt;
  }
  return utf16ToUtf8(u16);
}

void JniHelper::setCallRecorder(CallRecorder recorder) {
  std::lock_guard<std::mutex> lock(g_recorderMutex);
  // An empty function turns recording off, because call tests the recorder before using it.
  g_recorder = std::move(recorder);
}

}  // namespace engine
