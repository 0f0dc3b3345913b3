#include "p2p/transport/pseudo_tcp_channel.h"

#include "p2p/base/physical_socket.h"

namespace zerb::p2p {
namespace {

constexpr uint32_t kConversation = 0;
constexpr uint16_t kFallbackMtu = 1280;

}  // namespace

PseudoTcpChannel::PseudoTcpChannel(MessageLoop& loop, IceChannel& path, bool initiator)
    : loop_(loop),
      path_(path),
      initiator_(initiator),
      tcp_(*this, kConversation),
      clock_(loop, [this] { onClock(); }),
      eventTimer_(loop, [this] { SignalEvent(std::exchange(pendingEvents_, 0)); }) {
  tcp_.NotifyMTU(kFallbackMtu);
  path_.SignalWritable.connect(this, &PseudoTcpChannel::onPathWritable);
  path_.SignalReadPacket.connect(this, &PseudoTcpChannel::onDatagram);
  path_.SignalFailed.connect(this, &PseudoTcpChannel::end);
}

StreamProgress PseudoTcpChannel::Read(MutableByteSpan into) {
  const int count = tcp_.Recv(into);
  adjustClock();
  if (count > 0) return {StreamResult::Success, static_cast<size_t>(count)};
  return {ended_ ? StreamResult::EndOfStream : StreamResult::Block};
}

StreamProgress PseudoTcpChannel::WriteAll(ByteSpan data) {
  if (ended_ || closing_) return {StreamResult::EndOfStream};
  StreamProgress progress{StreamResult::Success};
  while (progress.count < data.size()) {
    const int count = tcp_.Send(data.subspan(progress.count));
    if (count < 0) {
      progress.result =
          IsBlockingError(tcp_.GetError()) ? StreamResult::Block : StreamResult::Error;
      break;
    }
    progress.count += static_cast<size_t>(count);
  }
  adjustClock();
  return progress;
}

void PseudoTcpChannel::Close() {
  closing_ = true;
  // This reopens the window. If both sides closed with it shut, each would wait for the other.
  Bytes unread(PseudoTcp::kReceiveBufferSize);
  tcp_.Recv(unread);
  tcp_.Close(false);
  adjustClock();
}

IPseudoTcpNotify::WriteResult PseudoTcpChannel::TcpWritePacket(ByteSpan datagram) {
  // The peer's first datagram can arrive before this side's checks have passed. Losing the answer
  // would cost seconds.
  if (path_.writable())
    path_.SendPacket(datagram);
  else if (heldDatagram_.empty())
    heldDatagram_ = toBytes(datagram);
  return WriteResult::Success;
}

void PseudoTcpChannel::onPathWritable() {
  if (ended_) return;
  tcp_.NotifyMTU(estimateMtu());
  if (!heldDatagram_.empty()) path_.SendPacket(std::exchange(heldDatagram_, {}));
  if (initiator_) tcp_.Connect();
  adjustClock();
}

uint16_t PseudoTcpChannel::estimateMtu() const {
  PhysicalSocket probe(loop_.socketServer(), PhysicalSocket::Type::Datagram);
  const SocketAddress remote = path_.remoteAddress();
  if (!remote.IsUnresolved()) probe.Connect(remote);
  return probe.EstimateMTU().value_or(kFallbackMtu);
}

void PseudoTcpChannel::onDatagram(ByteSpan datagram) {
  if (ended_) return;
  tcp_.NotifyPacket(datagram);
  adjustClock();
}

void PseudoTcpChannel::onClock() {
  tcp_.NotifyClock(PseudoTcp::Now());
  adjustClock();
}

void PseudoTcpChannel::adjustClock() {
  if (ended_) return;
  if (const std::optional<int32_t> waitMs = tcp_.GetNextClock(PseudoTcp::Now()))
    clock_.fireWithin(std::chrono::milliseconds(std::max(*waitMs, 0)));
  else
    end();
}

void PseudoTcpChannel::raise(int events) {
  pendingEvents_ |= events;
  eventTimer_.fireWithin(0s);
}

void PseudoTcpChannel::end() {
  if (std::exchange(ended_, true)) return;
  clock_.stop();
  raise(SE_CLOSE);
}

}  // namespace zerb::p2p
