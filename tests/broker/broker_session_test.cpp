/*
 * Drives a broker session against a scripted broker, from the first configuration request through
 * the sign-in screens to a desktop's address and the logout. The scripted broker records its
 * requests, and the tests compare those steps with the results and messages that the session
 * returns. A session moves forward only in order: view_init(), then whichever token prompts come
 * up, then view_signon(), then view_getHostByName(). The connect() helper keeps to that order for
 * all the tests.
 */
#include "broker/broker_session.h"

#include <gmock/gmock.h>

#include "base/log.h"
#include "support/scripted_broker.h"

namespace zerb::broker {
namespace {

using Purpose = ViewBrokerSession::Purpose;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// A stop signal that is never requested, for calls that should run to their own end.
const StopSignal kNever;

BrokerSettings settingsFor(const test::ScriptedBroker& broker, const std::string& password) {
  return {.url = "https://localhost:" + std::to_string(broker.port()),
          .secure = true,
          .credentials = {"ann", password, "CORP"}};
}

// The content goes in unescaped, because callers pass nested elements: reply("desktops", "x")
// gives <broker><desktops>x</desktops></broker>.
std::string reply(const std::string& operation, const std::string& content) {
  return "<broker><" + operation + ">" + content + "</" + operation + "></broker>";
}

// An authentication screen whose parameters have these values.
std::string screen(const std::string& name, const std::vector<std::string>& values = {}) {
  // Each value gets a parameter of its own, always named error. Two values thus make two
  // parameters, in the order given.
  std::string text = "<authentication><screen><name>" + name + "</name><params>";
  for (const std::string& value : values) {
    text += "<param><name>error</name><values><value>" + value + "</value></values></param>";
  }
  return text + "</params></screen></authentication>";
}

std::string partial(const std::string& name, const std::vector<std::string>& values = {}) {
  return reply("submit-authentication", "<result>partial</result>" + screen(name, values));
}

// Answers each prompt once, and goes as far as it can.
ViewResult connect(ViewBrokerSession& session, const std::string& desktop = "Office & Mail") {
  // Each step runs only if the one before it returned the matching result. A prompt that comes
  // back after its answer therefore falls through to the end and is returned as it is. The
  // disclaimer needs no answer here, since view_init() deals with it.
  ViewResult result = session.view_init(kNever);
  if (result == ViewResult::NeedsPasscode) result = session.view_securid_login("1111", kNever);
  if (result == ViewResult::NeedsNextToken) result = session.submitNextToken("2222", kNever);
  if (result == ViewResult::Ok) result = session.view_signon(Purpose::Connect, kNever);
  return result == ViewResult::Ok ? session.view_getHostByName(desktop, kNever) : result;
}

TEST(BrokerSession, SignsInThroughEveryScreenAndLogsNoSecret) {
  const test::TrustedAuthority trusted;
  // The umlaut and the markup characters must survive encoding and escaping. As &amp; each
  // ampersand takes five characters, so the 300 grow to 1500 in the request.
  const std::string password = "a;b<ü" + std::string(300, '&');
  const test::ScriptedBroker broker(
      {.password = password, .disclaimer = true, .passcode = "1111", .nextToken = "2222"});
  std::string logged;
  // The sink refers to the local string above, so it has to be removed before this test returns.
  setLogSink([&](LogLevel, std::string_view line) { logged += line; });

  ViewBrokerSession session(settingsFor(broker, password));
  EXPECT_EQ(connect(session), ViewResult::Ok) << session.message();
  EXPECT_THAT(session.domains(), ElementsAre("CORP", "LAB;2"));
  EXPECT_THAT(session.desktopNames(), ElementsAre("Office & Mail", "Build"));
  EXPECT_EQ(session.connection().address, "127.0.0.1");
  EXPECT_EQ(session.connection().password, "one;time");
  EXPECT_EQ(session.tunnelDestination(), "desk7.corp.test:3389");
  session.view_logout(kNever);
  setLogSink({});

  // An assertion rather than an expectation, because requests()[9] below relies on these eleven
  // steps; index 9 is get-desktop-connection.
  ASSERT_THAT(
      broker.steps(),
      ElementsAre("get-configuration", "disclaimer", "securid-passcode", "securid-nexttokencode",
                  "windows-password", "get-tunnel-connection", "tunnel", "get-desktops",
                  "get-user-global-preferences", "get-desktop-connection", "do-logout"));
  for (const auto& [step, head, body] : broker.requests()) {
    // The cookie first arrives in the reply to get-configuration, so that request can't carry it,
    // and the tunnel request must not.
    const bool inSession = step != "get-configuration" && step != "tunnel";
    EXPECT_EQ(head.find("Cookie: JSESSIONID=4F2A\r\n") != std::string::npos, inSession) << step;
  }
  EXPECT_THAT(broker.requests()[9].body,
              AllOf(HasSubstr(R"(<info name="LoggedOn_Domainname">CORP</info>)"),
                    HasSubstr(R"(<info name="Windows_Timezone">timezone</info>)")));
  // The session object still exists here, so it is the logout that has to close the connections,
  // the tunnel's included.
  EXPECT_TRUE(test::waitUntil([&] { return broker.openConnections() == 0; }));
  // The first is only the start of the password, so a line that logs it shortened is caught too.
  for (const char* secret : {"a;b", "one;time", "1111", "4F2A", "6F1B0C52"}) {
    EXPECT_THAT(logged, Not(HasSubstr(secret)));
  }
}

TEST(BrokerSession, NoFailedStepPassesAsSuccess) {
  const test::TrustedAuthority trusted;
  const std::string refusal = "<result>error</result><user-message>No.</user-message>";
  const std::string brokerError = "<broker><result>error</result></broker>";
  // Each case replaces the reply to one step. The message is empty where the reply has no text for
  // the user. An ok result is not enough by itself: it fails with a screen that the session can't
  // answer, with closing tags missing, or without connection details. For a PIN change, a PIN the
  // user must choose passes on the text, while an assigned one is kept out of the message.
  const struct {
    std::string step, reply, message;
  } cases[] = {
      {"get-configuration", reply("configuration", refusal), "No."},
      {"get-configuration", reply("configuration", "<result>ok</result>" + screen("cert-auth")),
       ""},
      {"disclaimer", partial("windows-password", {"Locked."}), "Locked."},
      {"securid-passcode", brokerError, ""},
      {"securid-passcode", partial("securid-pinchange", {"MUST_CHOOSE_PIN", "New PIN"}), "New PIN"},
      {"securid-passcode", partial("securid-pinchange", {"CANNOT_CHOOSE_PIN", "4711"}), ""},
      {"securid-nexttokencode", reply("submit-authentication", refusal), "No."},
      {"windows-password", partial("windows-password-expired", {"Expired."}), "Expired."},
      {"windows-password", "<broker><submit-authentication><result>ok</result>", ""},
      {"get-tunnel-connection", brokerError, ""},
      {"tunnel", "not a tunnel", ""},
      {"get-desktops", reply("desktops", refusal), "No."},
      {"get-desktop-connection", reply("desktop-connection", "<result>ok</result>"), ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.step + ": " + test.reply);
    // With the disclaimer and both token prompts switched on, a sign-in passes through each step
    // named in the table, so each replacement is reached.
    const test::ScriptedBroker broker({.disclaimer = true,
                                       .passcode = "1111",
                                       .nextToken = "2222",
                                       .replies = {{test.step, test.reply}}});
    {
      // The session ends with this block, so the connection count below also shows that a failure
      // leaves nothing open.
      ViewBrokerSession session(settingsFor(broker, "secret"));
      EXPECT_EQ(connect(session), ViewResult::Failed);
      EXPECT_EQ(session.message(), test.message);
    }
    // Read after the session is gone: neither the failure nor the destruction may send another
    // step.
    EXPECT_EQ(broker.steps().back(), test.step);
    EXPECT_TRUE(test::waitUntil([&] { return broker.openConnections() == 0; }));
  }
}

TEST(BrokerSession, AWrongPasscodeStartsAgainAndABypassNeedsNoTunnel) {
  const test::ScriptedBroker broker(
      {.passcode = "1111", .desktopPort = 3390, .bypassTunnel = true});
  // Without a scheme the address means plain HTTP, so this test needs no trusted authority.
  ViewBrokerSession session({.url = "localhost:" + std::to_string(broker.plainPort()),
                             .credentials = {"ann", "secret", "CORP"}});
  ASSERT_EQ(session.view_init(kNever), ViewResult::NeedsPasscode);
  // A wrong passcode is no failure. The session fetches the configuration anew and asks again,
  // which accounts for the second get-configuration.
  EXPECT_EQ(session.view_securid_login("0000", kNever), ViewResult::NeedsPasscode);
  EXPECT_THAT(broker.steps(),
              ElementsAre("get-configuration", "securid-passcode", "get-configuration"));

  // Starts over with view_init() on the same session, which must be usable again after the refused
  // passcode.
  EXPECT_EQ(connect(session), ViewResult::Ok);
  EXPECT_EQ(session.connection().port, 3390);
  // With the tunnel bypassed, the desktop is reached directly at its own port, 3390, and there is
  // no tunnel destination.
  EXPECT_EQ(session.tunnelDestination(), "");
  // Desktop names are compared with their case, so this one is not found although Office & Mail
  // exists.
  EXPECT_EQ(session.view_getHostByName("office & mail", kNever), ViewResult::Failed);
  EXPECT_EQ(session.view_getHostByName("Build", kNever), ViewResult::Failed);
  EXPECT_EQ(session.message(), "This desktop is being maintained.\nPlease try again later.");
}

}  // namespace
}  // namespace zerb::broker
