// Asks the user's own server for a sign of life (XEP-0199).
#pragma once

#include "p2p/base/signal.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

class PingTask : public IqTask {
 public:
  explicit PingTask(TaskRunner& runner)
      : IqTask(runner, {"urn:xmpp:ping", "ping"}, Jid(runner.jid().domain())) {}

  // Also for an error: a server that does not know pings has still answered.
  Signal<> SignalAnswered;

 private:
  void ProcessResponse(const XmlElement&) override { SignalAnswered(); }
};

}  // namespace zerb::p2p
