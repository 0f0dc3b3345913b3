// Sending and receiving one-to-one chat messages.
#pragma once

#include "p2p/base/signal.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

struct Message {
  Jid jid;  // the sender of a received message
  std::string message;
};

// Sends one message: call SendDirected, then Start.
class MessageOutTask : public XmppTask {
 public:
  using XmppTask::XmppTask;

  // False once the task has been started.
  bool SendDirected(const Jid& recipient, const Message& message);
  static XmlElement TranslateMessage(const Message& message);

 private:
  Step ProcessStart() override;

  std::optional<XmlElement> stanza_;
};

// Reports every message that has a body, whatever its type and sender.
class MessagePushTask : public XmppTask {
 public:
  using XmppTask::XmppTask;

  Signal<const Message&> SignalChatMessage;

  bool HandleStanza(const XmlElement& stanza) override;

 private:
  Step ProcessStart() override;
};

}  // namespace zerb::p2p
