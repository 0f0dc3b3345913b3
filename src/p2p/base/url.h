// An http or https URL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "p2p/base/socket_address.h"

namespace zerb::p2p {

constexpr uint16_t HTTP_DEFAULT_PORT = 80;
constexpr uint16_t HTTP_SECURE_PORT = 443;

// The form of an address for a Host header: without the port when it is the scheme's own.
std::string HttpAddress(const SocketAddress& address, bool secure);

struct Url {
  std::string host;
  uint16_t port = HTTP_DEFAULT_PORT;
  std::string path = "/";
  std::string query;  // with its '?'
  bool secure = false;

  // Any other text gives a URL that is not valid.
  static Url parse(std::string_view text);

  bool valid() const { return !host.empty(); }
  // Takes "host" or "host:port". Anything else leaves the URL without a host.
  void set_address(std::string_view address);
  void set_full_path(std::string_view fullPath);
  std::string address() const { return HttpAddress({host, port}, secure); }
  std::string full_path() const { return path + query; }
  std::string url() const { return (secure ? "https://" : "http://") + address() + full_path(); }
};

}  // namespace zerb::p2p
