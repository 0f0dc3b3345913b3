// The last step of every session start, whether from the list, a connection file or a broker.
#pragma once

#include "model/connection_login_info.h"

namespace zerb {

// Refuses, with an alert, what objectionToStart refuses, before anything is kept. Otherwise it ends
// a session to another computer, makes this one the current host and pushes the session screen,
// which connects.
void handleLoginOnMainThread(const ConnectionLoginInfo& info);

// Shows the session screen again if it asked for that when it left. True when it did.
bool returnToSessionIfWanted();

void stopSessionSpinner();

}  // namespace zerb
