// A host, by name or in numbers, with a port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/socket.h"

namespace zerb::p2p {

struct SocketAddress {
  std::string host;
  uint16_t port = 0;

  static SocketAddress FromSockAddr(const ResolvedAddress& address);

  // Whether the host is a name, which takes a lookup.
  bool IsUnresolved() const;
  // The host's addresses, IPv4 first. It blocks for a name; empty when there are none.
  std::vector<ResolvedAddress> ResolveIP(const StopSignal* stop = nullptr) const;
  // "host:port".
  std::string ToString() const;

  bool operator==(const SocketAddress&) const = default;
};

}  // namespace zerb::p2p
