#include "broker/tunnel.h"

#include "base/text.h"
#include "broker/tunnel_ports.h"

namespace zerb::broker {
namespace {

using State = TunnelProtocol::State;

constexpr size_t kMaxAnswerHead = 5000;
constexpr size_t kReadSize = 16 * 1024;
constexpr int kReadsPerPass = 8;
// With this much unsent, channels are no longer read; with the second, neither is the server, whose
// messages would otherwise pile up answers without end.
constexpr size_t kChannelPauseLevel = 256 * 1024;
constexpr size_t kServerPauseLevel = 32 * 1024 * 1024;
constexpr Duration kFarewellTime = 2s;

std::string requestHead(const Url& server, const std::string& connectionId) {
  return stringPrintf(
      "POST /ice/tunnel?%s HTTP/1.1\r\nHost: %s:%d\r\n"
      "Accept: text/*, application/octet-stream\r\n"
      "User-agent: Mozilla/4.0 (compatible; MSIE 6.0)\r\n"
      "Pragma: no-cache\r\nConnection: Keep-Alive\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: application/octet-stream\r\n"
      "Cache-Control: no-cache, no-store, must-revalidate\r\n\r\n",
      connectionId.c_str(), server.host.c_str(), server.port);
}

}  // namespace

// The tunnel while its socket is open. Nothing in its loop blocks, so neither direction can hold up
// the other; a side that is slow to read only stops the side that feeds it.
class Tunnel::Connection {
 public:
  Connection(Tunnel& tunnel, SslSocket& socket, const StopSignal& stop)
      : tunnel_(tunnel),
        socket_(socket),
        stop_(stop),
        protocol_(tunnel.connectionId_),
        ports_(protocol_, [&tunnel](uint16_t port, const std::string& destination) {
          const std::lock_guard lock(tunnel.mutex_);
          tunnel.destinations_[port] = destination;
        }) {}

  void run() {
    const std::string head = requestHead(tunnel_.server_, tunnel_.connectionId_);
    if (socket_.SSL_SEND(asBytes(head), Deadline::never()) != IoStatus::Ok) return;
    if (!tunnel_rcv_header()) return;
    while (tunnel_read_http() && flush() && waitAndServe()) {
    }
    destroy_tunnel_proxy();
  }

 private:
  IoStatus receiveMore(Deadline deadline) {
    const IoResult result = socket_.SSL_RECV(received_.reserve(kReadSize), deadline);
    received_.commit(result.count);
    return result.status;
  }

  // Servers differ in their status line; all that counts is that the answer comes in chunks.
  bool tunnel_rcv_header() {
    constexpr std::string_view kHeadEnd = "\r\n\r\n";
    size_t end = 0;
    while ((end = received_.text().substr(0, kMaxAnswerHead).find(kHeadEnd)) == std::string::npos) {
      if (received_.size() >= kMaxAnswerHead) return false;
      if (receiveMore(Deadline::never()) != IoStatus::Ok) return false;
    }
    const bool chunked = received_.text().substr(0, end).find("chunked") != std::string::npos;
    received_.drop(end + kHeadEnd.size());
    return chunked;
  }

  bool mayReceive() {
    return !ports_.isBacklogged() && protocol_.outgoing().size() < kServerPauseLevel;
  }

  bool tunnel_read_http() {
    for (int reads = 0;; ++reads) {
      protocol_.receive(received_, ports_);
      if (protocol_.state() == State::Ended) return false;
      if (protocol_.state() == State::Ready) tunnel_.reportStart({});
      if (reads == kReadsPerPass || !mayReceive()) return true;
      const IoStatus status = receiveMore(0s);
      if (status != IoStatus::Ok) return status == IoStatus::TimedOut;
    }
  }

  bool flush() {
    ByteQueue& outgoing = protocol_.outgoing();
    while (!outgoing.empty()) {
      const IoResult result = socket_.sendWithoutWaiting(outgoing.bytes());
      if (result.status != IoStatus::Ok) return result.status == IoStatus::TimedOut;
      outgoing.drop(result.count);
    }
    return true;
  }

  bool waitAndServe() {
    const ByteQueue& outgoing = protocol_.outgoing();
    const short events = (mayReceive() ? POLLIN : 0) | (outgoing.empty() ? 0 : POLLOUT);
    waits_.assign({{.fd = stop_.fd(), .events = POLLIN},
                   {.fd = events ? socket_.fd() : -1, .events = events}});
    const size_t ownWaits = waits_.size();
    ports_.addWaits(waits_, outgoing.size() < kChannelPauseLevel);

    // Poll knows nothing of bytes that TLS has already decrypted.
    const bool hasPending = mayReceive() && socket_.NLA_SSL_cachedData();
    const std::optional<Duration> idleLimit = hasPending ? 0s : protocol_.heartbeatInterval();
    const int ready = pollUntil(waits_, idleLimit ? Deadline(*idleLimit) : Deadline::never());
    if (ready < 0 || stop_.requested()) return false;
    if (ready == 0 && !hasPending) protocol_.tunnel_heart_beat();
    return ports_.serve(std::span(waits_).subspan(ownWaits));
  }

  // Closing with bytes unread would reset the connection and could lose our last frames, so wait a
  // little for the server to take them and close. After a stop these waits end at once.
  void destroy_tunnel_proxy() {
    ports_.closeAll();
    const Deadline deadline = kFarewellTime;
    while (flush() && !protocol_.outgoing().empty()) {
      if (waitReady(socket_.fd(), POLLOUT, deadline, &stop_) != IoStatus::Ok) return;
    }
    socket_.NLA_SSL_close();
    shutdown(socket_.fd(), SHUT_WR);
    const MutableByteSpan scratch = received_.reserve(kReadSize);
    while (!deadline.expired() &&
           recvSome(socket_.fd(), scratch, deadline, &stop_).status == IoStatus::Ok) {
    }
  }

  Tunnel& tunnel_;
  SslSocket& socket_;
  const StopSignal& stop_;
  TunnelProtocol protocol_;
  TunnelPorts ports_;
  ByteQueue received_;
  std::vector<pollfd> waits_;
};

Tunnel::Tunnel(Url server, std::string connectionId, bool acceptAnyCertificate)
    : server_(std::move(server)),
      connectionId_(std::move(connectionId)),
      acceptAnyCertificate_(acceptAnyCertificate),
      thread_("broker tunnel", [this](const StopSignal& stop) { reportStart(view_tunnel(stop)); }) {
}

// The result says why the tunnel ended, which matters only if it never became ready.
SslOutcome Tunnel::view_tunnel(const StopSignal& stop) {
  if (!isSafeInHead(connectionId_)) return {SslError::Failed};
  const SslConnection connection = connectTo(server_, {&stop, acceptAnyCertificate_});
  if (!connection.socket) return connection.outcome;
  Connection(*this, *connection.socket, stop).run();
  return {SslError::Closed};
}

void Tunnel::reportStart(SslOutcome outcome) {
  const std::lock_guard lock(mutex_);
  if (startOutcome_) return;
  startOutcome_ = std::move(outcome);
  startReported_.signal();
}

SslOutcome Tunnel::waitUntilReady(const StopSignal& stop) const {
  waitReady(startReported_.fd(), POLLIN, Deadline::never(), &stop);
  const std::lock_guard lock(mutex_);
  return startOutcome_.value_or(SslOutcome{SslError::Stopped});
}

std::string Tunnel::destinationOf(uint16_t localPort) const {
  const std::lock_guard lock(mutex_);
  const auto found = destinations_.find(localPort);
  return found != destinations_.end() ? found->second : "";
}

}  // namespace zerb::broker
