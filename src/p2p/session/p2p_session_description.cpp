#include "p2p/session/p2p_session_description.h"

#include <algorithm>

#include "base/base64.h"
#include "p2p/base/orvane_platform.h"

namespace zerb::p2p {
namespace {

constexpr QName QN_SHARE_DESCRIPTION{NS_ORVANE_P2P, "description"};
constexpr QName QN_SHARE_MANIFEST{NS_ORVANE_P2P, "manifest"};
constexpr QName QN_SHARE_FILE{NS_ORVANE_P2P, "file"};
constexpr QName QN_SHARE_NAME{NS_ORVANE_P2P, "name"};
constexpr QName QN_SHARE_CONNECTION_TYPE{NS_ORVANE_P2P, "connectiontype"};
constexpr QName QN_SHARE_DEST_PORT{NS_ORVANE_P2P, "destport"};
constexpr QName QN_SHARE_CLIENT_NAME{NS_ORVANE_P2P, "clientname"};
constexpr QName QN_SHARE_USERNAME{NS_ORVANE_P2P, "username"};
constexpr QName QN_SHARE_PASSWORD{NS_ORVANE_P2P, "password"};
constexpr QName QN_SHARE_SECURECHANNEL{NS_ORVANE_P2P, "secure-channel"};
constexpr QName QN_SHARE_COMPRESSIONENABLED{NS_ORVANE_P2P, "compression-enabled"};
constexpr QName QN_SHARE_SESSIONPROTOCOL{NS_ORVANE_P2P, "session-protocol"};
constexpr QName QN_SHARE_CHANNEL_PRIVATEKEY{NS_ORVANE_P2P, "privatekey"};
constexpr QName QN_SHARE_PROTOCOL{NS_ORVANE_P2P, "protocol"};
constexpr QName QN_SHARE_HTTP{NS_ORVANE_P2P, "http"};

constexpr std::string_view kEncrypt = "encrypt";
constexpr std::string_view kCompress = "compress";

bool is_base64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

}  // namespace

Bytes P2PSessionDescription::decodedKey() const {
  const auto end = std::find_if_not(privateKey.begin(), privateKey.end(), is_base64);
  return base64DecodeLenient(std::string_view(privateKey.begin(), end));
}

XmlElement WriteContent(const P2PSessionDescription& description) {
  XmlElement root(QN_SHARE_DESCRIPTION);
  // The manifest and the protocol block mean nothing, but peers may expect them.
  XmlElement& file = root.AddElement(QN_SHARE_MANIFEST).AddElement(QN_SHARE_FILE);
  file.SetAttr("size", "8976").AddElement(QN_SHARE_NAME).AddText("orvane_client");
  root.AddElement(QN_SHARE_CONNECTION_TYPE).AddText(description.connectionType);
  root.AddElement(QN_SHARE_DEST_PORT).AddText(description.destinationPort);
  root.AddElement(QN_SHARE_CLIENT_NAME).AddText(description.clientName);
  root.AddElement(QN_SHARE_USERNAME).AddText(description.userName);
  root.AddElement(QN_SHARE_PASSWORD).AddText(description.password);
  root.AddElement(QN_SHARE_SECURECHANNEL).AddText(description.secure ? kEncrypt : "raw");
  root.AddElement(QN_SHARE_COMPRESSIONENABLED)
      .AddText(description.compression ? kCompress : "no-compress");
  root.AddElement(QN_SHARE_SESSIONPROTOCOL).AddText(std::to_string(description.sessionProtocol));
  root.AddElement(QN_SHARE_CHANNEL_PRIVATEKEY).AddText(description.privateKey);
  root.AddElement(QN_SHARE_PROTOCOL).AddElement(QN_SHARE_HTTP);
  return root;
}

std::optional<P2PSessionDescription> ParseContent(const XmlElement& element) {
  if (element.Name() != QN_SHARE_DESCRIPTION) return std::nullopt;
  return P2PSessionDescription{
      .connectionType = element.TextNamed(QN_SHARE_CONNECTION_TYPE),
      .destinationPort = element.TextNamed(QN_SHARE_DEST_PORT),
      .clientName = element.TextNamed(QN_SHARE_CLIENT_NAME),
      .userName = element.TextNamed(QN_SHARE_USERNAME),
      .password = element.TextNamed(QN_SHARE_PASSWORD),
      .privateKey = element.TextNamed(QN_SHARE_CHANNEL_PRIVATEKEY),
      .secure = element.TextNamed(QN_SHARE_SECURECHANNEL) == kEncrypt,
      .sessionProtocol = leadingNumber(element.TextNamed(QN_SHARE_SESSIONPROTOCOL)).value_or(0),
      .compression = element.TextNamed(QN_SHARE_COMPRESSIONENABLED) == kCompress};
}

}  // namespace zerb::p2p
