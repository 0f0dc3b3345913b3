// The XML of Jingle sessions (XEP-0166) and of their ICE transport (XEP-0176).
#pragma once

#include <optional>

#include "p2p/transport/ice_candidate.h"
#include "p2p/xmpp/xml_element.h"

namespace zerb::p2p {

constexpr std::string_view NS_JINGLE = "urn:xmpp:jingle:1";
constexpr std::string_view NS_JINGLE_ICE = "urn:xmpp:jingle:transports:ice-udp:1";
constexpr QName QN_JINGLE{NS_JINGLE, "jingle"};
constexpr QName QN_JINGLE_CONTENT{NS_JINGLE, "content"};
constexpr QName QN_JINGLE_REASON{NS_JINGLE, "reason"};
constexpr QName QN_JINGLE_DECLINE{NS_JINGLE, "decline"};
constexpr QName QN_JINGLE_TRANSPORT{NS_JINGLE_ICE, "transport"};

constexpr std::string_view kActionInitiate = "session-initiate";
constexpr std::string_view kActionAccept = "session-accept";
constexpr std::string_view kActionInfo = "session-info";
constexpr std::string_view kActionTerminate = "session-terminate";
constexpr std::string_view kActionTransportInfo = "transport-info";

// What a session is for. The namespace of the description is the session's type.
struct Content {
  std::string name;
  XmlElement description;
};

XmlElement makeJingle(std::string_view action, std::string_view sessionId);
// A session-terminate. `condition` is a reason of XEP-0166, and `text` may be empty.
XmlElement makeTerminate(std::string_view sessionId, std::string_view condition,
                         std::string_view text);
// Adds an empty content to a `jingle` element and returns it.
XmlElement& addContent(XmlElement& jingle, std::string_view name);
// The first content of this type.
std::optional<Content> findContent(const XmlElement& jingle, std::string_view type);

XmlElement writeTransport(const IceOffer& offer);
// Leaves out candidates that are malformed or not UDP. Nothing without credentials.
std::optional<IceOffer> parseTransport(const XmlElement& transport);

}  // namespace zerb::p2p
