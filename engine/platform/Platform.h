#pragma once
// Services the host fills in: the device language, the message box, and the GL-state operations the
// renderer start-up path calls after a context rebuild (nothing to rebuild for the software renderer).
#include <functional>
#include <string>

namespace engine {

enum class TargetPlatform { Linux, Android };
TargetPlatform getTargetPlatform();

// The host's two-letter language code; empty when the host cannot tell.
void setDeviceLanguageProvider(std::function<std::string()> provider);
// The code from the provider, cut at a region or encoding suffix ("en_US.UTF-8" gives "en").
std::string getDeviceLanguageCode();

// The host shows a message box; without a handler it is one log line "message box: <title>: <msg>".
using MessageBoxHandler = std::function<void(const std::string& msg, const std::string& title)>;
void setMessageBoxHandler(MessageBoxHandler handler);
void messageBox(const std::string& msg, const std::string& title);

namespace glstate {
void invalidateStateCache();
void reloadDefaultShaders();
void reinitPrimitives();
}  // namespace glstate

}  // namespace engine
