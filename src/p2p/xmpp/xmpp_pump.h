// The root of the XMPP work: it owns the client and runs its tasks on the message loop.
#pragma once

#include "p2p/base/message_loop.h"
#include "p2p/xmpp/xmpp_client.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

class XmppPump : public TaskRunner {
 public:
  XmppPump(MessageLoop& loop, const XmppClientSettings& settings)
      : client_(loop.socketServer(), settings), wake_(loop, [this] { RunTasks(); }) {
    client_.engine().SignalStanza.connect(
        [this](const XmlElement& stanza) { dispatchStanza(stanza); });
  }

  XmppClient& client() { return client_; }
  void DoLogin() { client_.Connect(); }
  void DoDisconnect() { client_.engine().Disconnect(); }

  const Jid& jid() const override { return client_.engine().jid(); }
  bool SendStanza(const XmlElement& stanza) override { return client_.engine().SendStanza(stanza); }
  void WakeTasks() override { wake_.fireWithin(0s); }

 private:
  XmppClient client_;
  Timer wake_;
};

}  // namespace zerb::p2p
