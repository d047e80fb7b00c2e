/*
 * Keeps the host's language provider and message box handler behind one mutex and calls them for
 * the engine. Each call copies the callback under the lock and runs the copy after the lock is
 * released, so a callback may itself install another one without deadlock.
 */
#include "engine/platform/Platform.h"

#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::function<std::string()> g_languageProvider;
MessageBoxHandler g_messageBox;
}  // namespace

TargetPlatform getTargetPlatform() {
#ifdef __ANDROID__
  return TargetPlatform::Android;
#else
  return TargetPlatform::Linux;
#endif
}

void setDeviceLanguageProvider(std::function<std::string()> provider) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_languageProvider = std::move(provider);
}

std::string getDeviceLanguageCode() {
  std::function<std::string()> provider;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    provider = g_languageProvider;
  }
  // An absent provider and an empty answer both end as an empty string.
  if (!provider) return "";
  std::string code = provider();
  // Cuts at the first separator found: "pt-BR" gives "pt", and a code without one is returned
  // whole.
  const auto cut = code.find_first_of("_-.@");
  if (cut != std::string::npos) code.resize(cut);
  return code;
}

void setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_messageBox = std::move(handler);
}

void messageBox(const std::string& msg, const std::string& title) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_messageBox;
  }
  if (handler) {
    handler(msg, title);
  } else {
    log("message box: %s: %s", title.c_str(), msg.c_str());
  }
}

namespace glstate {
void invalidateStateCache() {}
void reloadDefaultShaders() {}
void reinitPrimitives() {}
}  // namespace glstate

}  // namespace engine
