// An XMPP engine joined to its socket.
#pragma once

#include "p2p/xmpp/xmpp_engine.h"
#include "p2p/xmpp/xmpp_socket.h"

namespace zerb::p2p {

struct XmppClientSettings {
  Jid account;
  FormatCryptString password;
  std::string resource;
  SocketAddress server;
};

class XmppClient : private XmppOutputHandler {
 public:
  XmppClient(PhysicalSocketServer& server, const XmppClientSettings& settings);

  XmppEngine& engine() { return engine_; }
  const XmppEngine& engine() const { return engine_; }
  XmppSocket& socket() { return socket_; }

  // Starts signing in; the engine's state tells how it goes.
  void Connect();

 private:
  void WriteOutput(std::string_view bytes) override { socket_.Write(asBytes(bytes)); }
  bool StartTls(const std::string& domain) override { return socket_.StartTls(domain); }
  void CloseConnection() override { socket_.Close(); }
  void OnSocketRead();
  void OnSocketClosed();

  SocketAddress server_;
  XmppSocket socket_;
  XmppEngine engine_;
};

}  // namespace zerb::p2p
