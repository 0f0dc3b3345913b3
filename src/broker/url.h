// The addresses of brokers and tunnel servers, and connecting to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "crypto/ssl_socket.h"

namespace zerb::broker {

struct Url {
  bool tls = false;
  std::string host;
  uint16_t port = 0;
  std::string path;

  bool operator==(const Url&) const = default;
};

// Whether `text` can go into a request line or a header as it is: no blank, no control character.
bool isSafeInHead(std::string_view text);

// Reads "[scheme://]host[:port][/path]". TLS is on for "https://" and with `forceTls`. Nothing when
// the host is missing, the port is out of range or the text is not safe in a head.
std::optional<Url> url_parse(std::string_view text, bool forceTls = false);

struct ConnectOptions {
  // Ends every wait when requested. Optional; it must outlive the connection.
  const StopSignal* stop = nullptr;
  bool acceptAnyCertificate = false;
};

// A plain or a verified TLS connection, as the URL says. It may wait for the user's decision about
// a certificate.
SslConnection connectTo(const Url& url, const ConnectOptions& options);

}  // namespace zerb::broker
