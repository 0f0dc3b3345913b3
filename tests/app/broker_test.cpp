// Broker entries in the whole application, against the scripted broker.
#include <gmock/gmock.h>

#include "desktop/connect_settings.h"
#include "model/settings_access.h"
#include "platform/strings.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/remote_view.h"
#include "support/app/app_test.h"
#include "support/desktop_servers.h"
#include "support/ports.h"
#include "support/scripted_broker.h"
#include "ui/navigation_controller.h"
#include "ui/picker.h"

namespace zerb {
namespace {

using test::ScriptedBroker;
using test::spinUntil;
using testing::Contains;
using testing::ElementsAre;

// The default password is the one that a ScriptedBroker accepts when its options name no other.
UserConnectionEntry brokerEntry(const QString& name, int port, const QString& password = "secret") {
  UserConnectionEntry entry = test::localComputer(ConnectionKind::Broker, name, port, password);
  entry.set(entry_key::kBrokerHost, "127.0.0.1");
  entry.set(entry_key::kBrokerDomain, "CORP");
  entry.set(entry_key::kBrokerDesktop, "Office & Mail");
  return entry;
}

// The program takes a token's code once, so each test that enters one has codes of its own.
std::string freshCode() {
  static int next = 100000;
  return std::to_string(next++);
}

// Works on Linux only: each thread of the process has a directory in /proc/self/task, whose `comm`
// file holds the thread's name.
int brokerThreadCount() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    count += test::readFile(task.path() / "comm").starts_with("broker");
  }
  return count;
}

class Broker : public test::AppTest {
 protected:
  void launchWith(const std::vector<UserConnectionEntry>& entries) {
    test::settleProfile(entries);
    launch();
  }

  void enterCode(const QString& placeholder, const QString& code) {
    // Prompts follow one another, so an alert alone might still be the previous one; the
    // placeholder tells them apart. A failed ASSERT leaves only this helper, and the test goes on.
    ASSERT_TRUE(spinUntil([&] { return alert() && find(placeholder); }));
    fill(placeholder, code);
    answer("OK");
  }

  QStringList pickerItems() {
    // A picker that never appears gives an empty list, which then fails the caller's comparison.
    if (!spinUntil([&] { return first<ui::Picker>() != nullptr; })) return {};
    const QStringList items = first<ui::Picker>()->items();
    // Returns to the list of computers, where the next step of the test begins.
    app().gTopNav()->popToRootViewController(false);
    return items;
  }

  // Nothing covers the list, and no work is left on either side.
  void expectAtRest(const ScriptedBroker& broker) {
    // Neither count can be negative, so a sum of zero means that both are zero. Only then does the
    // check for a late alert make sense, after the event queue has settled.
    EXPECT_TRUE(spinUntil([&] { return brokerThreadCount() + broker.openConnections() == 0; }));
    test::settle();
    EXPECT_EQ(alertMessage(), "");
    EXPECT_TRUE(sees("My Computers"));
    EXPECT_FALSE(sees("Cancel"));
  }

  // Optional so that a test can withdraw the trust before it connects; the others start with it in
  // place.
  std::optional<test::TrustedAuthority> trusted_{std::in_place};
};

TEST_F(Broker, ATapLeadsThroughTheTunnelToTheDesktopAndADisconnectLogsOut) {
  // The desktop's certificate is good for its real name only, not for the tunnel's local end.
  test::RdpServer server({.certificate = test::testAuthority().issue(
                              {.host = "desk7.corp.test", .loopbackAddress = false})});
  server.desktop().paint(test::desktopPicture(640, 480));
  const std::string code = freshCode();
  const std::string next = freshCode();
  const ScriptedBroker broker({.password = "pass;word",
                               .disclaimer = true,
                               .passcode = code,
                               .nextToken = next,
                               .desktopPort = server.port()});
  // The entry has no password, so the application must ask for it before the two codes.
  launchWith({brokerEntry("Work", broker.port(), "")});

  openComputer("Work");
  enterCode("Password", "pass;word");
  enterCode("Passcode", QString::fromStdString(code));
  enterCode("Next code", QString::fromStdString(next));
  ASSERT_TRUE(spinUntil([&] { return differenceFrom(server.desktop()).empty(); }))
      << differenceFrom(server.desktop()) << alertMessage().toStdString();
  // A second picture shows that updates keep flowing through the tunnel, not just the first
  // screen.
  server.desktop().paint(test::noisyPicture(640, 480));
  EXPECT_TRUE(spinUntil([&] { return differenceFrom(server.desktop()).empty(); }));

  disconnect();
  // The logout is sent after the session has closed on screen, so it has to be waited for.
  EXPECT_TRUE(spinUntil([&] { return broker.steps().back() == "do-logout"; }));
  expectAtRest(broker);
  EXPECT_THAT(broker.tunnelMessages(), ElementsAre("raise-rq", "lower", "unlisten-rp"));
  // This is the desktop password that the broker hands out, and it must not be written to any file
  // of the profile.
  EXPECT_THAT(profile.filesContaining("one;time"), testing::IsEmpty());
}

TEST_F(Broker, ADesktopThatRequiresNlaIsReachedAtOnceOrAfterItsPrompt) {
  // In the first round the desktop accepts the password from the broker. In the second it wants
  // another one, so the first attempt fails and the user is asked.
  for (const std::string password : {"one;time", "changed"}) {
    SCOPED_TRACE(password);
    const bool brokerKnowsIt = password == "one;time";
    test::NlaServer server({.user = "ann", .password = password});
    server.desktop().paint(test::noisyPicture(640, 480));
    const ScriptedBroker broker({.desktopPort = server.port()});
    launchWith({brokerEntry("Work", broker.port())});

    openComputer("Work");
    answer("Trust");
    if (!brokerKnowsIt) {
      ASSERT_TRUE(spinUntil([&] { return sees(localized("NLA_PROMPT_MESSAGE")); }));
      fill(localized("usernameTitleDisplay"), "ann");
      fill("Password", "changed");
      tap(localized("SUBMIT_TEXT"));
    }
    ASSERT_TRUE(spinUntil([&] { return differenceFrom(server.desktop()).empty(); }))
        << differenceFrom(server.desktop()) << alertMessage().toStdString();
    // The prompt is given no domain, so the one from the entry must still apply in the second
    // round.
    EXPECT_EQ(TestConnect.domain, "CORP");
    // Each attempt at the desktop raises the tunnel's port anew: once when the broker's password
    // fits, twice when the prompt was needed.
    EXPECT_EQ(std::ranges::count(broker.tunnelMessages(), "raise-rq"), brokerKnowsIt ? 1 : 2);
    disconnect();
    expectAtRest(broker);
    quit();
  }
}

TEST_F(Broker, ThePickersShowEachBrokersListsAndNeitherSeesTheOthersPassword) {
  const ScriptedBroker a({.password = "password-a"});
  const ScriptedBroker b({.password = "password-b"});
  launchWith({brokerEntry("A", a.port(), "password-a"), brokerEntry("B", b.port(), "password-b")});

  tap("Details of A");
  tap("Domain");
  EXPECT_THAT(pickerItems(), ElementsAre("CORP", "LAB;2"));
  tap("Details of B");
  tap("Desktop");
  EXPECT_THAT(pickerItems(), ElementsAre("Office & Mail", "Build"));

  // Domains are part of the configuration, so this broker is never sent a password. The desktop
  // list needs a login, which is why the other one goes through five steps.
  EXPECT_THAT(a.steps(), ElementsAre("get-configuration"));
  EXPECT_THAT(b.steps(),
              ElementsAre("get-configuration", "windows-password", "get-tunnel-connection",
                          "get-desktops", "get-user-global-preferences"));
}

TEST_F(Broker, AnUntrustedBrokerIsAskedAboutOnceAndHasReceivedNothingBefore) {
  trusted_.reset();
  // Stalling keeps the connection attempt open at that step until the test cancels it.
  const ScriptedBroker broker({.stallAt = "get-desktop-connection"});
  const ScriptedBroker other({.stallAt = "get-configuration"});
  launchWith({brokerEntry("Work", broker.port()), brokerEntry("Other", other.port())});
  const auto reaches = [](const ScriptedBroker& server, const std::string& step) {
    return spinUntil([&] { return testing::Value(server.steps(), Contains(step)); });
  };

  openComputer("Work");
  answer("Cancel");
  expectAtRest(broker);
  // Cancelling is not remembered as an answer, so the question comes again, and still no request
  // may have been sent.
  openComputer("Work");
  ASSERT_TRUE(waitForAlert());
  EXPECT_TRUE(broker.requests().empty());
  answer("Trust");
  ASSERT_TRUE(reaches(broker, "get-desktop-connection")) << "every later connection is covered";
  tap("Cancel");

  // Only that certificate is trusted now, until the user turns checking off.
  EXPECT_FALSE(ConnectionManagerHelper::isAcceptingInvalidCertificate());
  openComputer("Other");
  answer("Cancel");
  expectAtRest(other);
  EXPECT_TRUE(other.requests().empty());
  ConnectionManagerHelper::setSettingsBool(true, setting::kAcceptInvalidCertificate);
  openComputer("Other");
  EXPECT_TRUE(reaches(other, "get-configuration"));
}

TEST_F(Broker, CancellingAtAnyStepLeavesNoOverlayAndNoThread) {
  for (const std::string step :
       {"get-configuration", "disclaimer", "securid-passcode", "windows-password",
        "get-tunnel-connection", "tunnel", "get-desktops", "get-user-global-preferences",
        "get-desktop-connection"}) {
    SCOPED_TRACE(step);
    // The passcode is asked for only in the round that stalls there; with an empty code the broker
    // skips that step.
    const std::string code = step == "securid-passcode" ? freshCode() : "";
    const ScriptedBroker broker({.disclaimer = true, .passcode = code, .stallAt = step});
    launchWith({brokerEntry("Work", broker.port())});
    openComputer("Work");
    if (!code.empty()) enterCode("Passcode", QString::fromStdString(code));
    ASSERT_TRUE(spinUntil([&] { return testing::Value(broker.steps(), Contains(step)); }));
    // Makes sure that there is a thread to end; otherwise the later check for zero would prove
    // nothing.
    EXPECT_GT(brokerThreadCount(), 0);
    tap("Cancel");
    expectAtRest(broker);
    // The stalled step stays the last one, so nothing more is sent to the broker after the cancel.
    EXPECT_EQ(broker.steps().back(), step);
    quit();
  }
}

TEST_F(Broker, AFailureIsToldInTheBrokersWordsAndAnAbsentBrokerIsNoBadCertificate) {
  const ScriptedBroker broker;
  // Nothing listens on the second entry's port, so its connection is refused before any
  // certificate could be seen, and the message must say so instead of asking for trust.
  launchWith({brokerEntry("Work", broker.port(), "wrong"), brokerEntry("Gone", test::freePort())});

  openComputer("Work");
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), "Access denied.");
  answer("OK");
  openComputer("Gone");
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), "The broker could not be reached (Connection refused).");
  answer("OK");
  expectAtRest(broker);
}

}  // namespace
}  // namespace zerb
