// The VNC client: one RFB 3.3 session at a time, on the session's protocol thread.
//
// It signs in with `g_vncPassword`, draws through the drawing bridge, sends what is pushed into
// `bufferedInputs` and leaves its errors in the error log. Scan codes are read as those of a US
// keyboard, so characters must be mapped through the US layout. Characters go with the Shift and
// AltGr of `localKeyTable()`, where there is one.
#pragma once

#include <string>

namespace zerb {

// Runs a whole session with `target`, "host" or "host:port", and returns when it has ended. The
// result is -1, or 0 when the session could not even be prepared.
int vnc(const std::string& target);

// Ends the running session at once, whatever it is waiting for; does nothing when none runs. Any
// thread may call it. Set `gKilledConnectionFlag` first, which also stops a session that is only
// about to start.
void vnc_disconnect();

}  // namespace zerb
