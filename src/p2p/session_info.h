// The record of one connection: it turns its peer session's states into reports, and carries its
// data through compression and encryption.
#pragma once

#include <atomic>
#include <mutex>

#include "p2p/base/compression.h"
#include "p2p/base/sync_event.h"
#include "p2p/orvane_types.h"
#include "p2p/session/p2p_session.h"

namespace zerb::p2p {

constexpr std::string_view kPresenceOnline = "online,";
constexpr std::string_view kDisconnectReason = "disconnect";

// What a connection needs of its client. None is empty.
struct ConnectionHooks {
  OrvaneStatusCallback onStatus;
  OrvaneReceiveCallback onData;
  std::function<void(std::string_view text)> sendPresence;
  std::function<bool(int port)> servesPort;
};

// Other threads may hold a record for longer than its connection lasts; it then fails their calls.
class SessionInfo {
 public:
  SessionInfo(MessageLoop& loop, int connectionId) : loop_(loop), connectionId_(connectionId) {}

  // For any thread but the library's.
  bool send(ByteSpan data);
  void waitForRelease(Deadline deadline);
  // For any thread. Have applyPause run afterwards.
  void setPaused(bool paused) { paused_ = paused; }

  // The rest is for the library's thread.
  void bind(P2PSession& session, ConnectionHooks hooks);
  bool isBound() const { return session_ != nullptr; }
  void applyPause();
  // Ends the connection once the peer has what was sent. Its session's end then releases it.
  void StopSession();
  // Lets go of the peer session and wakes whoever waits.
  void release();

 private:
  void OnSessionState(P2PState state);
  void OnOrvaneReceiveData(MutableByteSpan data);
  void admitIncomingSession();
  void RejectIncomingSession(std::string_view text);
  void onConnected();
  void onEnded();
  void deliverInflated(bool evenIfPaused);
  bool writeAll(ByteSpan data);
  void terminateSession();

  MessageLoop& loop_;
  const int connectionId_;
  ConnectionHooks hooks_;
  P2PSession* session_ = nullptr;
  std::atomic<bool> connected_ = false;
  std::atomic<bool> paused_ = false;

  // Both are set before connected_ and never after.
  std::shared_ptr<CryptoInstance> crypto_;
  std::unique_ptr<Compressor> compressor_;

  std::unique_ptr<Decompressor> decompressor_;
  bool inflating_ = false;  // the decompressor has input left
  bool corrupt_ = false;

  std::mutex sendMutex_;
  bool sendFailed_ = false;
  SyncEvent writeReady_;

  std::mutex releaseMutex_;
  std::condition_variable releaseChanged_;
  bool released_ = false;
};

}  // namespace zerb::p2p
