// The XMPP stream and its tasks, fed what a real server would not send.

#include <gmock/gmock.h>

#include "p2p/xmpp/jingle_info_task.h"
#include "p2p/xmpp/message_tasks.h"
#include "p2p/xmpp/presence_tasks.h"
#include "p2p/xmpp/xmpp_engine.h"
#include "scripted_stream.h"

namespace zerb::p2p {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Error = XmppEngine::Error;

// The prefix is s and not the customary stream, so elements have to be recognised by namespace and
// not by their written name.
const std::string kHeader =
    "<s:stream xmlns='jabber:client' xmlns:s='http://etherx.jabber.org/streams' version='1.0'>";
const std::string kOfferTls =
    kHeader + "<s:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/></s:features>";
const std::string kProceed = "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";

// One mechanism per offer, so that the engine has no other to fall back on.
std::string offering(const std::string& mechanism) {
  return "<s:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>" +
         mechanism + "</mechanism></mechanisms></s:features>";
}

std::string failure(const std::string& condition) {
  return "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><" + condition + "/></failure>";
}

// Agrees to StartTls without encrypting anything. The engine then takes the next input as if it
// came through TLS, and what it writes stays readable in one string.
struct Wire : XmppOutputHandler {
  void WriteOutput(std::string_view bytes) override { written += bytes; }
  bool StartTls(const std::string&) override { return true; }
  void CloseConnection() override {}

  std::string written;
};

// Each string is one call of HandleInput, so the way the input is split is part of the case. An
// offer in the same read as the go-ahead was not protected by TLS: it must be ignored, with
// neither an error nor a password. A mechanism called "plain" is not PLAIN. The two long pieces
// make 1,200,000 characters inside an element that never closes, and the parser has to give up on
// it.
TEST(XmppEngine, SendsThePasswordOnlyOverTlsAndNamesItsFailures) {
  const std::string plain = kHeader + offering("PLAIN");
  const struct {
    std::vector<std::string> input;
    Error error;
    bool sendsPassword = false;
  } cases[] = {
      {{plain}, Error::Tls},
      {{kOfferTls, "<failure xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"}, Error::Tls},
      // Slipped in behind the go-ahead, in the clear.
      {{kOfferTls, kProceed + offering("PLAIN")}, Error::None},
      {{kOfferTls, kProceed, kHeader + offering("plain")}, Error::Auth},
      {{kOfferTls, kProceed, plain, failure("not-authorized")}, Error::Unauthorized, true},
      {{kOfferTls, kProceed, plain, failure("temporary-auth-failure")}, Error::Auth, true},
      {{"<!DOCTYPE a [<!ENTITY b 'c'>]>" + kOfferTls}, Error::Xml},
      {{"HTTP/1.1 400 Bad Request\r\n"}, Error::Xml},
      {{kHeader, "<a>" + std::string(600'000, 'x'), std::string(600'000, 'x')}, Error::Xml},
      {{kHeader + "<s:error/>"}, Error::Stream},
      {{kHeader + "</s:stream>"}, Error::ConnectionClosed},
  };
  for (const auto& expected : cases) {
    // Cut to 200 characters because one of the inputs is 600,000 long.
    SCOPED_TRACE(expected.input.back().substr(0, 200));
    Wire wire;
    // The capital T is deliberate input: a Jid folds the account to lower case, so the login is
    // made with "tim".
    XmppEngine engine(wire, Jid("Tim@example.test"), "tanstaaftanstaaf", "phone");
    engine.Connect();
    for (const std::string& input : expected.input) engine.HandleInput(input);
    EXPECT_EQ(engine.error(), expected.error);
    // The example of RFC 4616.
    EXPECT_EQ(wire.written.find(">AHRpbQB0YW5zdGFhZnRhbnN0YWFm<") != std::string::npos,
              expected.sendsPassword);
  }
}

TEST(XmppStanzaParser, ReadsBackWhatIsWrittenAByteAtATime) {
  // Line breaks and tabs are the hard part. A parser turns them into spaces in an attribute when
  // they stand there as they are, so the writer has to escape them. The last character takes two
  // bytes.
  const std::string awkward = "<a & \"b\">\r\n\t]]> \xC3\xA9";
  XmlElement written(QN_MESSAGE);
  // XML 1.0 has no way to express the character 0x01, so it comes back as the replacement
  // character, EF BF BD in UTF-8.
  written.SetAttr("id", awkward).AddElement({"urn:other", "x"}).AddText(awkward + "\x01");

  XmppStanzaParser parser;
  std::vector<XmlElement> stanzas;
  // The result is overwritten for each byte, so one stanza at the end means that it was completed
  // by the very last byte. This also splits escapes and the two-byte character between calls.
  for (char byte : kHeader + written.Str(NS_CLIENT)) stanzas = parser.Parse({&byte, 1}).stanzas;
  ASSERT_EQ(stanzas.size(), 1u);
  EXPECT_EQ(stanzas[0].Attr("id"), awkward);
  EXPECT_EQ(stanzas[0].TextNamed({"urn:other", "x"}), awkward + "\xEF\xBF\xBD");

  std::string deep;
  // Opens 20,000 nested elements and closes them all, which makes a single stanza. With the
  // presence after it the count is two. Code that called itself once per level could run out of
  // stack here.
  for (int i = 0; i < 40'000; ++i) deep += i < 20'000 ? "<a>" : "</a>";
  EXPECT_EQ(parser.Parse(deep + "<presence/>").stanzas.size(), 2u);
  // A namespace with spaces is not a proper URI, but one odd extension must not bring the whole
  // stream down.
  EXPECT_FALSE(parser.Parse("<message><x xmlns='from a stranger'/></message>").malformed);
}

TEST(Jid, ComparesAccountsAndRefusesMalformedAddresses) {
  // Only the account and the domain are folded to lower case. The first slash starts the resource,
  // which keeps its case and may contain further slashes and at signs.
  EXPECT_EQ(Jid("U@Example.Test/Re/s@x").Str(), "u@example.test/Re/s@x");
  EXPECT_TRUE(Jid("u@example.test/a").BareEquals(Jid("U@example.test")));
  EXPECT_FALSE(Jid("u@example.test").BareEquals(Jid("evil.test/u@example.test")));
  // Two empty addresses are not the same account, so a missing address never matches another
  // missing one.
  EXPECT_FALSE(Jid().BareEquals(Jid()));
  // The cases are nothing at all, an empty domain, an empty user, an empty resource, a second at
  // sign, a space and a line break.
  for (const char* malformed : {"", "u@", "@host", "u@host/", "a@b@c", "a b@host", "u@ho\nst"})
    EXPECT_FALSE(Jid(malformed).IsValid()) << malformed;
}

TEST(MessageTasks, ReportEveryBodyAndSendOne) {
  ScriptedStream stream;
  std::vector<std::string> heard;
  auto& task = stream.create<MessagePushTask>();
  task.SignalChatMessage.connect(
      [&](const Message& message) { heard.push_back(message.jid.Str() + ":" + message.message); });
  task.Start();
  // A message without a body is passed over, while an empty body is reported as empty text. An
  // error message is reported too, and with no sender its address is blank.
  stream.receive(
      "<message from='a@b/c'><body>one</body></message><message from='a@b/c'><composing/></message>"
      "<message type='error'><body>two</body></message><message from='b'><body/></message>");
  EXPECT_THAT(heard, ElementsAre("a@b/c:one", ":two", "b:"));

  auto& out = stream.create<MessageOutTask>();
  // The message has to be handed over before Start(). Afterwards the task refuses it, and the sent
  // text shows that "late" never went out.
  EXPECT_TRUE(out.SendDirected(Jid("a@b/c"), {.message = "hi"}));
  out.Start();
  EXPECT_FALSE(out.SendDirected(Jid("a@b/c"), {.message = "late"}));
  EXPECT_EQ(stream.takeSent(), R"(<message type="chat" to="a@b/c"><body>hi</body></message>)");
}

TEST(PresenceTasks, WriteAndReadAStatus) {
  // Once unavailable, the status says nothing else, and even the text "gone" is left out.
  EXPECT_EQ(PresenceOutTask::TranslateStatus({.status = "gone"}).Str(NS_CLIENT),
            R"(<presence type="unavailable"/>)");
  // The show value keeps its default, which is written as away. The empty status text still gets
  // its element.
  const Status status{.priority = -5,
                      .available = true,
                      .know_capabilities = true,
                      .phone_capability = true,
                      .is_google_client = true,
                      .version = "1.2",
                      .clientinfo = ",,,"};
  EXPECT_THAT(PresenceOutTask::TranslateStatus(status).Str(NS_CLIENT),
              testing::MatchesRegex(
                  "<presence><show>away</show><status/><priority>-5</priority><clientinfo>,,,"
                  R"(</clientinfo><c xmlns="http://jabber.org/protocol/caps" node="[^"]+" )"
                  R"(ver="1.2" ext=" voice-v1"/><x xmlns="jabber:x:delay" )"
                  R"(stamp="[0-9]{8}T[0-9:]{8}"/></presence>)"));

  ScriptedStream stream;
  std::vector<Status> seen;
  auto& task = stream.create<PresencePushTask>();
  task.SignalPresenceStatus.connect([&](const Status& read) { seen.push_back(read); });
  task.Start();
  // The status is 301 bytes long and comes back as 299: its last character is dropped whole and
  // not cut in half. "away " with a space is not a known word and reads as online, and " 7x" reads
  // as 7. The capability voice-v1x does not count as voice-v1. The version is ignored because the
  // node is another program's.
  stream.receive("<presence type='error'/><presence><status>" + std::string(299, 'x') +
                 "\xC3\xA9</status><priority> 7x</priority><show>away </show>"
                 "<c xmlns='http://jabber.org/protocol/caps' node='other' ver='9' "
                 "ext='voice-v1x video-v1'/></presence>"
                 "<presence type='unavailable'><clientinfo>a</clientinfo></presence>");
  // Three presences went in, and the one of type error is not reported.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status.size(), 299u);
  EXPECT_EQ(seen[0].priority, 7);
  EXPECT_EQ(seen[0].show, Status::Show::Online);
  EXPECT_EQ(seen[0].version, "");
  EXPECT_TRUE(seen[0].video_capability && !seen[0].phone_capability);
  EXPECT_TRUE(!seen[1].available && seen[1].clientinfo.empty());
}

TEST(JingleInfoTask, BelievesOnlyTheOwnServerAndAccount) {
  ScriptedStream stream;
  std::vector<RelayInfo> reports;
  auto& task = stream.create<JingleInfoTask>();
  task.SignalRelayInfo.connect([&](const RelayInfo& info) { reports.push_back(info); });
  task.RefreshJingleInfoNow();
  task.Start();
  EXPECT_EQ(stream.takeSent(), R"(<iq type="get" id="1"><query xmlns="google:jingleinfo"/></iq>)");

  // Begins with the bracket that closes the iq's tag, so that each sender below can bring its own
  // attributes.
  const std::string answer =
      "><query xmlns='google:jingleinfo'><stun><server host='a' udp='3478'/><server host='b'/>"
      "</stun><relay><token>t</token><server udp='1'/><server host='r'/></relay></query></iq>";
  // Even with the right id, a stranger's result must not use up the open query, which is still
  // answered further down.
  stream.receive("<iq type='result' id='1' from='other@example.test'" + answer);
  stream.receive("<iq type='set' id='2' from='other@example.test/x'" + answer);
  EXPECT_TRUE(reports.empty());
  EXPECT_THAT(stream.takeSent(), HasSubstr("service-unavailable"));

  // A result without a sender comes from the account's own server. The push after it is believed
  // because its sender has the same account.
  stream.receive("<iq type='result' id='1'" + answer);
  stream.receive("<iq type='set' id='3' from='u@example.test/x'" + answer);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].token, "t");
  // The servers that lack a host or a port are skipped, and the complete ones beside them are
  // kept.
  EXPECT_THAT(reports[0].relayHosts, ElementsAre("r"));
  EXPECT_THAT(reports[0].stunHosts, ElementsAre(SocketAddress{"a", 3478}));
}

}  // namespace
}  // namespace zerb::p2p
