#include "p2p/proxy/proxy_client.h"

#include "base/socket.h"
#include "p2p/orvane_comm_lib.h"

namespace zerb::p2p {
namespace {

constexpr size_t kReadSize = 65536;

}  // namespace

ProxyClient::ProxyClient(UniqueFd socket, OrvaneConnInfo destination, const std::string& deviceName,
                         PeerLinkTable& links, PeerChannels& channels)
    : socket_(std::move(socket)),
      destination_(std::move(destination)),
      deviceName_(deviceName),
      links_(links),
      channels_(channels),
      link_(std::make_shared<PeerLink>(std::bind_front(&ProxyClient::takeFromPeer, this))),
      thread_("proxy-to-peer", std::bind_front(&ProxyClient::NewConnection, this)) {}

void ProxyClient::NewConnection(const StopSignal& stop) {
  if (openConnection(stop)) {
    if (destination_.isVNC && isOrvaneVCAvailable(destination_.companionVersion))
      channels_.open(*link_, destination_.jid);
  } else {
    link_->close();
  }
  {
    // Also without a connection: one that has come and gone already may have left a backlog.
    const Thread toClient("proxy-to-client", std::bind_front(&ProxyClient::pumpToClient, this));
    pumpToPeer(stop);
  }
  channels_.drop(*link_);
  link_->close();
  socket_.reset();
}

bool ProxyClient::openConnection(const StopSignal& stop) {
  links_.open(link_, [this](int* id) {
    return orvane_connect(destination_.jid, id, destination_.port, deviceName_,
                          /*encrypt=*/destination_.isVNC, /*compress=*/false);
  });
  // A client that only probes the port must not take the channels from the one that follows it.
  const Deadline deadline = kPeerOpenLimit;
  link_->awaitOpen(deadline, stop, {socket_.get(), POLLRDHUP, 0});
  return !hasClientLeft() && link_->awaitOpen(deadline, stop);
}

bool ProxyClient::hasClientLeft() const {
  char next = 0;
  const ssize_t count = ::recv(socket_.get(), &next, 1, MSG_PEEK);
  return count == 0 || (count < 0 && errno != EAGAIN);
}

// After the link's end it reads on until the client closes: closing a socket with unread input
// would reset it, and could cost the client the peer's last bytes.
void ProxyClient::pumpToPeer(const StopSignal& stop) {
  Bytes buffer(kReadSize);
  while (!stop.requested()) {
    const IoResult read = recvSome(socket_.get(), buffer, Deadline::never(), &stop);
    if (read.status != IoStatus::Ok) return;
    if (!link_->send(ByteSpan(buffer).first(read.count))) link_->close();
  }
}

void ProxyClient::takeFromPeer(ByteSpan data) {
  const std::lock_guard lock(mutex_);
  if (!behind_) data = data.subspan(sendSome(socket_.get(), data, 0s).count);
  if (data.empty()) return;
  backlog_.insert(backlog_.end(), data.begin(), data.end());
  if (!std::exchange(behind_, true)) link_->setReading(false);
  link_->changed().signal();
}

Bytes ProxyClient::takeBacklog() {
  const std::lock_guard lock(mutex_);
  if (backlog_.empty() && std::exchange(behind_, false)) link_->setReading(true);
  return std::exchange(backlog_, {});
}

void ProxyClient::pumpToClient(const StopSignal& stop) {
  IoStatus status = IoStatus::Ok;
  while (status == IoStatus::Ok) {
    link_->changed().drain();
    const bool ended = link_->hasEnded();  // read first: all data comes before the end
    if (const Bytes backlog = takeBacklog(); !backlog.empty())
      status = sendAll(socket_.get(), backlog, Deadline::never(), &stop);
    else if (ended)
      status = IoStatus::Closed;
    else
      status = waitReady(link_->changed().fd(), POLLIN, Deadline::never(), &stop);
  }
  ::shutdown(socket_.get(), SHUT_WR);
  channels_.drop(*link_);
}

}  // namespace zerb::p2p
