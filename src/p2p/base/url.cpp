#include "p2p/base/url.h"

#include <algorithm>

#include "base/text.h"

namespace zerb::p2p {
namespace {

uint16_t defaultPort(bool secure) {
  return secure ? HTTP_SECURE_PORT : HTTP_DEFAULT_PORT;
}

bool isHostCharacter(char c) {
  return c > ' ' && c < 0x7F && c != '/' && c != '@';
}

}  // namespace

std::string HttpAddress(const SocketAddress& address, bool secure) {
  return address.port == defaultPort(secure) ? address.host : address.ToString();
}

Url Url::parse(std::string_view text) {
  Url url;
  url.secure = startsWithIgnoreCase(text, "https://");
  if (!url.secure && !startsWithIgnoreCase(text, "http://")) return url;
  text.remove_prefix(text.find("//") + 2);
  const size_t addressEnd = std::min(text.find_first_of("/?"), text.size());
  url.set_address(text.substr(0, addressEnd));
  url.set_full_path(text.substr(addressEnd));
  return url;
}

void Url::set_address(std::string_view address) {
  host.clear();
  port = defaultPort(secure);
  const size_t colon = address.rfind(':');
  if (colon != std::string_view::npos && !address.ends_with(']')) {
    const auto number = parseNumber<uint16_t>(address.substr(colon + 1));
    if (!number) return;
    port = *number;
    address = address.substr(0, colon);
  }
  if (std::all_of(address.begin(), address.end(), isHostCharacter)) host = address;
}

void Url::set_full_path(std::string_view fullPath) {
  const size_t mark = std::min(fullPath.find('?'), fullPath.size());
  path = mark == 0 ? "/" : fullPath.substr(0, mark);
  query = fullPath.substr(mark);
}

}  // namespace zerb::p2p
