/*
 * Plays the broker's side of a sign-in against the real computer list and editor. RecordingBroker
 * notes what the screens ask for, and the tests make the broker's next move by calling its
 * delegate. BrokerScreens is itself the application delegate, through which the screens find both
 * their navigation controller and this broker. showList() has to come first, since it stores the
 * one broker computer and builds the stack that gTopNav() hands out.
 */
#include "desktop/connection_flags.h"
#include "fixture.h"
#include "model/broker_front_end.h"
#include "screens/connections/computer_list_view_controller.h"
#include "ui/navigation_controller.h"

namespace zerb::test {
namespace {

using namespace entry_key;
using testing::ElementsAre;
using testing::HasSubstr;

// Records what the screens ask; the test answers through its delegate.
struct RecordingBroker : BrokerFrontEnd {
  void initiateVMWareViewTransaction(const UserConnectionEntry&, BrokerTransaction type,
                                     const QString& password) override {
    // trimmed() drops the space that an empty password leaves: type 1 with "" is noted as "start
    // 1", type 2 with "pw" as "start 2 pw".
    calls += QString("start %1 %2").arg(static_cast<int>(type)).arg(password).trimmed();
  }
  void supplyRSAPasscode(const QString& code) override { calls += "passcode " + code; }
  void supplyRSANextToken(const QString& code) override { calls += "token " + code; }
  void cancelViewOperation() override { calls += "cancel"; }
  void viewShutdown() override { calls += "log out"; }

  QStringList calls;
};

class BrokerScreens : public ScreenTest, private AppDelegate {
 protected:
  BrokerScreens() { setAppDelegate(this); }
  ~BrokerScreens() override {
    // The screens reach their broker through this object, so they are taken down before it is
    // withdrawn. The current host is global and is cleared so that the next test does not inherit
    // it.
    stack_.reset();
    closeWindow();
    setAppDelegate(nullptr);
    clearCurrentHost();
  }

  // The entry has no password, so a tap on it asks for one, which the tests give with reply().
  // With a domain and a desktop set the list can start the desktop directly; with both empty it
  // refuses.
  void showList(const QString& domain, const QString& desktop, Form form = kPhonePortrait) {
    UserConnectionEntry entry = localComputer(ConnectionKind::Broker, "Work", 443, "");
    entry.set(kBrokerHost, "broker.example");
    entry.set(kBrokerDomain, domain);
    entry.set(kBrokerDesktop, desktop);
    settleProfile({entry});
    // The old stack goes before the form changes, so gTopNav() gives null until the new one
    // stands.
    stack_.reset();
    useForm(form);
    stack_ = showInNavigation(std::make_shared<ComputerListViewController>());
  }

  // Types into whatever has the focus, so the prompt has to be open already.
  void reply(const QString& text) {
    type(text);
    pressKey(Qt::Key_Return);
  }

  ui::NavigationController* gTopNav() override { return stack_.get(); }
  BrokerFrontEnd* brokerFrontEnd() override { return &broker_; }

  TestProfile profile_;
  RecordingBroker broker_;
  std::shared_ptr<ui::NavigationController> stack_;
};

TEST_F(BrokerScreens, EachAnswerReachesTheBrokerOnceAndTheDesktopBecomesTheCurrentHost) {
  showList("corp", "Desk");
  gDisconnectIsOKFlag = true;  // As an earlier session leaves it.
  tap("Work");
  reply("pw");
  EXPECT_TRUE(sees("Loading Connection..."));
  // A tablet that is turned shows its list anew, which must not log out of this transaction.
  static_cast<ComputerListViewController*>(stack_->topViewController())->homeDidAppear();
  broker_.delegate()->vdmControllerNeedsRSAPasscode();
  reply("314159");
  broker_.delegate()->vdmControllerNeedsRSANextToken();
  reply("654321");
  broker_.delegate()->vdmControllerDidRetrieveLoginInfo({.host = "127.0.0.1", .port = 4000});
  ASSERT_TRUE(spinUntil([] { return gHostPortNumber == 4000; }));
  EXPECT_EQ(window().topOverlay(), nullptr);

  // The list comes back into view twice, yet "log out" is expected once. The 3 in "start 3" is the
  // enum value for starting a desktop; the editor's pickers use 1 for domains and 2 for desktops.
  for (const char* button : {"Details of Work", "Back", "Details of Work", "Back"}) tap(button);
  EXPECT_THAT(broker_.calls,
              ElementsAre("start 3 pw", "passcode 314159", "token 654321", "log out"));
}

TEST_F(BrokerScreens, ARefusedPasscodeIsAskedForAgainAndNeverReachesTheBroker) {
  showList("corp", "Desk");
  tap("Work");
  reply("pw");
  broker_.delegate()->vdmControllerNeedsRSAPasscode();
  reply("12345");
  EXPECT_THAT(alertMessage().toStdString(), HasSubstr("6 characters"));
  answer("OK");
  reply("246810");
  // The broker asks a second time, and the code it was given last is refused as used.
  broker_.delegate()->vdmControllerNeedsRSAPasscode();
  reply("246810");
  EXPECT_EQ(alertMessage(), localized("RSA_USED_PASSCODE_MESSAGE"));
  answer("OK");
  reply("");  // Refused without a word.
  reply("135790");
  // Five codes are typed after the password: 12345 is too short, the second 246810 is a repeat and
  // the empty one is ignored, which leaves two for the broker.
  EXPECT_THAT(broker_.calls, ElementsAre("start 3 pw", "passcode 246810", "passcode 135790"));
}

TEST_F(BrokerScreens, EveryOtherEndLeavesNothingCoveringTheList) {
  showList("corp", "Desk");
  // The first two endings are the user's own, the last two come from the broker.
  const std::function<void()> endings[] = {
      [&] { tap("Cancel"); },
      [&] {
        broker_.delegate()->vdmControllerNeedsRSAPasscode();
        answer("Cancel");
      },
      [&] { broker_.delegate()->vdmControllerDidFindInvalidCertificate(); },
      [&] {
        broker_.delegate()->vdmControllerConnectionFailed("No\ndesktop");
        // The line break in the broker's text is shown as a space.
        EXPECT_EQ(alertMessage(), "No desktop");
        answer("OK");
      },
  };
  for (const auto& end : endings) {
    tap("Work");
    reply("");
    end();
    EXPECT_EQ(window().topOverlay(), nullptr);
    // With the delegate gone, a late call from the broker would find no screen to disturb.
    EXPECT_EQ(broker_.delegate(), nullptr);
  }
  // Matches the two endings in which the user cancels; a transaction that the broker ended needs
  // no cancel.
  EXPECT_EQ(broker_.calls.count("cancel"), 2);
}

TEST_F(BrokerScreens, TheEditorFillsItsPickersFromTheBroker) {
  showList("", "");
  tap("Work");
  reply("pw");
  // The refusal comes after the password but before any request, so the record further down has no
  // "start 3".
  EXPECT_EQ(alertMessage(), localized("Error_MSG_VMWareView_No_Domain_Specified"));
  answer("OK");

  tap("Details of Work");
  tap("Desktop");
  answer("OK");  // It needs the domain first.
  tap("Domain");
  broker_.delegate()->vdmControllerDidReceiveDomainList({"corp", "lab"});
  tap("lab");
  // The domain has to be saved before the desktop picker will ask the broker.
  tap("Save");
  tap("Desktop");
  reply("pw");
  broker_.delegate()->vdmControllerDidReceiveDesktopList({"Desk"});
  tap("Desk");
  tap("Save");

  EXPECT_THAT(broker_.calls, ElementsAre("start 1", "start 2 pw"));
  const UserConnectionEntry stored = *storedComputers().at(0);
  // Joins three values into one check: "lab", "Desk" and an empty password, which shows that the
  // "pw" typed for the desktop picker was not stored.
  EXPECT_EQ(stored[kBrokerDomain] + '/' + stored[kBrokerDesktop] + stored[kPassword], "lab/Desk");
}

TEST_F(BrokerScreens, Screenshots) {
  for (const Form form : kAllForms) {
    showList("corp", "Desk", form);
    tap("Work");
    // On a tablet a tap does not start the connection, so the start is called directly.
    if (form.device == Device::Tablet) first<MyComputerListView>()->startConnectionProcess();
    reply("pw");
    screenshot("broker-wait");
    broker_.delegate()->vdmControllerNeedsRSAPasscode();
    screenshot("broker-passcode");
    // Ends the transaction, so that the next form begins with a new one.
    answer("Cancel");

    // A tablet reaches the editor through its summary pane, which this list stands without.
    if (form.device == Device::Tablet) continue;
    tap("Details of Work");
    tap("Domain");
    broker_.delegate()->vdmControllerDidReceiveDomainList({"corp", "lab"});
    screenshot("broker-domains");
  }
}

}  // namespace
}  // namespace zerb::test
