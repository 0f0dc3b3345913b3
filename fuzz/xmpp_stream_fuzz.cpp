// What a chat server can send: once to an engine that is signing in, and once as stanzas to the
// tasks and the session manager. The loop is never turned, so no candidate causes any traffic.

#include "base/text.h"
#include "p2p/connection_table.h"
#include "p2p/xmpp/jingle_info_task.h"
#include "p2p/xmpp/message_tasks.h"
#include "p2p/xmpp/presence_tasks.h"
#include "p2p/xmpp/xmpp_engine.h"

namespace {

using namespace zerb;
using namespace zerb::p2p;

struct Discard : XmppOutputHandler {
  void WriteOutput(std::string_view) override {}
  bool StartTls(const std::string&) override { return true; }
  void CloseConnection() override {}
};

struct OpenStream : TaskRunner {
  const Jid& jid() const override { return own; }
  void WakeTasks() override {}

  // Whatever a peer makes us say must be well-formed, or the server would cut us off.
  bool SendStanza(const XmlElement& stanza) override {
    if (XmppStanzaParser().Parse("<s>" + stanza.Str()).stanzas.size() != 1) __builtin_trap();
    return true;
  }

  Jid own{"u@x/near"};
};

void signIn(std::string_view input) {
  Discard output;
  XmppEngine engine(output, Jid("u@x"), "secret", "near");
  engine.Connect();
  for (std::string_view line : split(input, '\n')) engine.HandleInput(line);
}

void receiveStanzas(std::string_view input) {
  MessageLoop loop;
  OpenStream stream;
  HttpPortAllocator allocator(loop, {.localAddresses = {"127.0.0.1"}});
  SessionManager manager(stream, allocator);
  P2PSessionClient client(loop, manager);
  ConnectionTable table(loop, [] {
    return ConnectionHooks{[](int, ControlId, const ControlDetail&) {}, [](int, ByteSpan) {},
                           [](std::string_view) {}, [](int port) { return port != 0; }};
  });
  table.open(client);
  stream.create<JingleInfoTask>().Start();
  stream.create<PresencePushTask>().Start();
  stream.create<MessagePushTask>().Start();
  stream.create<SessionManagerTask>(manager).Start();

  XmppStanzaParser parser;
  parser.Parse("<s xmlns='jabber:client'>");
  for (const XmlElement& stanza : parser.Parse(input).stanzas) {
    stream.dispatchStanza(stanza);
    stream.RunTasks();
  }
  manager.destroyAll("done");
  if (!table.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = asText({data, size});
  signIn(input);
  receiveStanzas(input);
  return 0;
}
