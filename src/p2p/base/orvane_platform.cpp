#include "p2p/base/orvane_platform.h"

#include "base/log.h"
#include "base/text.h"

namespace zerb::p2p {
namespace {

constexpr Duration kProbeLimit = 3s;
constexpr uint16_t kWebPort = 80;

}  // namespace

bool ConnectToHost(const SocketAddress& address) {
  return static_cast<bool>(tcpConnect(address.host, address.port, kProbeLimit));
}

bool IsInternetAvailable(const std::string& webProbeHost) {
  return webProbeHost.empty() || ConnectToHost({webProbeHost, kWebPort});
}

std::string DeviceIdentity::clientInformation() const {
  return uniqueId + "," + systemName + "," + rdpPort + "," + vncPort + moreFields;
}

void LOG_ORVANE(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = stringVPrintf(format, arguments);
  va_end(arguments);
  logDebug("Tessaravund: %s", message.c_str());
}

std::optional<int> leadingNumber(std::string_view text) {
  text = trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  return parseNumber<int>(text.substr(0, text.find_first_not_of("0123456789", 1)));
}

}  // namespace zerb::p2p
