// Learns from the chat server which STUN and relay servers to use.
#pragma once

#include "p2p/base/signal.h"
#include "p2p/base/socket_address.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

struct RelayInfo {
  std::string token;
  std::vector<std::string> relayHosts;
  std::vector<SocketAddress> stunHosts;
};

// Reports the answer to each request, and the updates that the server pushes.
class JingleInfoTask : public XmppTask {
 public:
  using XmppTask::XmppTask;

  Signal<const RelayInfo&> SignalRelayInfo;

  void RefreshJingleInfoNow();
  bool HandleStanza(const XmlElement& stanza) override;

 private:
  Step ProcessStart() override;
};

}  // namespace zerb::p2p
