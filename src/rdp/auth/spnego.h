// Chooses the mechanism of a network level authentication. It adds no encoding of its own: NTLM's
// messages travel bare, and Kerberos wraps its own in negotiation tokens.
#pragma once

#include <memory>

#include "rdp/auth/mechanism.h"

namespace zerb::nla {

// The first mechanism that can start: Kerberos when a key distribution centre answers, else NTLM.
// Never null.
std::unique_ptr<Mechanism> spnego_init(const Logon& logon);

}  // namespace zerb::nla
