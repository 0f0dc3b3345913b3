#include "p2p/xmpp/presence_tasks.h"

#include <ctime>

#include "base/clock.h"
#include "base/text.h"
#include "p2p/base/orvane_platform.h"

namespace zerb::p2p {
namespace {

constexpr QName QN_SHOW{NS_CLIENT, "show"};
constexpr QName QN_STATUS{NS_CLIENT, "status"};
constexpr QName QN_PRIORITY{NS_CLIENT, "priority"};
constexpr QName QN_CLIENTINFO{NS_CLIENT, "clientinfo"};
constexpr QName QN_CAPS{"http://jabber.org/protocol/caps", "c"};
constexpr QName QN_DELAY{"jabber:x:delay", "x"};
constexpr size_t kMaxStatusBytes = 300;

constexpr std::pair<Status::Show, std::string_view> kShowTexts[] = {{Status::Show::Away, "away"},
                                                                    {Status::Show::Xa, "xa"},
                                                                    {Status::Show::Dnd, "dnd"},
                                                                    {Status::Show::Chat, "chat"}};

std::string_view textOfShow(Status::Show show) {
  for (const auto& [value, text] : kShowTexts)
    if (value == show) return text;
  return "away";
}

Status::Show showOfText(std::string_view shown) {
  for (const auto& [value, text] : kShowTexts)
    if (text == shown) return value;
  return Status::Show::Online;
}

std::string currentStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::wallNow());
  std::tm utc{};
  char stamp[32] = "";
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H:%M:%S", gmtime_r(&now, &utc));
  return stamp;
}

// Only the first occurrence of the token's text is examined.
bool ListContainsToken(std::string_view list, std::string_view token) {
  const size_t start = list.find(token);
  if (start == std::string_view::npos) return false;
  const size_t end = start + token.size();
  return (start == 0 || isAsciiSpace(list[start - 1])) &&
         (end == list.size() || isAsciiSpace(list[end]));
}

}  // namespace

XmlElement PresenceOutTask::TranslateStatus(const Status& status) {
  XmlElement presence(QN_PRESENCE);
  if (!status.available) return presence.SetAttr("type", "unavailable");

  if (status.show != Status::Show::Online && status.show != Status::Show::Offline)
    presence.AddElement(QN_SHOW).AddText(textOfShow(status.show));
  presence.AddElement(QN_STATUS).AddText(status.status);
  presence.AddElement(QN_PRIORITY).AddText(std::to_string(status.priority));
  presence.AddElement(QN_CLIENTINFO).AddText(status.clientinfo);
  if (status.know_capabilities && status.is_google_client) {
    std::string extensions = status.fileshare_capability ? "share-v1" : "";
    if (status.phone_capability) extensions += " voice-v1";
    presence.AddElement(QN_CAPS)
        .SetAttr("node", kClientCapabilitiesNode)
        .SetAttr("ver", status.version)
        .SetAttr("ext", extensions);
  }
  presence.AddElement(QN_DELAY).SetAttr("stamp", currentStamp());
  return presence;
}

void PresenceOutTask::SendProbe(const Jid& address) {
  QueueStanza(XmlElement(QN_PRESENCE).SetAttr("to", address.Str()).SetAttr("type", "probe"));
}

XmppTask::Step PresenceOutTask::ProcessStart() {
  // It outlives a refusal, since its owner goes on using it while the stream closes.
  while (const std::optional<XmlElement> stanza = NextStanza()) runner().SendStanza(*stanza);
  return Step::Blocked;
}

bool PresencePushTask::HandleStanza(const XmlElement& stanza) {
  if (stanza.Name() != QN_PRESENCE) return false;
  QueueStanza(stanza);
  return true;
}

XmppTask::Step PresencePushTask::ProcessStart() {
  const std::optional<XmlElement> stanza = NextStanza();
  if (!stanza) return Step::Blocked;
  if (stanza->Attr("type") != "error") SignalPresenceStatus(FillStatus(*stanza));
  return Step::Continue;
}

Status PresencePushTask::FillStatus(const XmlElement& stanza) {
  Status status;
  status.jid = Jid(stanza.Attr("from"));
  status.available = stanza.Attr("type") != "unavailable";
  if (!status.available) return status;

  status.status = utf8Prefix(stanza.TextNamed(QN_STATUS), kMaxStatusBytes);
  status.priority = leadingNumber(stanza.TextNamed(QN_PRIORITY)).value_or(0);
  status.clientinfo = stanza.TextNamed(QN_CLIENTINFO);
  status.show = showOfText(stanza.TextNamed(QN_SHOW));
  if (const XmlElement* capabilities = stanza.FirstNamed(QN_CAPS)) {
    status.know_capabilities = true;
    status.is_google_client = capabilities->Attr("node") == kClientCapabilitiesNode;
    if (status.is_google_client) status.version = capabilities->Attr("ver");
    status.phone_capability = ListContainsToken(capabilities->Attr("ext"), "voice-v1");
    status.video_capability = ListContainsToken(capabilities->Attr("ext"), "video-v1");
  }
  if (const XmlElement* delay = stanza.FirstNamed(QN_DELAY))
    status.sent_time = delay->Attr("stamp");
  return status;
}

}  // namespace zerb::p2p
