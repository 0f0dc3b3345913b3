// Keeps a peer session for every Jingle session of the peer-connection type.
#pragma once

#include <map>

#include "p2p/session/p2p_session.h"
#include "p2p/session/session_manager.h"

namespace zerb::p2p {

class P2PSessionClient : private SessionClient {
 public:
  // Registers itself with the manager.
  P2PSessionClient(MessageLoop& loop, SessionManager& manager);

  // Its Jingle session has the connection id, which is -1 for an incoming one.
  Signal<P2PSession&> SignalSessionCreate;
  // With the connection id of a peer session that is about to be deleted.
  Signal<int> SignalSessionDestroy;

  // The result stays this client's, and lives until SignalSessionDestroy.
  P2PSession& CreateP2PSession(int connectionId);

 private:
  void OnSessionCreate(Session& session) override;
  void OnSessionDestroy(Session& session) override;

  MessageLoop& loop_;
  SessionManager& manager_;
  std::map<Session*, P2PSession> sessions_;
};

}  // namespace zerb::p2p
