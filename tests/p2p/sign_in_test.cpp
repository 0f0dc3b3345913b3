// Signing in and staying so, against a real chat server.

#include <future>

#include "base/log.h"
#include "crypto/trust.h"
#include "library_fixture.h"
#include "support/companion.h"
#include "support/ports.h"
#include "support/scripted_server.h"

namespace zerb::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class SignIn : public LibraryFixture {
 protected:
  // The log sink and the asker may hold lambdas that capture this fixture. They are removed here,
  // after the client has been shut down and before counted_ goes away.
  ~SignIn() override {
    orvane_destroy(-1);
    setLogSink({});
    trust::setAsker({});
  }

  // Atomic because callbacks of the library raise it while the test's thread polls it.
  std::atomic<int> counted_ = 0;
};

TEST_F(SignIn, ReportsPresencesAndTheSignOut) {
  const XmppServer server;
  chatHost_ = "localhost";
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  ASSERT_TRUE(waitUntil([&] { return presences().size() == 1; }));
  // The pair is copied, so the address can still be used at the end, when the client is gone.
  const auto [ownAddress, ownText] = *presences().begin();
  EXPECT_THAT(ownAddress, testing::StartsWith("u@example.test/kxr"));
  EXPECT_EQ(ownText, "online,,,,,1.0.0.66");

  // A second device of the account does not evict the first.
  Companion companion(server, {.rdpPort = 3389, .vncPort = 5900});
  ASSERT_TRUE(waitUntil([&] { return presences().contains(companion.address()); }));
  EXPECT_EQ(presences()[companion.address()],
            "online,02:00:00:00:00:01,Study PC,3389,5900,WIN-2.1.8,0,1.0.0.66");
  companion.leave();
  // A device that leaves keeps its entry, and only the text changes to "offline".
  EXPECT_TRUE(waitUntil([&] { return presences()[companion.address()] == "offline"; }));
  EXPECT_EQ(orvane_checkconnectivity(), 1);

  // Ending the sign-in with 0 is reported as a failed sign-on. After the call with -1 the
  // functions below still answer, but only with their failure values.
  orvane_destroy(0);
  EXPECT_EQ(awaitSignOn(), kSignOnFailed);
  orvane_destroy(-1);
  int id = -1;
  EXPECT_EQ(orvane_checkconnectivity(), 0);
  EXPECT_EQ(orvane_registerrecvdata({}), -1);
  EXPECT_EQ(orvane_connect(ownAddress, &id, 5900, "phone", false, false), -1);
}

TEST_F(SignIn, TellsItsFailuresApart) {
  const XmppServer server;
  EXPECT_EQ(signIn(server.port(), "u@example.test", "wrong"), kSignOnUnauthorized);
  EXPECT_EQ(signIn(server.port(), "u@elsewhere.test"), kSignOnFailed);
  // Nothing listens on this port, and the web probe still finds a network, so the server gets the
  // blame.
  EXPECT_EQ(signIn(freePort()), kSignOnServerUnreachable);

  const ScriptedServer untouched(ScriptedServer::staySilent);
  // An address without a user part fails before anything is dialled, as the connection count
  // shows.
  EXPECT_EQ(signIn(untouched.port(), "example.test"), kSignOnFailed);
  EXPECT_EQ(untouched.connectionCount(), 0);

  chatHost_ = "[not an address]";
  // A host that cannot be resolved fails within the call itself, so no report follows.
  EXPECT_EQ(startSignIn(server.port()), kSignOnNoInternet);
  chatHost_ = "127.0.0.1";
  options_.webProbeHost = "[not an address]";
  // The port is as dead as in the earlier case, but now the web probe fails too. That alone turns
  // "server unreachable" into "no internet".
  EXPECT_EQ(signIn(freePort()), kSignOnNoInternet);
  EXPECT_EQ(count(ControlId::SignOn), 0u);
}

TEST_F(SignIn, SendsNoPasswordUntilTheCertificateIsAccepted) {
  // Good for the address that is dialled, but not for the account's domain.
  const XmppServer server({.certificate = testAuthority().issue({.host = "localhost"})});
  // Zero means only that the attempt is under way; its outcome arrives as a report. No asker is
  // set yet, so the certificate is refused without a question.
  ASSERT_EQ(startSignIn(server.port()), 0);
  const auto refusal = awaitReport(ControlId::SignOn);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->detail.value, kSignOnFailed);
  EXPECT_TRUE(refusal->detail.certificateRefused);

  // An open question does not hold up a sign-out.
  trust::setAsker([this](const auto&) { ++counted_; });
  ASSERT_EQ(startSignIn(server.port()), 0);
  ASSERT_TRUE(waitUntil([&] { return counted_ == 1; }));
  orvane_destroy(-1);
  EXPECT_EQ(awaitSignOn(), kSignOnFailed);
  EXPECT_THAT(server.log(), Not(HasSubstr("<auth")));

  trust::setAsker([](const auto& question) { question->answer(true); });
  EXPECT_EQ(signIn(server.port()), kSignOnOk);
  // The same search now finds the login, which shows that its absence above was not merely a gap
  // in the log.
  EXPECT_THAT(server.log(), HasSubstr("<auth"));
}

TEST_F(SignIn, GivesUpOnAServerThatHangsUpDuringTheHandshake) {
  const ScriptedServer server([](Peer& client) {
    client.readUntil(">");
    client.write(
        "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
        "version='1.0'><stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"
        "</stream:features>");
    client.readUntil(">");
    client.write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
    // Reading a little more lets the client begin its TLS handshake, so the connection breaks in
    // the middle of it and not before.
    client.readSome();
  });
  EXPECT_EQ(signIn(server.port()), kSignOnFailed);
}

TEST_F(SignIn, KeepAliveHoldsWhileTheServerAnswersAndSignsOutWhenItFallsSilent) {
  const XmppServer server;
  // The client reaches the server through this tap, which can later hold back the server's answers
  // while the connection stays open.
  TcpTap tap(server.port());
  setLogSink([this](LogLevel, std::string_view line) {
    if (line.ends_with("The chat server has answered")) ++counted_;
  });
  TestClock clock;
  ASSERT_EQ(signIn(tap.port()), kSignOnOk);
  ASSERT_TRUE(waitUntil([&] { return !presences().empty(); }));
  for (int round = 1; round <= 4; ++round) {
    clock.advance(60s);
    // Each answer must arrive before the clock moves on. The exact count also shows one answer for
    // each minute, four after the fourth round.
    ASSERT_TRUE(waitUntil([&] { return counted_ == round; }));
  }
  EXPECT_EQ(count(ControlId::SignOn), 0u);

  tap.stallServerAfter(0);
  // The time limit is not spelled out here: the clock moves one second per poll until the sign-out
  // is reported.
  EXPECT_TRUE(waitUntil([&] {
    clock.advance(1s);
    return count(ControlId::SignOn) == 1;
  }));
  EXPECT_NE(awaitSignOn(), kSignOnOk);
}

TEST_F(SignIn, AProbeThatTheSignOutCutsShortHasNotSucceeded) {
  const XmppServer server;
  TcpTap tap(server.port());
  ASSERT_EQ(signIn(tap.port()), kSignOnOk);
  // Waiting for the presence lets the sign-in's own traffic pass, so that growth in the count
  // below points to the probe.
  ASSERT_TRUE(waitUntil([&] { return !presences().empty(); }));
  tap.stallServerAfter(0);
  const size_t sentBefore = tap.fromClient().size();
  // The call blocks until an answer comes, and none will, so it runs on a thread of its own.
  auto probe = std::async(std::launch::async, orvane_checkconnectivity);
  // The probe must really be waiting before the sign-out; otherwise it could find no client and
  // return 0 for another reason.
  ASSERT_TRUE(waitUntil([&] { return tap.fromClient().size() > sentBefore; }));
  orvane_destroy(0);
  EXPECT_EQ(probe.get(), 0);
}

TEST_F(SignIn, SignsInAgainAfterTheServerWasKilled) {
  XmppServer server;
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  server.kill();
  // The dying server's listener may or may not take the reachability probe.
  EXPECT_THAT(awaitSignOn(), testing::AnyOf(kSignOnServerUnreachable, kSignOnFailed));
  server.start();
  EXPECT_EQ(signIn(server.port()), kSignOnOk);

  // A client that is replaced reports nothing more.
  EXPECT_EQ(signIn(server.port()), kSignOnOk);
  EXPECT_EQ(orvane_checkconnectivity(), 1);
  EXPECT_EQ(count(ControlId::SignOn), 0u);
}

}  // namespace
}  // namespace zerb::test
