// A stream socket that starts out plain and can switch to TLS, without ever blocking its thread.
#pragma once

#include <memory>

#include "crypto/tls.h"
#include "p2p/base/physical_socket.h"

namespace zerb::p2p {

// After StartSSL no byte passes, either way, until the server's certificate is trusted; if it is
// not, the close event is raised and none ever does. Calls and events are as on PhysicalSocket.
class MocanaSSLAdapter {
 public:
  enum class State { None, Waiting, Handshaking, Connected, Failed };

  explicit MocanaSSLAdapter(PhysicalSocketServer& server);

  Signal<> SignalConnectEvent;  // for the connection, and again when TLS is up
  Signal<> SignalReadEvent;     // read until Recv fails: TLS may hold more than the socket shows
  Signal<> SignalWriteEvent;
  Signal<int> SignalCloseEvent;

  // Starts the handshake, or once the socket has connected. False when it was called before.
  bool StartSSL(const TlsPeer& peer);
  ssize_t Send(ByteSpan bytes);
  ssize_t Recv(MutableByteSpan into);
  void Close();

  int GetError() const { return state_ == State::None ? socket_.GetError() : error_; }
  PhysicalSocket& getSocket() { return socket_; }
  State getSSLState() const { return state_; }
  bool certificateRefused() const { return certificateRefused_; }

 private:
  void OnConnectEvent();
  void OnReadEvent();
  void OnWriteEvent();
  void OnCloseEvent(int error);
  void continueHandshake();
  TlsResult toTransportResult(ssize_t count, TlsStatus whenBlocked) const;
  ssize_t fromTlsResult(TlsResult result);
  ssize_t refuse();

  PhysicalSocket socket_;
  // Continues the handshake from the loop, for its first step and after the user's answer.
  EventDispatcher resume_;
  std::unique_ptr<TlsConnection> tls_;
  State state_ = State::None;
  int error_ = 0;
  bool certificateRefused_ = false;
};

}  // namespace zerb::p2p
