#include "p2p/xmpp/xmpp_socket.h"

#include "base/log.h"

namespace zerb::p2p {

XmppSocket::XmppSocket(PhysicalSocketServer& server) : socket_(server) {
  socket_.SignalConnectEvent.connect(this, &XmppSocket::OnConnectEvent);
  socket_.SignalReadEvent.connect([this] { SignalRead(); });
  socket_.SignalWriteEvent.connect(this, &XmppSocket::flush);
  socket_.SignalCloseEvent.connect(this, &XmppSocket::OnCloseEvent);
}

bool XmppSocket::Connect(const SocketAddress& address) {
  port_ = address.port;
  return socket_.getSocket().Connect(address);
}

size_t XmppSocket::Read(MutableByteSpan into) {
  if (state_ == State::Closed) return 0;
  const ssize_t count = socket_.Recv(into);
  if (count >= 0) return static_cast<size_t>(count);
  // TLS can end or break while the socket under it stays open and has nothing to announce.
  if (!IsBlockingError(socket_.GetError())) OnCloseEvent(socket_.GetError());
  return 0;
}

void XmppSocket::Write(ByteSpan bytes) {
  append(unsent_, bytes);
  flush();
}

void XmppSocket::flush() {
  while (state_ != State::Closed && !unsent_.empty()) {
    const ssize_t count = socket_.Send(unsent_);
    if (count <= 0) {
      if (!IsBlockingError(socket_.GetError())) logInfo("Send error: %d", socket_.GetError());
      return;
    }
    unsent_.erase(unsent_.begin(), unsent_.begin() + count);
  }
}

bool XmppSocket::StartTls(const std::string& domain) {
  if (state_ != State::Open || !socket_.StartSSL({domain, port_})) return false;
  state_ = State::TlsConnecting;
  return true;
}

void XmppSocket::Close() {
  state_ = State::Closed;
  socket_.Close();
}

void XmppSocket::OnConnectEvent() {
  if (state_ == State::TlsConnecting) {
    state_ = State::TlsOpen;
  } else {
    state_ = State::Open;
    SignalConnected();
  }
  flush();
}

void XmppSocket::OnCloseEvent(int) {
  Close();
  SignalClosed();
}

}  // namespace zerb::p2p
