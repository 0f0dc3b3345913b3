#include "p2p/proxy/peer_link.h"

#include "base/log.h"
#include "p2p/orvane_comm_lib.h"

namespace zerb::p2p {

bool PeerLink::awaitOpen(Deadline deadline, const StopSignal& stop, pollfd abandon) {
  while (state_ == State::Opening) {
    pollfd fds[] = {{changed_.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}, abandon};
    if (pollUntil(fds, deadline) <= 0 || fds[0].revents == 0) break;
    changed_.drain();
  }
  return isConnected() && !stop.requested();
}

bool PeerLink::send(ByteSpan data) {
  return isConnected() && orvane_send(id_, data) == 0;
}

void PeerLink::setReading(bool reading) {
  if (!hasEnded()) orvane_pausereceive(id_, !reading);
}

void PeerLink::close() {
  if (state_.exchange(State::Ended) != State::Ended) orvane_disconnect(id_);
  changed_.signal();
  const std::lock_guard lock(receiverMutex_);
  receiver_ = nullptr;
}

void PeerLinkTable::open(const std::shared_ptr<PeerLink>& link,
                         const std::function<int(int*)>& start) {
  // Held across the call, so that a report which comes at once finds the link.
  const std::lock_guard lock(mutex_);
  int id = -1;
  if (start(&id) < 0) {
    link->state_ = PeerLink::State::Ended;
    return;
  }
  link->id_ = id;
  links_.at(id) = link;
}

std::shared_ptr<PeerLink> PeerLinkTable::find(int connectionId) {
  if (connectionId < 0 || connectionId >= kMaxOrvaneConnections) return nullptr;
  const std::lock_guard lock(mutex_);
  return links_[connectionId].lock();
}

void PeerLinkTable::settle(int connectionId, bool connected) {
  const std::shared_ptr<PeerLink> link = find(connectionId);
  if (!link) return;
  if (connected) {
    auto opening = PeerLink::State::Opening;
    link->state_.compare_exchange_strong(opening, PeerLink::State::Connected);
  } else {
    link->state_ = PeerLink::State::Ended;
  }
  link->changed_.signal();
}

void PeerLinkTable::recvDataCallback(int connectionId, ByteSpan data) {
  const std::shared_ptr<PeerLink> link = find(connectionId);
  if (!link || link->hasEnded()) return logDebug("Data for unknown connection %d", connectionId);
  const std::lock_guard lock(link->receiverMutex_);
  if (link->receiver_) link->receiver_(data);
}

}  // namespace zerb::p2p
