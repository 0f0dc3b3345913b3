// What the two sides of an ICE connection (RFC 5245) tell each other.
#pragma once

#include <string>
#include <vector>

#include "p2p/base/socket_address.h"

namespace zerb::p2p {

// A UDP address at which a side may be reachable.
struct IceCandidate {
  enum class Type { Host, ServerReflexive, PeerReflexive, Relayed };

  Type type = Type::Host;
  SocketAddress address;
  SocketAddress related;  // what it was derived from; empty for a host candidate
  std::string foundation;
  uint32_t priority = 0;
};

// Some of a side's candidates, with the credentials that go with all of them.
struct IceOffer {
  std::string ufrag;
  std::string password;
  std::vector<IceCandidate> candidates;
};

}  // namespace zerb::p2p
