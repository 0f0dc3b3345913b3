// The session thread's main loop: from licensing to the end of the connection.
#pragma once

#include "rdp/session.h"

namespace zerb {

// Runs a session that rdp_connect has set up. True when the user or the server ended it in order;
// otherwise the error log says what happened.
bool runSessionLoop(rdp_session& session);

}  // namespace zerb
