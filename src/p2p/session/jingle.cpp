#include "p2p/session/jingle.h"

#include <algorithm>

#include "base/text.h"
#include "crypto/primitives.h"

namespace zerb::p2p {
namespace {

constexpr QName QN_CANDIDATE{NS_JINGLE_ICE, "candidate"};
constexpr std::string_view kComponent = "1";
// In the order of IceCandidate::Type.
constexpr std::string_view kCandidateTypes[] = {"host", "srflx", "prflx", "relay"};

XmlElement writeCandidate(const IceCandidate& candidate) {
  XmlElement element(QN_CANDIDATE);
  element.SetAttr("component", kComponent)
      .SetAttr("foundation", candidate.foundation)
      .SetAttr("generation", "0")
      .SetAttr("id", "c" + toHex(randomBytes(5)))
      .SetAttr("ip", candidate.address.host)
      .SetAttr("network", "0")
      .SetAttr("port", std::to_string(candidate.address.port))
      .SetAttr("priority", std::to_string(candidate.priority))
      .SetAttr("protocol", "udp")
      .SetAttr("type", kCandidateTypes[static_cast<size_t>(candidate.type)]);
  if (!candidate.related.host.empty())
    element.SetAttr("rel-addr", candidate.related.host)
        .SetAttr("rel-port", std::to_string(candidate.related.port));
  return element;
}

std::optional<IceCandidate> parseCandidate(const XmlElement& element) {
  const auto type =
      std::find(std::begin(kCandidateTypes), std::end(kCandidateTypes), element.Attr("type"));
  const IceCandidate candidate{
      .type = static_cast<IceCandidate::Type>(type - std::begin(kCandidateTypes)),
      .address = {element.Attr("ip"), parseNumber<uint16_t>(element.Attr("port")).value_or(0)},
      .foundation = element.Attr("foundation"),
      .priority = parseNumber<uint32_t>(element.Attr("priority")).value_or(0)};
  const bool usable =
      type != std::end(kCandidateTypes) && element.Attr("component") == kComponent &&
      equalsIgnoreCase(element.Attr("protocol"), "udp") && !candidate.address.IsUnresolved() &&
      candidate.address.port != 0 && !candidate.foundation.empty() && candidate.priority != 0;
  return usable ? std::optional(candidate) : std::nullopt;
}

}  // namespace

XmlElement makeJingle(std::string_view action, std::string_view sessionId) {
  return XmlElement(QN_JINGLE).SetAttr("action", action).SetAttr("sid", sessionId);
}

XmlElement makeTerminate(std::string_view sessionId, std::string_view condition,
                         std::string_view text) {
  XmlElement jingle = makeJingle(kActionTerminate, sessionId);
  XmlElement& reason = jingle.AddElement(QN_JINGLE_REASON);
  reason.AddElement({NS_JINGLE, condition});
  if (!text.empty()) reason.AddElement({NS_JINGLE, "text"}).AddText(text);
  return jingle;
}

XmlElement& addContent(XmlElement& jingle, std::string_view name) {
  return jingle.AddElement(QN_JINGLE_CONTENT).SetAttr("creator", "initiator").SetAttr("name", name);
}

std::optional<Content> findContent(const XmlElement& jingle, std::string_view type) {
  for (const XmlElement* content : jingle.allNamed(QN_JINGLE_CONTENT))
    for (const XmlElement& child : content->children())
      if (child.Name().ns == type) return Content{content->Attr("name"), child};
  return std::nullopt;
}

XmlElement writeTransport(const IceOffer& offer) {
  XmlElement transport(QN_JINGLE_TRANSPORT);
  transport.SetAttr("ufrag", offer.ufrag).SetAttr("pwd", offer.password);
  for (const IceCandidate& candidate : offer.candidates)
    transport.AddElement(writeCandidate(candidate));
  return transport;
}

std::optional<IceOffer> parseTransport(const XmlElement& transport) {
  IceOffer offer{transport.Attr("ufrag"), transport.Attr("pwd")};
  if (offer.ufrag.empty() || offer.password.empty()) return std::nullopt;
  for (const XmlElement* element : transport.allNamed(QN_CANDIDATE))
    if (const auto candidate = parseCandidate(*element)) offer.candidates.push_back(*candidate);
  return offer;
}

}  // namespace zerb::p2p
