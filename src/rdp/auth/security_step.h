// The security step, between the X.224 negotiation and the MCS connection.
#pragma once

#include "rdp/session.h"

namespace zerb {

// Starts what the server selected: nothing for standard security, TLS, or CredSSP over TLS.
ConnectOutcome extern_sec_connect(rdp_session& session);

}  // namespace zerb
