/*
 * Runs the whole application on a test profile and edits its computers by tapping and typing. The
 * tests compare what the rows show with what the store holds, since an edit can reach one and not
 * the other. Editing adds the reading of a row and the answering of a refusal, and
 * EditingOnEachDevice repeats the long round trip on a phone and on a tablet held both ways. A
 * test launches first, because the helpers work on the screen that is showing.
 */
#include "base/log.h"
#include "fixture.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "screens/connections/connection_item_cell.h"

namespace zerb::test {
namespace {

using namespace entry_key;
using testing::ElementsAre;
using testing::IsEmpty;

class Editing : public ConnectionsTest {
 protected:
  // A missing row gives a text of its own, so a failed comparison tells it apart from an empty
  // value.
  QString shownValue(const QString& row) {
    const auto* cell = find<ConnectionItemCell>(row);
    return cell != nullptr ? cell->value() : "no such row";
  }

  // Also closes the alert, which would otherwise cover the next step.
  void expectRefusal(const char* messageKey) {
    EXPECT_EQ(alertMessage(), localized(messageKey));
    answer("OK");
  }
};

class EditingOnEachDevice : public Editing, public testing::WithParamInterface<Form> {};

INSTANTIATE_TEST_SUITE_P(, EditingOnEachDevice,
                         testing::Values(kPhonePortrait, kTabletPortrait, kTabletLandscape));

TEST_P(EditingOnEachDevice, WhatIsAddedEditedMovedAndDeletedSurvivesARestart) {
  // Static because a failed ASSERT returns before the sink is taken out again, and later log lines
  // must still find the string alive.
  static std::string log;
  setLogSink([](LogLevel, std::string_view line) { log += line; });
  launchWith({savedComputer("Old")}, GetParam());

  startNewComputer(ConnectionKind::Rdp);
  enter("Name *", "Office");
  // A name alone is not enough; the host is required as well.
  EXPECT_FALSE(find("Save")->isEnabled());
  enter("Host *", "127.0.0.1");
  enter("Port", "1");
  enter("Password", "hunter2hunter2");
  EXPECT_EQ(shownValue("Password"), "Saved");
  tap("Save");

  startNewComputer(ConnectionKind::Vnc);
  EXPECT_EQ(shownValue("Port"), "5900");
  enter("Name *", "Studio");
  enter("Host *", "studio.example");
  tap("System");
  tap("Mac");
  // The first Save confirms the system picked, the second stores the new computer.
  tap("Save");
  tap("Save");

  showList();
  tap("Edit");
  QWidget* grip = find("Move Studio");
  ASSERT_NE(grip, nullptr);
  // Moves Studio up from the end of Old, Office, Studio. Once Old is deleted, Studio has to stand
  // before Office.
  drag(grip, grip->rect().center(), grip->rect().center() - QPoint(0, grip->height() * 2));
  tap("Delete Old");
  tap("Delete");
  showList();
  tap("Done");

  openComputer("Office");
  leaveSession();
  EXPECT_EQ(gHostPassword, "hunter2hunter2");

  // The program ends with the editor still open.
  openEditor("Office");
  enter("Name *", "Head Office");
  tap("Network Level Authentication");
  // Unlike launchWith(), this keeps the profile, so the list checked next is what the run before
  // it wrote, the edits in the open editor included.
  launch(GetParam());

  const ConnectionList stored = storedComputers();
  ASSERT_THAT(namesOf(stored), ElementsAre("Studio", "Head Office"));
  EXPECT_EQ(stored[0]->kind(), ConnectionKind::Vnc);
  EXPECT_EQ((*stored[0])[kOperatingSystem], "Mac");
  EXPECT_EQ((*stored[1])[kPassword], "hunter2hunter2");
  EXPECT_TRUE(stored[1]->flag(kNlaMode));
  showList();
  EXPECT_TRUE(sees("Head Office"));
  // The password repeats its word, so the search also finds a file that holds just half of it.
  EXPECT_THAT(profile.filesContaining("hunter2"), IsEmpty());
  setLogSink({});
  // Finding "Office" proves that the sink received lines at all; without it the missing password
  // would prove nothing.
  EXPECT_THAT(log, testing::AllOf(testing::HasSubstr("Office"),
                                  testing::Not(testing::HasSubstr("hunter2"))));
}

TEST_F(Editing, ABadHostOrPortIsRefusedAndCancelChangesNothing) {
  launchWith({savedComputer("Office")});
  openEditor("Office");
  enter("Host *", "office:3390");
  expectRefusal("Error_MSG_Column_Found_In_URL");
  tap("Cancel");
  // 0 and 65536 lie just outside the port range 1 to 65535, and "33x" is not a number.
  for (const char* port : {"0", "65536", "33x"}) {
    enter("Port", port);
    expectRefusal("INVALID_PORT");
    tap("Cancel");
  }
  tap("Keyboard");
  tap("Italian");
  tap("Cancel");
  EXPECT_EQ(shownValue("Host *"), "127.0.0.1");
  EXPECT_EQ(shownValue("Port"), "1");
  EXPECT_EQ(shownValue("Keyboard"), "English (United States)");

  // An empty port is no error: the RDP default is stored in its place.
  enter("Port", "");
  EXPECT_EQ((*storedComputers()[0])[kPort], "3389");
}

TEST_F(Editing, ASizeIsAutomaticOrWithinBounds) {
  launchWith({savedComputer("Office")});
  openEditor("Office");
  tap("Resolution");
  EXPECT_TRUE(sees("Resolution: 640 x 480"));
  const auto save = [this](const char* width, const char* height) {
    fill("Enter width", width);
    fill("Enter height", height);
    tap("Save");
  };
  // 399 is one less than the width accepted below and 2049 one more than the height accepted
  // there. A height of 0 beside a real width does not count as automatic.
  for (const auto& [width, height] : {std::pair("399", "600"), {"2049", "768"}, {"1024", "0"}}) {
    save(width, height);
    expectRefusal("INVALID_RESOLUTION");
  }
  // Both values lie on a bound, and the "px" is ignored: 400 x 2048 is stored.
  save("400", "2048px");
  EXPECT_EQ(storedComputers()[0]->resolution(), QSize(400, 2048));

  tap("Resolution");
  find("Common sizes")->setFocus();
  pressKey(Qt::Key_End);
  EXPECT_TRUE(sees("Resolution: 1280 x 1024"));
  // Home goes to the first entry, the automatic size, which is stored as 0 x 0.
  pressKey(Qt::Key_Home);
  tap("Save");
  EXPECT_EQ(shownValue("Resolution"), "Automatic");
  EXPECT_EQ(storedComputers()[0]->resolution(), QSize(0, 0));
}

TEST_F(Editing, TheTabletsAutomaticChoiceExplainsOrAsksForTheAccount) {
  launchWith({savedComputer("Office")}, kTabletLandscape);
  FakeDiscovery discovery;
  const QString explanation = localized("CONNECTION_POPUP_AUTO_INFO_TEXT_MIDDLE");
  // While signing in or signed in the choice is explained; signed out, it leads to the
  // introduction instead.
  for (const LoginState state : {LoginState::SigningIn, LoginState::SignedIn}) {
    discovery.state = state;
    tap("Add");
    tap("Automatic Connection");
    EXPECT_TRUE(sees(explanation));
    tap("Back");
    ASSERT_TRUE(sees("Manual Connection"));
    pressKey(Qt::Key_Escape);
    ASSERT_FALSE(sees("Manual Connection"));
  }

  discovery.state = LoginState::SignedOut;
  tap("Add");
  tap("Automatic Connection");
  EXPECT_FALSE(sees(explanation) || sees("Manual Connection"));
  EXPECT_TRUE(sees("Account")) << "the introduction opens at its sign-in step";
}

TEST_F(Editing, ANewComputerIsDroppedOnlyWhenTheUserSaysSo) {
  launchWith({savedComputer("Old")});
  startNewComputer(ConnectionKind::Broker);
  enter("Name *", "Work");
  enter("Broker *", "broker.example");
  EXPECT_FALSE(find("Save")->isEnabled());
  enter("User Name *", "ann");
  EXPECT_EQ(shownValue("Port"), "443");
  tap("Secure (HTTPS)");
  // The default port follows the switch: 443 with HTTPS, 80 without.
  EXPECT_EQ(shownValue("Port"), "80");

  // Without its key the keychain cannot be saved. The refusal leaves the editor open with its
  // values, so the user can still decide about them.
  QFile::remove(platform::dataFolder() + "/keychain.key");
  tap("Save");
  ASSERT_TRUE(waitForAlert());
  expectRefusal("STORAGE_KEYCHAIN_NOT_SAVED");
  tap("Cancel");
  answer("No");
  EXPECT_EQ(shownValue("Name *"), "Work");
  tap("Cancel");
  answer("Yes");
  EXPECT_TRUE(sees("Old"));
  EXPECT_FALSE(sees("Work"));
}

TEST_F(Editing, ADamagedKeychainIsReportedAtLaunch) {
  settleProfile({savedComputer("Office")});
  // Written after the computer has been stored and before the launch that reads it.
  platform::writeFileAtomically(platform::dataFolder() + "/keychain.items", "damaged");
  launch();
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), localized("STORAGE_KEYCHAIN_UNREADABLE", {platform::dataFolder()}));
  quit();
  // Quitting must not write over the damaged file, whose content stays as it was.
  EXPECT_EQ(platform::readWholeFile(platform::dataFolder() + "/keychain.items").data, "damaged");
}

}  // namespace
}  // namespace zerb::test
