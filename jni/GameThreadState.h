#pragma once
// What a native call arriving on another thread may know of the game thread at that moment.
namespace jni_host {

// Whether a scene ran at the end of the game thread's last start-up call or frame. Thread-safe.
bool sceneRunning();
// Game thread only: records the director's state after a start-up call or a frame.
void noteGameThreadState();

}  // namespace jni_host
