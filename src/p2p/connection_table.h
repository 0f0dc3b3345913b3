// The connections of one signed-in client, by id.
#pragma once

#include <array>

#include "p2p/orvane_comm_lib.h"
#include "p2p/session/p2p_session_client.h"
#include "p2p/session_info.h"

namespace zerb::p2p {

// Its lock is never held while waiting or reporting.
class ConnectionTable {
 public:
  // `hooks` gives a connection's hooks at the moment it is bound.
  ConnectionTable(MessageLoop& loop, std::function<ConnectionHooks()> hooks)
      : loop_(loop), hooks_(std::move(hooks)) {}

  // For any thread; p2p/orvane_comm_lib.h describes them. connect() gives -1 or 0.
  int connect(const std::string& peer, const P2PSessionDescription& offer, int* connectionId,
              ConnectionEvents* events = nullptr);
  bool send(int connectionId, ByteSpan data);
  void pauseReceiving(int connectionId, bool paused);
  void disconnect(int connectionId);

  // The rest is for the library's thread.
  Signal<> SignalReleased;
  // From now on connections can be made, with this client's sessions.
  void open(P2PSessionClient& sessions);
  // Refuses new connections and stops the others.
  void cleanup_sessions();
  bool empty() const;

 private:
  using Record = std::shared_ptr<SessionInfo>;

  // Both give null when there is none.
  Record allocate(int* connectionId);
  Record find(int connectionId) const;
  void stop(int connectionId, const Record& record);
  void OnOrvaneSessionCreate(P2PSession& session);
  void OnOrvaneSessionDestroy(int connectionId);

  MessageLoop& loop_;
  const std::function<ConnectionHooks()> hooks_;
  P2PSessionClient* sessions_ = nullptr;
  mutable std::mutex mutex_;
  bool open_ = false;
  std::array<Record, kMaxOrvaneConnections> records_;
};

}  // namespace zerb::p2p
