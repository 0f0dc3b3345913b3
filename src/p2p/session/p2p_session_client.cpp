#include "p2p/session/p2p_session_client.h"

namespace zerb::p2p {

P2PSessionClient::P2PSessionClient(MessageLoop& loop, SessionManager& manager)
    : loop_(loop), manager_(manager) {
  manager_.AddClient(NS_ORVANE_P2P, *this);
}

P2PSession& P2PSessionClient::CreateP2PSession(int connectionId) {
  Session& session = manager_.CreateSession(NS_ORVANE_P2P);
  session.connectionId = connectionId;
  OnSessionCreate(session);
  return sessions_.at(&session);
}

void P2PSessionClient::OnSessionCreate(Session& session) {
  SignalSessionCreate(sessions_.try_emplace(&session, loop_, session).first->second);
}

void P2PSessionClient::OnSessionDestroy(Session& session) {
  SignalSessionDestroy(session.connectionId);
  sessions_.erase(&session);
}

}  // namespace zerb::p2p
