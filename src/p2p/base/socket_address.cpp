#include "p2p/base/socket_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace zerb::p2p {
namespace {

constexpr Duration kLookupLimit = 20s;

}  // namespace

SocketAddress SocketAddress::FromSockAddr(const ResolvedAddress& address) {
  return {address.host(), address.port()};
}

bool SocketAddress::IsUnresolved() const {
  in6_addr parsed{};
  return ::inet_pton(AF_INET, host.c_str(), &parsed) != 1 &&
         ::inet_pton(AF_INET6, host.c_str(), &parsed) != 1;
}

std::vector<ResolvedAddress> SocketAddress::ResolveIP(const StopSignal* stop) const {
  std::vector<ResolvedAddress> addresses = resolveHost(host, port, kLookupLimit, stop);
  std::stable_partition(addresses.begin(), addresses.end(), [](const ResolvedAddress& address) {
    return address.storage.ss_family == AF_INET;
  });
  return addresses;
}

std::string SocketAddress::ToString() const {
  return host + ":" + std::to_string(port);
}

}  // namespace zerb::p2p
