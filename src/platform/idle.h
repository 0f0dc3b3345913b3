// Keeps the screen from blanking and locking while a session is up. Main thread only.
#pragma once

namespace zerb::platform {

// Asks the desktop's screen saver, without waiting; with no session bus it has no effect.
void setIdleTimerDisabled(bool disabled);
bool isIdleTimerDisabled();

}  // namespace zerb::platform
