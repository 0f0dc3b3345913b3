// Session signalling, with the peer's stanzas and datagrams written out by hand.

#include <gmock/gmock.h>

#include <regex>

#include "p2p/connection_table.h"
#include "scripted_stream.h"
#include "support/chat_device.h"

namespace zerb::p2p {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kPeer = "u@example.test/far";
const std::string kKey = "AAECAwQFBgcICQoLDA0ODw==";

// Passing another root keeps the namespace but changes the element's name, which yields a
// description that cannot be read.
std::string content(const std::string& fields, const std::string& root = "description") {
  return "<content name='main'><" + root + " xmlns='urn:x-orvane:p2p:1'>" + fields + "</" + root +
         "></content>";
}

// Sets the flag and the key together, so a test can pair the flag with a key of the wrong length.
std::string secureWith(const std::string& key) {
  return "<secure-channel>encrypt</secure-channel><privatekey>" + key + "</privatekey>";
}

// Takes the first match in the text. The leading space keeps a search for id from matching the end
// of sid. If nothing matches, match[1] is an unmatched group and converts to an empty string.
std::string attribute(const std::string& xml, const std::string& name) {
  std::smatch match;
  std::regex_search(xml, match, std::regex(" " + name + "=\"([^\"]*)"));
  return match[1];
}

// The session machinery on a loop that the test turns.
class Signalling : public testing::Test, public test::P2PRecorder {
 protected:
  // The test's own thread becomes the loop's thread, so callbacks run only while runUntil turns
  // the loop. The session task is started before the table opens the client.
  Signalling() {
    loop_.adoptCurrentThread();
    stream_.create<SessionManagerTask>(manager_).Start();
    table_.open(client_);
  }

  // Turns the loop until the condition holds.
  bool runUntil(const std::function<bool()>& condition) {
    // Each pass turns the loop without waiting, then moves what the stream has sent to the end of
    // sent_. Nothing reaches sent_ in any other way, so a test must come through here before it
    // looks at a reply.
    return test::waitUntil([&] {
      loop_.runOnce(0s);
      sent_ += stream_.takeSent();
      return condition();
    });
  }
  // Searches everything gathered since sent_ was last cleared. Text from an earlier step would
  // satisfy it at once, so tests clear sent_ between cases.
  bool sends(const std::string& text) {
    return runUntil([&] { return sent_.find(text) != std::string::npos; });
  }

  // Speaks as the peer within the session named by sid_. After offer() that is the library's own
  // session; before it, the peer's "s1".
  void receive(const std::string& action, const std::string& body = "",
               const std::string& from = kPeer) {
    stream_.receive("<iq type='set' id='p' from='" + from +
                    "'><jingle xmlns='urn:xmpp:jingle:1' action='" + action + "' sid='" + sid_ +
                    "'>" + body + "</jingle></iq>");
  }

  // Clearing sent_ first means that the sid read below belongs to this offer and not to an earlier
  // one. Keeping it in sid_ aims later receive() calls at the new session. The result is the
  // number under which the recorder files this connection's reports.
  int offer(bool secure) {
    int id = -1;
    sent_.clear();
    table_.connect(kPeer, {.connectionType = "rdp/vnc", .secure = secure}, &id);
    EXPECT_TRUE(sends("session-initiate"));
    sid_ = attribute(sent_, "sid");
    return id;
  }

  // The order of these members matters: the later ones are built with references to the earlier
  // ones, so those must be constructed first and destroyed last.
  MessageLoop loop_;
  ScriptedStream stream_;
  HttpPortAllocator allocator_{loop_, {.localAddresses = {"127.0.0.1"}}};
  SessionManager manager_{stream_, allocator_};
  P2PSessionClient client_{loop_, manager_};
  ConnectionTable table_{loop_, [this] {
                           return ConnectionHooks{callbacks().onStatus, callbacks().onData,
                                                  [](std::string_view) {},
                                                  [](int) { return true; }};
                         }};
  std::string sent_;
  std::string sid_ = "s1";
};

TEST(Description, HasItsFixedFormAndIsReadLeniently) {
  const P2PSessionDescription offer{"virtualchannel", "-1", "ZERBB", "u@x",
                                    "<pw>",           kKey, true,    101};
  EXPECT_EQ(WriteContent(offer).Str(),
            R"(<description xmlns="urn:x-orvane:p2p:1"><manifest><file size="8976">)"
            "<name>orvane_client</name></file></manifest>"
            "<connectiontype>virtualchannel</connectiontype><destport>-1</destport>"
            "<clientname>ZERBB</clientname><username>u@x</username><password>&lt;pw&gt;</password>"
            "<secure-channel>encrypt</secure-channel>"
            "<compression-enabled>no-compress</compression-enabled>"
            "<session-protocol>101</session-protocol><privatekey>" +
                kKey + "</privatekey><protocol><http/></protocol></description>");
  EXPECT_EQ(ParseContent(WriteContent(offer)), offer);
  EXPECT_FALSE(ParseContent(XmlElement({"urn:other", "description"})));

  // Decoding stops at the first character outside the base64 alphabet, and a pad sign or a space
  // counts as one. Only whole bytes are kept: "YW" carries 12 bits and gives one byte, "YWI"
  // carries 18 and gives two, and "Y" carries 6 and gives none.
  const std::pair<const char*, const char*> keys[] = {
      {"YWJj", "abc"}, {"YW=Jj", "a"}, {"YW Jj", "a"}, {"YWI", "ab"}, {"Y", ""}};
  for (const auto& [text, bytes] : keys)
    EXPECT_EQ(asText(P2PSessionDescription{.privateKey = text}.decodedKey()), bytes) << text;

  // A flag holds only for its exact word; the protocol is the number the text starts with.
  struct Field {
    // A row states only what differs from the defaults, so each one also checks that the other two
    // fields stay false or zero.
    const char* name;
    const char* text;
    bool secure = false;
    bool compression = false;
    int protocol = 0;
  };
  // Case and trailing spaces spoil a flag, while the number may have a space before it and letters
  // after it. Text that does not begin with a number reads as 0.
  const Field fields[] = {{"secure-channel", "encrypt", true},
                          {"secure-channel", "Encrypt"},
                          {"compression-enabled", "compress", false, true},
                          {"compression-enabled", "compress "},
                          {"session-protocol", "101abc", false, false, 101},
                          {"session-protocol", " 101", false, false, 101},
                          {"session-protocol", "abc"},
                          {"session-protocol", ""}};
  for (const Field& field : fields) {
    XmlElement description({NS_ORVANE_P2P, "description"});
    description.AddElement({NS_ORVANE_P2P, field.name}).AddText(field.text);
    const std::optional<P2PSessionDescription> read = ParseContent(description);
    ASSERT_TRUE(read) << field.name;
    EXPECT_EQ(read->secure, field.secure) << field.name << "=" << field.text;
    EXPECT_EQ(read->compression, field.compression) << field.name << "=" << field.text;
    EXPECT_EQ(read->sessionProtocol, field.protocol) << field.name << "=" << field.text;
  }
}

TEST_F(Signalling, AnswersAnOfferAfterItsFirstCandidates) {
  // This offer names no session protocol, yet the answer below states 101.
  receive("session-initiate",
          content(secureWith(kKey) + "<compression-enabled>compress</compression-enabled>"));
  ASSERT_TRUE(sends("session-accept"));
  // The pattern runs across all that was sent, so it checks the order too: the request is
  // acknowledged, a candidate goes out, and only then comes the acceptance. A key of 22 base64
  // characters and two pad signs is 16 bytes long.
  EXPECT_THAT(sent_, testing::ContainsRegex(
                         R"(type="result".*name="private-1".*transport-info.*ufrag=.*)"
                         R"(ip="127.0.0.1".*type="host".*session-accept.*<connectiontype/>.*)"
                         ">encrypt<.*>compress<.*>101<.*<privatekey>[A-Za-z0-9+/]{22}==<"));
  // The answer has to carry a key of its own and not echo the one offered.
  EXPECT_THAT(sent_, Not(HasSubstr(kKey)));
}

// The second address looks like the account, but its domain is evil.test and the rest is only a
// resource. A comparison that merely searched for the account's text would accept it. The last key
// has the right form but is too short: eight characters with one pad sign hold five bytes.
TEST_F(Signalling, RefusesOffersThatItCannotServe) {
  const struct {
    std::string from;
    std::string body;
    std::string answer;
  } cases[] = {
      {"other@example.test/far", content(""), "<decline/>"},
      {"evil.test/u@example.test", content(""), "<decline/>"},
      {kPeer, "<content name='a'><description xmlns='urn:video'/></content>", "unsupported"},
      {kPeer, content("", "other"), "is incompatible"},
      {kPeer, content(secureWith("c2hvcnQ=")), "is incompatible"},
  };
  for (const auto& refused : cases) {
    sent_.clear();
    receive("session-initiate", refused.body, refused.from);
    // All cases use the same sid, so the table must be empty again before the next offer arrives.
    ASSERT_TRUE(sends("session-terminate") && runUntil([&] { return table_.empty(); }));
    EXPECT_THAT(sent_, HasSubstr(refused.answer));
    // A refused caller must not learn this machine's network addresses.
    EXPECT_THAT(sent_, Not(HasSubstr("candidate")));
  }
}

TEST_F(Signalling, DeclinesAnOfferWhenTheTableIsFull) {
  for (int i = 0; i < kMaxOrvaneConnections; ++i) offer(false);
  // A new sid makes this a further session and not a message for one of those that fill the table.
  sid_ = "one too many";
  receive("session-initiate", content(""));
  EXPECT_TRUE(sends("<decline/>"));
  // Turning the newcomer away must leave the existing connections alone.
  EXPECT_EQ(count(ControlId::Closed), 0u);
}

TEST_F(Signalling, OnlyThePeerCanAnswerOrEndASession) {
  const int id = offer(true);
  // The first id in the text is that of the offer's own stanza. With it the strangers can forge an
  // error reply to exactly that request.
  const std::string offerId = attribute(sent_, "id");
  // One stranger has another account, the other has the right account but another resource.
  // Sharing the account is enough to make an offer, but not to speak for a session that is already
  // under way.
  for (const std::string stranger : {"other@example.test/far", "u@example.test/third"}) {
    sent_.clear();
    stream_.receive("<iq type='error' id='" + offerId + "' from='" + stranger + "'/>");
    receive("session-accept", content(secureWith(kKey)), stranger);
    receive("session-terminate", "", stranger);
    EXPECT_TRUE(sends("item-not-found"));
    EXPECT_THAT(sent_, Not(HasSubstr(R"(type="result")")));
  }
  EXPECT_EQ(count(ControlId::Closed), 0u);

  // The same session ends at once when the word comes from the peer itself, which shows that the
  // strangers' stanzas left it intact.
  receive("session-info", "<complete xmlns='urn:x-orvane:p2p:1'/>");
  ASSERT_TRUE(runUntil([&] { return table_.empty(); }));
  EXPECT_TRUE(awaitReport(ControlId::Closed, id));
}

TEST_F(Signalling, AnAnswerOnOtherTermsFailsAndSaysSo) {
  // In turn: encryption was offered but the answer leaves it out, the answer claims encryption
  // that was not offered, the key has the wrong length, and the answer has no content at all.
  const std::pair<bool, std::string> cases[] = {{true, content("")},
                                                {false, content(secureWith(kKey))},
                                                {true, content(secureWith("c2hvcnQ="))},
                                                {false, ""}};
  for (const auto& [secure, answer] : cases) {
    const int id = offer(secure);
    receive("session-accept", answer);
    ASSERT_TRUE(sends("session-terminate") && runUntil([&] { return table_.empty(); })) << answer;
    // The user must see a failure with a reason, not an ordinary close.
    const auto failure = awaitReport(ControlId::Failed, id);
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->detail.text, HasSubstr("incompatible"));
  }
}

// The peer has a stream of its own but none of the session's code, and writes bytes as they are.
class RawPeer : public Signalling {
 protected:
  // Up to where the peer's stream is open. It names no protocol number, as an old peer would not.
  int connectCompressed() {
    const int id = offer(false);
    // The peer's candidates travel inside ordinary signalling. offer() has already run by now, so
    // sid_ names the right session.
    path_.SignalCandidatesReady.connect([this](const IceOffer& candidates) {
      receive("transport-info",
              "<content name='main'>" + writeTransport(candidates).Str() + "</content>");
    });
    channel_.SignalEvent.connect([this](int events) { events_ |= events; });
    sent_.clear();
    receive("session-accept", content("<compression-enabled>compress</compression-enabled>"));
    // Waits for the closing tag, since the text is parsed next and a stanza cut in half would
    // yield no candidates.
    EXPECT_TRUE(sends("</transport>"));
    // The parser takes the outermost element for the stream and returns its children, so the
    // gathered stanzas need a wrapper around them.
    for (const XmlElement& iq : XmppStanzaParser().Parse("<all>" + sent_).stanzas)
      if (const XmlElement* jingle = iq.FirstNamed(QN_JINGLE))
        path_.addRemoteCandidates(*parseTransport(jingle->children()[0].children()[0]));
    EXPECT_TRUE(runUntil([&] { return events_ & SE_OPEN; }));
    return id;
  }

  // Both objects use the fixture's loop and allocator, so runUntil drives the two ends of the
  // connection together. The path must be declared first because the channel is built on it.
  IceChannel path_{allocator_, false};
  PseudoTcpChannel channel_{loop_, path_, false};
  int events_ = 0;
};

TEST_F(RawPeer, AnOldPeerMustSayItIsReadyAndBadCompressedDataEndsTheConnection) {
  const int id = connectCompressed();
  // The zlib header, "hello" as a stored block, and a sync flush.
  channel_.WriteAll(*fromHex("7801 000500faff 68656c6c6f 000000ffff"));
  ASSERT_TRUE(sends("<established"));
  // The library has announced itself but the peer has not, so neither the connection nor its data
  // may be reported yet.
  EXPECT_EQ(count(ControlId::Established) + dataWaiting(id), 0u);
  receive("session-info", "<established xmlns='urn:x-orvane:p2p:1'/>");
  EXPECT_EQ(count(ControlId::Established), 1u);
  // The bytes that came early were held back and are delivered now, not lost.
  ASSERT_TRUE(runUntil([&] { return dataWaiting(id) == 5; }));
  EXPECT_EQ(asText(awaitData(id, 5)), "hello");

  // After the flush a new block is due. Its first three bits are all ones, which gives block type
  // 3, a type that deflate does not allow.
  channel_.WriteAll(*fromHex("ffffffff"));
  EXPECT_TRUE(sends("session-terminate"));
  EXPECT_TRUE(runUntil([&] { return table_.empty(); }));
}

}  // namespace
}  // namespace zerb::p2p
