// Network level authentication: CredSSP version 2 over an established TLS connection.
//
// The password is delegated only after the server has proved, by echoing its TLS public key under
// the session key, that it is the party which checked the logon.
#pragma once

#include <string>

#include "crypto/ssl_socket.h"
#include "rdp/auth/mechanism.h"

namespace zerb::nla {

struct CredsspResult {
  enum class Outcome {
    Authenticated,
    Refused,      // The server turned the logon down; other credentials may do.
    Unsupported,  // The server may take a connection that does not ask for CredSSP.
    Failed,
  };

  Outcome outcome = Outcome::Failed;
  std::string message = {};  // With Failed, the reason for the user; empty after a disconnect.
};

// Runs the whole exchange. Unless it succeeds, the TLS connection is closed.
CredsspResult credssp_authenticate(SslSocket& socket, const Logon& logon);

}  // namespace zerb::nla
