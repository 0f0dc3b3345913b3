#include "broker/url.h"

#include <algorithm>

#include "base/text.h"

namespace zerb::broker {
namespace {

constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;
constexpr Duration kConnectTimeout = 30s;

}  // namespace

bool isSafeInHead(std::string_view text) {
  return std::ranges::none_of(text, [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

std::optional<Url> url_parse(std::string_view text, bool forceTls) {
  text = trim(text);
  if (!isSafeInHead(text)) return std::nullopt;
  Url url{.tls = forceTls || startsWithIgnoreCase(text, "https://"), .path = "/"};
  url.port = url.tls ? kHttpsPort : kHttpPort;

  if (const size_t slashes = text.find("//"); slashes != text.npos) text.remove_prefix(slashes + 2);
  if (const size_t slash = text.find('/'); slash != text.npos) {
    url.path = text.substr(slash);
    text = text.substr(0, slash);
  }
  const size_t colon = text.find_last_not_of("0123456789");
  if (colon != text.npos && text[colon] == ':' && colon + 1 < text.size()) {
    url.port = parseNumber<uint16_t>(text.substr(colon + 1)).value_or(0);
    text = text.substr(0, colon);
  }
  url.host = text;
  if (url.host.empty() || url.port == 0) return std::nullopt;
  return url;
}

SslConnection connectTo(const Url& url, const ConnectOptions& options) {
  if (url.tls) {
    return MOCANA_SSL_CONNECTION(
        {.peer = {url.host, url.port}, .acceptAnyCertificate = options.acceptAnyCertificate},
        kConnectTimeout, options.stop);
  }
  ConnectResult tcp = tcpConnect(url.host, url.port, kConnectTimeout, options.stop);
  if (!tcp) return {nullptr, {SslError::Connect, tcp.message}};
  return {std::make_unique<SslSocket>(std::move(tcp.socket), options.stop), {}};
}

}  // namespace zerb::broker
