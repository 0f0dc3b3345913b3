#include "p2p/base/ssl_adapter.h"

#include <cerrno>

#include "base/log.h"

namespace zerb::p2p {

MocanaSSLAdapter::MocanaSSLAdapter(PhysicalSocketServer& server)
    : socket_(server, PhysicalSocket::Type::Stream),
      resume_(server, [this] { continueHandshake(); }) {
  socket_.SignalConnectEvent.connect(this, &MocanaSSLAdapter::OnConnectEvent);
  socket_.SignalReadEvent.connect(this, &MocanaSSLAdapter::OnReadEvent);
  socket_.SignalWriteEvent.connect(this, &MocanaSSLAdapter::OnWriteEvent);
  socket_.SignalCloseEvent.connect(this, &MocanaSSLAdapter::OnCloseEvent);
}

bool MocanaSSLAdapter::StartSSL(const TlsPeer& peer) {
  if (state_ != State::None) return false;
  TlsTransport transport{.read =
                             [this](MutableByteSpan into) {
                               return toTransportResult(socket_.Recv(into), TlsStatus::WantRead);
                             },
                         .write =
                             [this](ByteSpan bytes) {
                               return toTransportResult(socket_.Send(bytes), TlsStatus::WantWrite);
                             }};
  tls_ = std::make_unique<TlsConnection>(
      std::move(transport), TlsOptions{.peer = peer, .onAnswer = [this] { resume_.Signal(); }});
  const bool connected = socket_.GetState() == PhysicalSocket::State::Connected;
  state_ = connected ? State::Handshaking : State::Waiting;
  resume_.Signal();
  return true;
}

void MocanaSSLAdapter::continueHandshake() {
  if (state_ != State::Handshaking) return;
  switch (const TlsStatus status = tls_->handshake()) {
    case TlsStatus::WantRead:
    case TlsStatus::WantWrite:
    case TlsStatus::WantAnswer: return;
    case TlsStatus::Ok:
      logInfo("MocanaSSLAdapter::StartSSL(SSL_CONNECTED)");
      state_ = State::Connected;
      SignalConnectEvent();
      // A read event that came while the user was being asked has not been acted on.
      SignalReadEvent();
      return;
    default:
      logInfo("MocanaSSLAdapter::StartSSL(ORVANE_MOCANA_SSL_CONNECTION failed): %s",
              tls_->errorText().c_str());
      certificateRefused_ = status == TlsStatus::Untrusted;
      Close();
      SignalCloseEvent(EPROTO);
  }
}

TlsResult MocanaSSLAdapter::toTransportResult(ssize_t count, TlsStatus whenBlocked) const {
  if (count >= 0) return {TlsStatus::Ok, static_cast<size_t>(count)};
  return {IsBlockingError(socket_.GetError()) ? whenBlocked : TlsStatus::Closed};
}

ssize_t MocanaSSLAdapter::fromTlsResult(TlsResult result) {
  if (result.status == TlsStatus::Ok) return static_cast<ssize_t>(result.count);
  const bool blocked =
      result.status == TlsStatus::WantRead || result.status == TlsStatus::WantWrite;
  error_ = blocked ? EWOULDBLOCK : ECONNRESET;
  return -1;
}

ssize_t MocanaSSLAdapter::refuse() {
  error_ = state_ == State::Failed ? ENOTCONN : EWOULDBLOCK;
  return -1;
}

ssize_t MocanaSSLAdapter::Send(ByteSpan bytes) {
  if (state_ == State::None) return socket_.Send(bytes);
  return state_ == State::Connected ? fromTlsResult(tls_->write(bytes)) : refuse();
}

ssize_t MocanaSSLAdapter::Recv(MutableByteSpan into) {
  if (state_ == State::None) return socket_.Recv(into);
  return state_ == State::Connected ? fromTlsResult(tls_->read(into)) : refuse();
}

void MocanaSSLAdapter::Close() {
  if (state_ == State::Connected) tls_->shutdown();
  if (state_ != State::None) state_ = State::Failed;
  tls_.reset();
  socket_.Close();
}

void MocanaSSLAdapter::OnConnectEvent() {
  if (state_ != State::Waiting) return SignalConnectEvent();
  state_ = State::Handshaking;
  continueHandshake();
}

void MocanaSSLAdapter::OnReadEvent() {
  if (state_ == State::Handshaking) return continueHandshake();
  SignalReadEvent();
}

void MocanaSSLAdapter::OnWriteEvent() {
  if (state_ == State::Handshaking) return continueHandshake();
  SignalWriteEvent();
}

void MocanaSSLAdapter::OnCloseEvent(int error) {
  logInfo("MocanaSSLAdapter::OnCloseEvent(%d)", error);
  SignalCloseEvent(error);
}

}  // namespace zerb::p2p
