// An open XMPP stream whose far end is played by the test.
#pragma once

#include <utility>

#include "p2p/xmpp/xmpp_stanza_parser.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

class ScriptedStream : public TaskRunner {
 public:
  ScriptedStream() { parser_.Parse("<stream xmlns='jabber:client'>"); }

  const Jid& jid() const override { return jid_; }
  bool SendStanza(const XmlElement& stanza) override {
    sent_ += stanza.Str(NS_CLIENT);
    return true;
  }
  void WakeTasks() override {}

  void receive(std::string_view xml) {
    for (const XmlElement& stanza : parser_.Parse(xml).stanzas) dispatchStanza(stanza);
    // Twice, since one task may wake an earlier one.
    RunTasks();
    RunTasks();
  }

  // The XML sent since the last call.
  std::string takeSent() {
    RunTasks();
    return std::exchange(sent_, {});
  }

 private:
  Jid jid_{"u@example.test/near"};
  XmppStanzaParser parser_;
  std::string sent_;
};

}  // namespace zerb::p2p
