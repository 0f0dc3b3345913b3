#include "p2p/xmpp/jingle_info_task.h"

#include "p2p/base/orvane_platform.h"

namespace zerb::p2p {
namespace {

constexpr std::string_view NS_JINGLE_INFO = "google:jingleinfo";
constexpr QName QN_QUERY{NS_JINGLE_INFO, "query"};
constexpr QName QN_SERVER{NS_JINGLE_INFO, "server"};

class JingleInfoGetTask : public IqTask {
 public:
  JingleInfoGetTask(TaskRunner& runner, JingleInfoTask& parent)
      : IqTask(runner, QN_QUERY, Jid()), parent_(parent) {}

 private:
  void ProcessResponse(const XmlElement& response) override {
    if (isIq(response, "result")) parent_.QueueStanza(response);
  }

  JingleInfoTask& parent_;
};

RelayInfo readRelayInfo(const XmlElement& query) {
  RelayInfo info;
  if (const XmlElement* stun = query.FirstNamed({NS_JINGLE_INFO, "stun"})) {
    for (const XmlElement* server : stun->allNamed(QN_SERVER)) {
      if (server->Attr("host").empty() || server->Attr("udp").empty()) continue;
      const int port = leadingNumber(server->Attr("udp")).value_or(0);
      info.stunHosts.push_back({server->Attr("host"), static_cast<uint16_t>(port)});
    }
  }
  if (const XmlElement* relay = query.FirstNamed({NS_JINGLE_INFO, "relay"})) {
    info.token = relay->TextNamed({NS_JINGLE_INFO, "token"});
    for (const XmlElement* server : relay->allNamed(QN_SERVER))
      if (!server->Attr("host").empty()) info.relayHosts.push_back(server->Attr("host"));
  }
  return info;
}

}  // namespace

void JingleInfoTask::RefreshJingleInfoNow() {
  runner().create<JingleInfoGetTask>(*this).Start();
}

bool JingleInfoTask::HandleStanza(const XmlElement& stanza) {
  if (!isIq(stanza, "set") || !stanza.FirstNamed(QN_QUERY)) return false;
  const Jid& own = runner().jid();
  if (!isFromOwnServer(stanza, own) && !Jid(stanza.Attr("from")).BareEquals(own)) return false;
  QueueStanza(stanza);
  return true;
}

XmppTask::Step JingleInfoTask::ProcessStart() {
  const std::optional<XmlElement> stanza = NextStanza();
  if (!stanza) return Step::Blocked;
  if (const XmlElement* query = stanza->FirstNamed(QN_QUERY))
    SignalRelayInfo(readRelayInfo(*query));
  return Step::Continue;
}

}  // namespace zerb::p2p
