#include "p2p/xmpp/stanzas.h"

namespace zerb::p2p {

XmlElement MakeIq(std::string_view type, const Jid& to, std::string_view id) {
  XmlElement iq(QN_IQ);
  iq.SetAttr("type", type);
  if (to.IsValid()) iq.SetAttr("to", to.Str());
  iq.SetAttr("id", id);
  return iq;
}

XmlElement MakeIqResult(const XmlElement& request) {
  return MakeIq("result", Jid(request.Attr("from")), request.Attr("id"));
}

XmlElement MakeIqError(const XmlElement& request, std::string_view condition) {
  XmlElement iq = MakeIq("error", Jid(request.Attr("from")), request.Attr("id"));
  XmlElement& error = iq.AddElement({NS_CLIENT, "error"}).SetAttr("type", "cancel");
  error.AddElement({"urn:ietf:params:xml:ns:xmpp-stanzas", condition});
  return iq;
}

bool isIq(const XmlElement& stanza, std::string_view type) {
  return stanza.Name() == QN_IQ && stanza.Attr("type") == type;
}

bool isIqResponse(const XmlElement& stanza) {
  return isIq(stanza, "result") || isIq(stanza, "error");
}

bool isFromOwnServer(const XmlElement& stanza, const Jid& own) {
  if (stanza.Attr("from").empty()) return true;
  const Jid from(stanza.Attr("from"));
  return from == Jid(own.domain()) || (from.BareEquals(own) && from.resource().empty());
}

}  // namespace zerb::p2p
