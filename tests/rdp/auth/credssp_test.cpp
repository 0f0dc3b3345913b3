// CredSSP against a scripted server whose NTLM is the system's, for what no real server will do.
#include "rdp/auth/credssp.h"

#include <gmock/gmock.h>

#include <future>

#include "base/text.h"
#include "der.h"
#include "support/gss_acceptor.h"
#include "support/nginx.h"
#include "support/scripted_server.h"

namespace zerb::nla {
namespace {

using namespace std::string_literals;
using test::der;
using test::derFind;
using Outcome = CredsspResult::Outcome;

// Logs on through a TLS front to a scripted server that plays the CredSSP peer with the system's
// NTLM, and checks both the outcome and what the client gave away. logOn() stores the answer for
// the client's second request, connects, authenticates and then waits for the server's report.
// Meanwhile serve() goes through the requests in order: NTLM negotiation, NTLM proof with the
// sealed public key, and lastly the delegated credentials. The tests differ in the Answer between
// the second and the third, built by echoing() under a valid seal or by saying() as fixed bytes.
const Logon kLogon{"user", "pä€" + std::string(300, 'p'), std::string(70, 'D'), "localhost"};

// The trailing field [5] is there in the successful logon too, so the client has to pass over a
// field that it has no use for.
std::string tsRequest(const std::string& fields) {
  return der(0x30, der(0xA0, der(0x02, "\x06")) + fields + der(0xA5, der(0x04, "unknown")));
}

std::string pubKeyAuth(const std::string& sealed) {
  return der(0xA3, der(0x04, sealed));
}

// Reads one element and returns its contents without tag and length; the tag is not looked at.
// Empty when the client closed before sending a header.
std::string readRequest(test::Peer& peer) {
  std::string head = peer.read(2);
  if (head.size() < 2) return {};
  size_t length = uint8_t(head[1]);
  // In the long form the low seven bits count the length bytes that follow: 82 01 0A means two of
  // them, and 0x010A = 266 bytes of contents.
  if (length & 0x80) {
    const std::string digits = peer.read(length & 0x7F);
    length = 0;
    for (const char digit : digits) length = length << 8 | uint8_t(digit);
  }
  return peer.read(length);
}

// Makes the answer to the second request from the right echo; empty hangs up.
using Answer = std::function<std::string(test::GssAcceptor&, std::string echo)>;

class CredsspTest : public testing::Test {
 protected:
  Outcome logOn(Answer answer) {
    answer_ = std::move(answer);
    // A promise hands out its future once, so each logon needs a new one; one test logs on nine
    // times with the same fixture.
    std::future<std::string> delegated = (delegated_ = {}).get_future();
    SslConnection connection = MOCANA_SSL_CONNECTION({.peer = {"localhost", front_.port()}}, 30s);
    const Outcome outcome = credssp_authenticate(*connection.socket, kLogon).outcome;
    // The socket may count as TLS after a successful logon only, not after a refusal or failure.
    EXPECT_EQ(connection.socket->isTls(), outcome == Outcome::Authenticated);
    // Closing comes before the wait: a server still reading for a third request gets its end of
    // stream here, and without that get() would not return.
    connection.socket.reset();
    credentials_ = delegated.get();
    return outcome;
  }

  // What the server received after its answer, unsealed when it is a TSCredentials.
  std::string credentials_;

 private:
  std::string serve(test::Peer& peer) {
    const auto tokenOf = [](const std::string& request) {
      return derFind(request, {0xA1, 0x30, 0x30, 0xA0, 0x04});
    };
    test::GssAcceptor ntlm;
    const std::string first = readRequest(peer);
    // The client announces version 2, so the proof expected of the server is the incremented key
    // itself, not a hash of it.
    EXPECT_THAT(first, testing::StartsWith("\xA0\x03\x02\x01\x02"));
    const std::string challenge = ntlm.accept(tokenOf(first)).value_or("");
    peer.write(tsRequest(der(0xA1, der(0x30, der(0x30, der(0xA0, der(0x04, challenge)))))));

    const std::string second = readRequest(peer);
    // This second token completes the NTLM handshake; the unwrap and wrap calls below need the
    // session keys that it yields.
    EXPECT_TRUE(ntlm.accept(tokenOf(second))) << ntlm.error();
    // The "?" keeps the string non-empty, so that the increment below has a byte to change even
    // when unsealing fails.
    std::string echo = ntlm.unwrap(derFind(second, {0xA3, 0x04})).value_or("?");
    ++echo[0];
    const std::string answer = answer_(ntlm, echo);
    if (answer.empty()) return {};
    peer.write(answer);
    const std::string third = readRequest(peer);
    // A request that cannot be unsealed is returned raw, so that whatever the client sent shows up
    // as a non-empty credentials_.
    return third.empty() ? third : ntlm.unwrap(derFind(third, {0xA2, 0x04})).value_or(third);
  }

  const test::TrustedAuthority trusted_;
  const test::NtlmAccount account_{kLogon.domain, kLogon.user, kLogon.password};
  Answer answer_;
  std::promise<std::string> delegated_;
  test::ScriptedServer server_{[this](test::Peer& peer) {
    const std::string received = serve(peer);
    // The promise is moved out first, so logOn() can put a new one into delegated_ as soon as
    // get() returns, even while set_value() is finishing here.
    std::promise<std::string>(std::move(delegated_)).set_value(received);
  }};
  // Declared after server_ because it needs its port. Both come after answer_ and delegated_, so
  // they are destroyed before the members that serve() uses.
  const test::TlsFront front_{server_.port()};
};

// The change is made before sealing, so the seal stays valid and the client can notice it only by
// comparing the key.
Answer echoing(std::function<std::string(std::string)> change) {
  return [change](test::GssAcceptor& ntlm, std::string echo) {
    return tsRequest(pubKeyAuth(ntlm.wrap(change(echo))));
  };
}

Answer saying(const std::string& answer) {
  return [answer](test::GssAcceptor&, std::string) { return answer; };
}

TEST_F(CredsspTest, DelegatesTheWholeCredentialsAfterTheRightEcho) {
  ASSERT_EQ(logOn(echoing(std::identity())), Outcome::Authenticated);
  EXPECT_EQ(derFind(credentials_, {0x30, 0xA0, 0x02}), "\x01");
  const auto text = [&](uint8_t field) {
    return fromUtf16le(asBytes(derFind(credentials_, {0x30, 0xA1, 0x04, 0x30, field, 0x04})));
  };
  // The three values need different DER length forms in UTF-16: the user is 8 bytes (short form),
  // the domain 140 (one length byte), the password 606 (two).
  EXPECT_EQ(text(0xA0), kLogon.domain);
  EXPECT_EQ(text(0xA1), kLogon.user);
  EXPECT_EQ(text(0xA2), kLogon.password);
}

TEST_F(CredsspTest, AServerThatDoesNotProveItsKeyReceivesNoCredentials) {
  const auto changed = [](std::string key, size_t at, int by) {
    key[at] = char(key[at] + by);
    return key;
  };
  // Taking 1 from the first byte undoes the increment in serve() and so returns the client's own
  // key. The change to the last byte, the cut and the tail show that the whole key and its length
  // are compared.
  const std::pair<const char*, Answer> cases[] = {
      {"another key", echoing([&](std::string key) { return changed(key, key.size() - 1, 1); })},
      {"not incremented", echoing([&](std::string key) { return changed(key, 0, -1); })},
      {"cut short", echoing([](std::string key) { return key.substr(0, 1); })},
      {"with a tail", echoing([](std::string key) { return key + "x"; })},
      {"not sealed",
       [](auto&, std::string key) { return tsRequest(pubKeyAuth(std::string(16, 1) + key)); }},
      {"no echo", saying(tsRequest(""))},
      {"a field beyond its request", saying(der(0x30, "\xA3\x82\xFF\xFF"))},
      {"an endless request", saying("\x30\x84\x7F\xFF\xFF\xFF")},
      {"no request", saying("\x03\x01x")},
  };
  for (const auto& [name, answer] : cases) {
    EXPECT_EQ(logOn(answer), Outcome::Failed) << name;
    EXPECT_EQ(credentials_, "") << name;
  }
}

TEST_F(CredsspTest, HangingUpOrAnErrorCodeIsARefusal) {
  EXPECT_EQ(logOn(saying("")), Outcome::Refused);
  // The s suffix keeps the zero bytes of the status code; as a plain C string it would end after
  // C0.
  EXPECT_EQ(logOn(saying(tsRequest(der(0xA4, der(0x02, "\xC0\x00\x00\x6D"s))))), Outcome::Refused);
  EXPECT_EQ(credentials_, "");
}

}  // namespace
}  // namespace zerb::nla
