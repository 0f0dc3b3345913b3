// The start of an RFB session: version, authentication and initialisation, always by the rules of
// version 3.3.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vnc/client_messages.h"
#include "vnc/server_stream.h"

namespace zerb::rfb {

// Sends all the bytes, or returns false.
using Sender = std::function<bool(ByteSpan)>;

// What the server says of its desktop.
struct ServerInit {
  DesktopSize desktop;
  // As the server spelt it, cut to 254 bytes.
  std::string name;
};

// Runs the start up to and including the request for the first picture. On failure it returns
// nothing and leaves the server's reason, if it gave one, in the error log.
std::optional<ServerInit> vnc_client_start(ServerStream& in, const Sender& send,
                                           std::string_view password);

}  // namespace zerb::rfb
