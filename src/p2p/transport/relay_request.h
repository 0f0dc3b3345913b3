// Trades the chat server's relay token for TURN credentials, over HTTPS.
#pragma once

#include <optional>
#include <string>

#include "base/fd.h"
#include "p2p/base/socket_address.h"

namespace zerb::p2p {

struct RelayCredentials {
  SocketAddress server;
  std::string username;
  std::string password;
};

struct RelayRequest {
  std::string relayHost;  // "host" or "host:port"
  std::string token;
  std::string userAgent;
};

// Blocks for some seconds at most, not counting a question about the host's certificate. Nothing
// on any failure; the token goes to no host that is not trusted.
std::optional<RelayCredentials> requestRelayCredentials(const RelayRequest& request,
                                                        const StopSignal& stop);

}  // namespace zerb::p2p
