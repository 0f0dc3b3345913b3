// What the library asks of the device: reachability, identity and a place for its log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "p2p/base/socket_address.h"

namespace zerb::p2p {

// Whether a TCP connection to the host can be made within 3 s. It is closed again at once.
bool ConnectToHost(const SocketAddress& address);
// Asks `webProbeHost` on port 80. With no host to ask, the internet counts as present.
bool IsInternetAvailable(const std::string& webProbeHost);

// What a device says of itself in its presence. This one serves no desktop and leaves all empty.
struct DeviceIdentity {
  std::string uniqueId;
  std::string systemName;
  std::string rdpPort;
  std::string vncPort;
  // A companion's further fields, each after a comma.
  std::string moreFields;

  std::string clientInformation() const;
};

// A diagnostic line, at debug level. Never pass it a stanza: they hold passwords and keys.
[[gnu::format(printf, 1, 2)]] void LOG_ORVANE(const char* format, ...);

// The number at the start of a peer's text, after any white space and sign; whatever follows it is
// ignored. Nothing when there is none or it does not fit.
std::optional<int> leadingNumber(std::string_view text);

}  // namespace zerb::p2p
