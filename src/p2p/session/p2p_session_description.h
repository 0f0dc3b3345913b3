// What the offer and the answer of a peer connection say, and their XML.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "p2p/xmpp/xml_element.h"

namespace zerb::p2p {

// The session type, and the namespace of its description and its info messages.
constexpr std::string_view NS_ORVANE_P2P = "urn:x-orvane:p2p:1";
constexpr std::string_view kConnectionTypeDesktop = "rdp/vnc";
constexpr std::string_view kConnectionTypeChannel = "virtualchannel";

// An answer leaves the first five texts empty.
struct P2PSessionDescription {
  std::string connectionType;
  std::string destinationPort;  // "-1" for a virtual channel
  std::string clientName;       // or the name of the virtual channel
  std::string userName;         // of the chat account, for virtual channels
  std::string password;
  std::string privateKey;  // this side's RC4 key in Base64; empty unless secure
  bool secure = false;
  int sessionProtocol = 0;
  bool compression = false;

  // Decodes up to the first character that is not of the Base64 alphabet.
  Bytes decodedKey() const;

  bool operator==(const P2PSessionDescription&) const = default;
};

XmlElement WriteContent(const P2PSessionDescription& description);
// Nothing unless the element is a description of this type. Missing children keep their defaults.
std::optional<P2PSessionDescription> ParseContent(const XmlElement& element);

}  // namespace zerb::p2p
