#include "p2p/session/session_manager.h"

#include "crypto/primitives.h"

namespace zerb::p2p {

SessionManager::SessionManager(TaskRunner& xmpp, HttpPortAllocator& allocator)
    : xmpp_(xmpp),
      allocator_(allocator),
      reaper_(allocator.loop(), [this] { destroyEndedSessions(); }) {}

void SessionManager::AddClient(std::string_view contentType, SessionClient& client) {
  clients_[std::string(contentType)] = &client;
}

Session& SessionManager::CreateSession(std::string_view contentType) {
  return addSession(toHex(randomBytes(12)), contentType);
}

Session& SessionManager::addSession(std::string id, std::string_view contentType) {
  Session& session =
      sessions_.emplace_back(xmpp_, allocator_, std::move(id), std::string(contentType));
  session.SignalState.connect([this, &session](Session::State) {
    if (session.hasEnded()) reaper_.fireWithin(0s);
  });
  return session;
}

void SessionManager::destroyAll(std::string_view reason) {
  for (Session& session : sessions_) session.TerminateWithReason(reason);
  destroyEndedSessions();
}

void SessionManager::destroyEndedSessions() {
  for (auto session = sessions_.begin(); session != sessions_.end();) {
    if (!session->hasEnded()) {
      ++session;
      continue;
    }
    clients_.at(session->contentType())->OnSessionDestroy(*session);
    session = sessions_.erase(session);
  }
}

Session* SessionManager::findSession(const Jid& remote, const std::string& id) {
  for (Session& session : sessions_)
    if (!session.hasEnded() && session.id() == id && session.remote_name() == remote)
      return &session;
  return nullptr;
}

void SessionManager::OnIncomingMessage(const XmlElement& stanza) {
  const XmlElement& jingle = *stanza.FirstNamed(QN_JINGLE);
  const Jid from(stanza.Attr("from"));
  const std::string& action = jingle.Attr("action");
  Session* session = findSession(from, jingle.Attr("sid"));

  std::string_view fault;
  if (!from.IsValid() || jingle.Attr("sid").empty())
    fault = "bad-request";
  else if (!session && action != kActionInitiate)
    fault = "item-not-found";
  else if (session && !session->acceptsAction(action))
    fault = "unexpected-request";
  xmpp_.SendStanza(fault.empty() ? MakeIqResult(stanza) : MakeIqError(stanza, fault));

  if (!fault.empty()) return;
  if (session)
    session->OnIncomingMessage(from, jingle);
  else
    onOffer(from, jingle);
}

void SessionManager::onOffer(const Jid& from, const XmlElement& jingle) {
  const bool fromOwnAccount = from.BareEquals(xmpp_.jid());
  for (const auto& [contentType, client] : clients_) {
    if (!fromOwnAccount || !findContent(jingle, contentType)) continue;
    Session& session = addSession(jingle.Attr("sid"), contentType);
    client->OnSessionCreate(session);
    session.OnIncomingMessage(from, jingle);
    return;
  }
  XmlElement refusal = MakeIq("set", from, xmpp_.NextId());
  refusal.AddElement(
      makeTerminate(jingle.Attr("sid"),
                    fromOwnAccount ? "unsupported-applications" : QN_JINGLE_DECLINE.local, ""));
  xmpp_.SendStanza(refusal);
}

void SessionManager::OnIncomingResponse(const XmlElement& stanza) {
  for (Session& session : sessions_)
    if (session.OnIncomingResponse(stanza)) return;
}

bool SessionManagerTask::HandleStanza(const XmlElement& stanza) {
  const bool isMessage = isIq(stanza, "set") && stanza.FirstNamed(QN_JINGLE);
  const bool isPeersResponse = isIqResponse(stanza) && !isFromOwnServer(stanza, runner().jid());
  if (!isMessage && !isPeersResponse) return false;
  QueueStanza(stanza);
  return true;
}

XmppTask::Step SessionManagerTask::ProcessStart() {
  const std::optional<XmlElement> stanza = NextStanza();
  if (!stanza) return Step::Blocked;
  if (isIqResponse(*stanza))
    manager_.OnIncomingResponse(*stanza);
  else
    manager_.OnIncomingMessage(*stanza);
  return Step::Continue;
}

}  // namespace zerb::p2p
