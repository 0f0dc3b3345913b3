// What a broker's replies mean. Each function takes the reply's `broker` element.
#pragma once

#include <cstdint>

#include "broker/view_xml.h"

namespace zerb::broker {

// What the broker wants next while the user signs in.
struct AuthenticationReply {
  enum class Screen {
    Failed,
    Refused,  // the broker turned down what was submitted
    SignedIn,
    Disclaimer,
    Passcode,
    NextToken,
    Password,
  };

  Screen screen = Screen::Failed;
  std::vector<std::string> domains = {};  // with Password
  std::string message = {};               // for the user, should the sign-in end here
};

// The number before the dot of the protocol version; 0 when there is none.
unsigned brokerMajorVersion(const XmlElement& broker);

AuthenticationReply readConfiguration(const XmlElement& broker);
AuthenticationReply readDisclaimerReply(const XmlElement& broker);
// The reply to a passcode or a next token code.
AuthenticationReply readSecurIdReply(const XmlElement& broker);
AuthenticationReply readPasswordReply(const XmlElement& broker);

// A value, or else the broker's message for the user, which may be empty.
template <typename Value>
struct BrokerAnswer {
  std::optional<Value> value;
  std::string message = {};
};

struct ViewTunnelInfo {
  bool bypass = false;
  std::string connectionId;
  std::string server;
};

struct ViewDesktopRecord {
  std::string id;
  std::string name;
  bool shown = true;  // false when it cannot be reached by RDP
};

struct ViewDesktopConnection {
  std::string address;
  uint16_t port = 0;
  std::string user;
  std::string password;
  std::string domain;
};

BrokerAnswer<ViewTunnelInfo> readTunnelInfo(const XmlElement& broker);
BrokerAnswer<std::vector<ViewDesktopRecord>> readDesktops(const XmlElement& broker);
BrokerAnswer<ViewDesktopConnection> readDesktopConnection(const XmlElement& broker);

}  // namespace zerb::broker
