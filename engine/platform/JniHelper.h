#pragma once
// JNI support: the process's Java VM, static method lookup by class path, name and signature, and the
// few call shapes the game needs (static void / object-returning, with no argument or one string).
//
// Every attempted call is first reported to the call recorder (a seam for tests). When there is no
// VM, or the class or method cannot be found, the call is skipped and one line is logged naming the
// method and its argument: `java call skipped: sendScreen("brindlewerks_HelloWorld")`. A caller that
// passes a secret marks the argument hidden: the skip line then shows `(<hidden>)` instead.
// Calls run on the calling thread, which is attached to the VM if it is not yet.
#include <jni.h>

#include <functional>
#include <optional>
#include <string>

namespace engine {

class JniHelper {
 public:
  struct MethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference; the caller deletes it
    jmethodID methodID = nullptr;
  };

  using CallRecorder =
      std::function<void(const std::string& classPath, const std::string& method, const std::string& arg)>;

  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  // The current thread's environment (attached on first use), or null without a VM.
  static JNIEnv* getEnv();

  // Finds a static method; on failure clears the pending Java exception and returns false.
  static bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* methodName,
                                  const char* signature);

  // Each returns true when the Java method was called. `arg` absent means a method without
  // arguments; present, it is passed as a java.lang.String.
  static bool callStaticVoidMethod(const char* classPath, const char* methodName, const char* signature,
                                   const std::optional<std::string>& arg = std::nullopt,
                                   bool hideArg = false);
  // The returned object is discarded (the game never uses it).
  static bool callStaticObjectMethod(const char* classPath, const char* methodName, const char* signature,
                                     const std::optional<std::string>& arg = std::nullopt,
                                     bool hideArg = false);

  // A java.lang.String from UTF-8 text (invalid sequences become U+FFFD); null on failure.
  static jstring newStringUTF8(JNIEnv* env, const std::string& utf8);
  // UTF-8 text of a java.lang.String; nullopt for a null reference.
  static std::optional<std::string> toUTF8(JNIEnv* env, jstring s);

  // Pure conversions, shared by the two above.
  static std::u16string utf8ToUtf16(const std::string& utf8);
  static std::string utf16ToUtf8(const std::u16string& utf16);

  static void setCallRecorder(CallRecorder recorder);

 private:
  enum class Returns { Void, Object };
  static bool call(Returns kind, const char* classPath, const char* methodName, const char* signature,
                   const std::optional<std::string>& arg, bool hideArg);
};

}  // namespace engine
