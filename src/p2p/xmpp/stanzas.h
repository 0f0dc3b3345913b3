// The names and shapes that all stanzas share (RFC 6120).
#pragma once

#include <string_view>

#include "p2p/xmpp/jid.h"
#include "p2p/xmpp/xml_element.h"

namespace zerb::p2p {

constexpr std::string_view NS_CLIENT = "jabber:client";
constexpr std::string_view NS_SASL = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr QName QN_IQ{NS_CLIENT, "iq"};
constexpr QName QN_MESSAGE{NS_CLIENT, "message"};
constexpr QName QN_PRESENCE{NS_CLIENT, "presence"};

// With an address that is not valid, it goes to the user's own server.
XmlElement MakeIq(std::string_view type, const Jid& to, std::string_view id);
XmlElement MakeIqResult(const XmlElement& request);
// `condition` is a stanza error of RFC 6120, such as "item-not-found".
XmlElement MakeIqError(const XmlElement& request, std::string_view condition);

bool isIq(const XmlElement& stanza, std::string_view type);
// Whether it is an IQ of type "result" or "error".
bool isIqResponse(const XmlElement& stanza);
// Whether it comes from the server of the account `own`, speaking for itself or for the account.
bool isFromOwnServer(const XmlElement& stanza, const Jid& own);

}  // namespace zerb::p2p
