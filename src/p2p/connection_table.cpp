#include "p2p/connection_table.h"

#include <algorithm>

#include "p2p/base/orvane_platform.h"

namespace zerb::p2p {
namespace {

constexpr Duration kDisconnectWait = 15s;

// Runs on from one sign-in to the next, so that an id held too long rarely names a new connection.
std::atomic<int> g_NextConnIndex = 0;

}  // namespace

ConnectionTable::Record ConnectionTable::allocate(int* connectionId) {
  const std::lock_guard lock(mutex_);
  const int first = g_NextConnIndex;
  for (int look = 0; open_ && look < kMaxOrvaneConnections; ++look) {
    const int id = (first + look) % kMaxOrvaneConnections;
    if (records_[id]) continue;
    g_NextConnIndex = id + 1;
    *connectionId = id;
    return records_[id] = std::make_shared<SessionInfo>(loop_, id);
  }
  return nullptr;
}

ConnectionTable::Record ConnectionTable::find(int connectionId) const {
  if (connectionId < 0 || connectionId >= kMaxOrvaneConnections) return nullptr;
  const std::lock_guard lock(mutex_);
  return records_[connectionId];
}

bool ConnectionTable::empty() const {
  const std::lock_guard lock(mutex_);
  return std::count(records_.begin(), records_.end(), nullptr) == kMaxOrvaneConnections;
}

int ConnectionTable::connect(const std::string& peer, const P2PSessionDescription& offer,
                             int* connectionId, ConnectionEvents* events) {
  int id = -1;
  const Record record = allocate(&id);
  if (!record) {
    LOG_ORVANE("%s: Invalid connection id (out of range)",
               offer.connectionType == kConnectionTypeChannel ? "orvane_createvirtualchannel"
                                                              : "orvane_connect");
    return -1;
  }
  *connectionId = id;
  if (events) (*events)[id].ResetSyncEvent();
  loop_.Post([this, id, record, peer, offer] {
    if (find(id) == record) sessions_->CreateP2PSession(id).StartConnection(Jid(peer), offer);
  });
  return 0;
}

bool ConnectionTable::send(int connectionId, ByteSpan data) {
  const Record record = find(connectionId);
  if (!record) LOG_ORVANE("orvane_send: Core objects are invalid");
  return record && !data.empty() && !loop_.isCurrent() && record->send(data);
}

void ConnectionTable::pauseReceiving(int connectionId, bool paused) {
  const Record record = find(connectionId);
  if (!record) return;
  record->setPaused(paused);
  loop_.Post([record] { record->applyPause(); });
}

void ConnectionTable::disconnect(int connectionId) {
  const Record record = find(connectionId);
  if (!record) return;
  LOG_ORVANE("orvane_disconnect called for connection id = %d", connectionId);
  loop_.Post([this, connectionId, record] { stop(connectionId, record); });
  if (!loop_.isCurrent()) record->waitForRelease(kDisconnectWait);
}

void ConnectionTable::stop(int connectionId, const Record& record) {
  if (!record || find(connectionId) != record) return;
  if (record->isBound())
    record->StopSession();
  else
    OnOrvaneSessionDestroy(connectionId);
}

void ConnectionTable::open(P2PSessionClient& sessions) {
  sessions_ = &sessions;
  sessions.SignalSessionCreate.connect(this, &ConnectionTable::OnOrvaneSessionCreate);
  sessions.SignalSessionDestroy.connect(this, &ConnectionTable::OnOrvaneSessionDestroy);
  const std::lock_guard lock(mutex_);
  open_ = true;
}

void ConnectionTable::cleanup_sessions() {
  {
    const std::lock_guard lock(mutex_);
    open_ = false;
  }
  for (int id = 0; id < kMaxOrvaneConnections; ++id) stop(id, find(id));
}

void ConnectionTable::OnOrvaneSessionCreate(P2PSession& session) {
  int& connectionId = session.session().connectionId;
  if (const Record record = connectionId < 0 ? allocate(&connectionId) : find(connectionId))
    return record->bind(session, hooks_());
  LOG_ORVANE("OnOrvaneSessionCreate: Invalid connection id (out of range)");
  session.SignalP2PState.connect([&session](P2PState) { session.Decline(); });
}

void ConnectionTable::OnOrvaneSessionDestroy(int connectionId) {
  LOG_ORVANE("OrvaneP2PClient::OnOrvaneSessionDestroy");
  const Record record = find(connectionId);
  if (!record) return;
  const ConnectionHooks hooks = hooks_();
  hooks.sendPresence(kPresenceOnline);
  // Before the id is free, so that the report cannot be taken for that of its next connection.
  hooks.onStatus(connectionId, ControlId::Closed, {});
  {
    const std::lock_guard lock(mutex_);
    records_[connectionId] = nullptr;
  }
  record->release();
  SignalReleased();
  LOG_ORVANE("OrvaneP2PClient::OnOrvaneSessionDestroy [Exit]");
}

}  // namespace zerb::p2p
