// One connection of the peer-to-peer library as the proxy sees it, and the table that routes the
// library's reports and data to it. Any thread may use both.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "base/bytes.h"
#include "base/fd.h"
#include "p2p/orvane_types.h"

namespace zerb::p2p {

inline constexpr Duration kPeerOpenLimit = 30s;

// Its id is never given to the library after its end, since another connection may have it by then.
class PeerLink {
 public:
  // `receiver` runs on the library's thread and must not block.
  explicit PeerLink(std::function<void(ByteSpan)> receiver) : receiver_(std::move(receiver)) {}

  int id() const { return id_; }
  bool isConnected() const { return state_ == State::Connected; }
  bool hasEnded() const { return state_ == State::Ended; }
  // Signalled when either of the two above changes. For one waiting thread at a time.
  const Wakeup& changed() const { return changed_; }

  // Waits for the outcome of the opening. It also gives up on a stop, and when `abandon` (a poll
  // entry, ignored when its descriptor is negative) becomes ready.
  bool awaitOpen(Deadline deadline, const StopSignal& stop, pollfd abandon = {-1, 0, 0});

  // Blocks until the stream has taken all of it.
  bool send(ByteSpan data);
  // Holds back what the peer sends, or lets it through again. Never blocks.
  void setReading(bool reading);
  // Delivers what was sent and ends the connection. Afterwards the receiver is not called any more.
  void close();

 private:
  friend class PeerLinkTable;
  enum class State { Opening, Connected, Ended };

  std::atomic<int> id_ = -1;
  std::atomic<State> state_ = State::Opening;
  Wakeup changed_;
  std::mutex receiverMutex_;  // held during a delivery
  std::function<void(ByteSpan)> receiver_;
};

class PeerLinkTable {
 public:
  // `start` is the library call that writes the new id. When it fails, the link has ended.
  void open(const std::shared_ptr<PeerLink>& link, const std::function<int(int* id)>& start);

  // For the library's callbacks. An id without a link is ignored.
  void settle(int connectionId, bool connected);
  void recvDataCallback(int connectionId, ByteSpan data);

 private:
  std::shared_ptr<PeerLink> find(int connectionId);

  std::mutex mutex_;
  std::array<std::weak_ptr<PeerLink>, kMaxOrvaneConnections> links_;
};

}  // namespace zerb::p2p
