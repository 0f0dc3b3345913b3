// The connection sequence, from the socket to the client information (MS-RDPBCGR 1.3.1.1).
// Licensing and activation follow in the session loop.
#pragma once

#include "rdp/session.h"

namespace zerb {

// Opens the session's socket and runs the sequence. With Retry, the session's nla_flags say what
// the next attempt is to do differently.
ConnectOutcome rdp_connect(rdp_session& session);

// The sequence alone, on a socket that the session already has.
ConnectOutcome runConnectionSequence(rdp_session& session);

}  // namespace zerb
