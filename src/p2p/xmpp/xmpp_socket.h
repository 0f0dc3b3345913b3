// The byte stream under the XMPP engine: it keeps what the socket will not take yet, and switches
// to TLS when the engine asks.
#pragma once

#include "p2p/base/ssl_adapter.h"

namespace zerb::p2p {

class XmppSocket {
 public:
  enum class State { Closed, Open, TlsConnecting, TlsOpen };

  explicit XmppSocket(PhysicalSocketServer& server);

  Signal<> SignalConnected;
  Signal<> SignalRead;    // call Read until it gives 0
  Signal<> SignalClosed;  // by the peer or by a failure, not by Close

  State state() const { return state_; }
  // True when SignalConnected or SignalClosed will follow.
  bool Connect(const SocketAddress& address);
  // The number of bytes read; 0 when there are none for now, or ever.
  size_t Read(MutableByteSpan into);
  // Never fails: a broken connection is reported by SignalClosed.
  void Write(ByteSpan bytes);
  // The certificate must be valid for `domain`. False unless the state is Open.
  bool StartTls(const std::string& domain);
  void Close();

  bool certificateRefused() const { return socket_.certificateRefused(); }
  SocketAddress localAddress() { return socket_.getSocket().GetLocalAddress(); }

 private:
  void OnConnectEvent();
  void OnCloseEvent(int error);
  void flush();

  MocanaSSLAdapter socket_;
  State state_ = State::Closed;
  uint16_t port_ = 0;
  Bytes unsent_;
};

}  // namespace zerb::p2p
