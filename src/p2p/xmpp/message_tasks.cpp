#include "p2p/xmpp/message_tasks.h"

namespace zerb::p2p {
namespace {

constexpr QName QN_BODY{NS_CLIENT, "body"};

}  // namespace

XmlElement MessageOutTask::TranslateMessage(const Message& message) {
  XmlElement stanza(QN_MESSAGE);
  stanza.SetAttr("type", "chat").AddElement(QN_BODY).AddText(message.message);
  return stanza;
}

bool MessageOutTask::SendDirected(const Jid& recipient, const Message& message) {
  if (isStarted()) return false;
  stanza_ = TranslateMessage(message);
  stanza_->SetAttr("to", recipient.Str());
  return true;
}

XmppTask::Step MessageOutTask::ProcessStart() {
  return stanza_ && runner().SendStanza(*stanza_) ? Step::Done : Step::Error;
}

bool MessagePushTask::HandleStanza(const XmlElement& stanza) {
  if (stanza.Name() != QN_MESSAGE) return false;
  QueueStanza(stanza);
  return true;
}

XmppTask::Step MessagePushTask::ProcessStart() {
  const std::optional<XmlElement> stanza = NextStanza();
  if (!stanza) return Step::Blocked;
  if (const XmlElement* body = stanza->FirstNamed(QN_BODY))
    SignalChatMessage({Jid(stanza->Attr("from")), body->BodyText()});
  return Step::Continue;
}

}  // namespace zerb::p2p
