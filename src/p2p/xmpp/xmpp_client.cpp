#include "p2p/xmpp/xmpp_client.h"

#include <array>

namespace zerb::p2p {

XmppClient::XmppClient(PhysicalSocketServer& server, const XmppClientSettings& settings)
    : server_(settings.server),
      socket_(server),
      engine_(*this, settings.account, settings.password.GetData(), settings.resource) {
  socket_.SignalConnected.connect(&engine_, &XmppEngine::Connect);
  socket_.SignalRead.connect(this, &XmppClient::OnSocketRead);
  socket_.SignalClosed.connect(this, &XmppClient::OnSocketClosed);
}

void XmppClient::Connect() {
  if (!socket_.Connect(server_)) OnSocketClosed();
}

void XmppClient::OnSocketRead() {
  std::array<uint8_t, 16 * 1024> buffer;
  while (const size_t count = socket_.Read(buffer))
    engine_.HandleInput(asText(std::span(buffer).first(count)));
}

void XmppClient::OnSocketClosed() {
  engine_.Disconnect(socket_.certificateRefused() ? XmppEngine::Error::Tls
                                                  : XmppEngine::Error::ConnectionClosed);
}

}  // namespace zerb::p2p
