/*
 * Checks what starts a session and what must not: a tap, the Connect button, a discovered computer
 * or an opened file. Where the connection itself matters, local servers and taps count what
 * arrives; elsewhere computers on port 1 are enough, since the session screen tells which one was
 * started. Starting adds a test clock, so that delays and timeouts pass without waiting.
 * startsNothing() has to run before a test may claim that no session came, because a start can
 * still be pending.
 */
#include "desktop/connection_flags.h"
#include "desktop/keyboard_layouts.h"
#include "fixture.h"
#include "model/device_queries.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/timer.h"
#include "support/desktop_servers.h"
#include "support/nginx.h"
#include "support/scripted_server.h"
#include "ui/gradient_view.h"
#include "ui/navigation_controller.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;

class Starting : public ConnectionsTest {
 protected:
  // Lets anything that was going to start do so.
  bool startsNothing() {
    // The first settle lets waiting work set its timers, the clock then makes those within two
    // seconds due, and the second settle lets their effects arrive. Looking any earlier would miss
    // a delayed start.
    settle();
    clock_.advance(2s);
    platform::fireDueTimers();
    settle();
    return !app().userLocalViewController()->isOnScreen() && !gConnectedFlag;
  }

  void open(const std::string& reference) {
    app().launchFromWeb(QString::fromStdString(reference));
  }

  TestClock clock_;
};

TEST_F(Starting, AVncComputerWithoutAPasswordAsksForIt) {
  const VncServer server({.password = "secret"});
  // The tap stands between the application and the server and counts connections, so the computer
  // is given the tap's port instead of the server's.
  const TcpTap tap(server.port());
  launchWith({localComputer(ConnectionKind::Vnc, "Studio", tap.port(), "")});

  openComputer("Studio");
  answer("Cancel");
  EXPECT_TRUE(startsNothing());
  // Cancelling the question must not even open a connection.
  EXPECT_EQ(tap.connectionCount(), 0);

  openComputer("Studio");
  type("secret");
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return isInSession(); }));
  disconnect();
  EXPECT_EQ(tap.connectionCount(), 1);
  // The typed password served this session alone and was not stored with the computer.
  EXPECT_EQ((*storedComputers()[0])[entry_key::kPassword], "");
}

TEST_F(Starting, AnRdpComputerAsksOnlyWhenItHasAUserName) {
  UserConnectionEntry named = localComputer(ConnectionKind::Rdp, "Named", 1, "");
  UserConnectionEntry anonymous = localComputer(ConnectionKind::Rdp, "Anonymous", 2, "");
  // Without a user name there is no password to ask for, so this computer opens at once.
  anonymous.remove(entry_key::kUsername);
  anonymous.set(entry_key::kKeyboardLanguage, "German (Germany)");
  anonymous.set(entry_key::kConsoleMode, "YES");
  anonymous.set(entry_key::kDomain, "corp");
  launchWith({named, anonymous});

  openComputer("Anonymous");
  leaveSession();
  EXPECT_EQ(gLanguageMap.load()->longName, "German (Germany)");
  EXPECT_TRUE(gConsoleModeEnabled);
  EXPECT_EQ(TestConnect.domain, "corp");

  openComputer("Named");
  // An empty password is accepted, and the session starts all the same.
  answer("OK");
  EXPECT_EQ(leaveSession(), "user");
  // Named sets neither console mode nor domain, so the values left by Anonymous have to be reset
  // and not carried over.
  EXPECT_FALSE(gConsoleModeEnabled);
  EXPECT_EQ(TestConnect.domain, "");
}

TEST_F(Starting, ATabletConnectsOnlyOnConnectAndToTheComputerShown) {
  launchWith({savedComputer("A"), savedComputer("B"), savedComputer("C"), savedComputer("D")},
             kTabletLandscape);
  tap("C");
  // On a tablet the tap just shows the computer.
  EXPECT_TRUE(startsNothing());

  tap("Edit");
  tap("Delete A");
  tap("Delete");
  QWidget* grip = find("Move D");
  ASSERT_NE(grip, nullptr);
  // C is shown while its place in the list changes: A B C D has it at 2, deleting A moves it to 1,
  // and pulling D to the top gives D B C with C at 2 again. Connect has to follow the computer and
  // not a position.
  drag(grip, grip->rect().center(), grip->rect().center() - QPoint(0, grip->height() * 2));
  tap("Done");
  ASSERT_THAT(namesOf(storedComputers()), ElementsAre("D", "B", "C"));
  tap("Connect");
  EXPECT_EQ(leaveSession(), "C");

  tap("Edit");
  tap("Delete C");
  tap("Delete");
  tap("Connect");
  // The computer shown was deleted, so the first of the remaining D and B takes its place.
  EXPECT_EQ(leaveSession(), "D");

  for (const char* button : {"Delete D", "Delete", "Delete B", "Delete"}) tap(button);
  EXPECT_TRUE(sees("No Computers Yet"));
  EXPECT_FALSE(sees("Connect") || sees("Edit") || sees("Done"));
}

TEST_F(Starting, DiscoveredComputersComeFirstAndGoThroughTheProxy) {
  launchWith({savedComputer("Saved")}, kTabletLandscape);
  FakeDiscovery discovery;
  discovery.announce("Away", ConnectionKind::Vnc, "offline");
  discovery.announce("Busy", ConnectionKind::Rdp, "online", "Kitchen");
  // The connected client is this very device, so the status reads "online" and not "In use by".
  discovery.announce("Mine", ConnectionKind::Rdp, "online", platform::deviceName());

  tap("Away");
  EXPECT_TRUE(sees("Status: offline"));
  EXPECT_FALSE(find("Connect")->isEnabled());
  tap("Mine");
  EXPECT_TRUE(sees("Status: online"));
  tap("Busy");
  EXPECT_TRUE(sees("Status: In use by Kitchen"));
  // A computer in use elsewhere can still be connected to; an offline one has its button disabled.
  tap("Connect");
  EXPECT_EQ(leaveSession(), "Busy");
  EXPECT_EQ(discovery.destination, "me@example.test/Busy");
  EXPECT_TRUE(TestConnect.peerToPeer);

  tap("Connection Settings");
  // These rows belong to saved computers and are left out for a discovered one.
  EXPECT_FALSE(sees("Host *") || sees("Port") || sees("Console Session") || sees("Name *"));
  enter("User Name", "ann");
  // The edit is saved through discovery, which gets the whole list.
  EXPECT_THAT(discovery.savedNames, ElementsAre("Away", "Busy", "Mine"));
  tap("Done");

  // The computer shown has gone, and the list has not heard of it yet.
  discovery.computers.clear();
  tap("Connect");
  // The entry shown no longer exists in discovery, so Connect must do nothing.
  EXPECT_TRUE(startsNothing());
  platform::postNotification(notification::kQuennetConnectionsUpdated);
  tap("Connect");
  EXPECT_EQ(leaveSession(), "Saved");
  // The saved computer is reached directly, so the flag from the discovered one has to be cleared.
  EXPECT_FALSE(TestConnect.peerToPeer);
}

TEST_F(Starting, AnOfflineComputerSaysSo) {
  launchWith({savedComputer("Saved")});
  FakeDiscovery discovery;
  discovery.announce("Away", ConnectionKind::Rdp, "offline");
  openComputer("Away");
  EXPECT_EQ(alertMessage(), localized("CONNECTION_QUENNET_UNAVAILABLE"));
  EXPECT_TRUE(startsNothing());
}

TEST_F(Starting, TheListsLogoTellsTheVersionAndAPhoneShadesBelowTheLastRow) {
  // The phone comes last because the rest of the test works on its list.
  for (const Form form : {kTabletLandscape, kPhonePortrait}) {
    launchWith({savedComputer("Desk")}, form);
    showList();
    tap("About");
    EXPECT_EQ(alertMessage(), ConnectionManagerHelper::getCopyrightTextForZerbButton());
    answer("OK");
  }
  auto* list = first<MyComputerListView>();
  // The list has a shade of its own as a direct child. The one sought sits deeper, so it is known
  // by having another parent; null means that there is none.
  const auto footerShade = [list]() -> QWidget* {
    for (auto* shade : list->findChildren<ui::GradientView*>())
      if (shade->parentWidget() != list) return shade;
    return nullptr;
  };
  ASSERT_NE(footerShade(), nullptr);
  EXPECT_TRUE(footerShade()->isVisible());

  const QRect lastRow = list->computerListTableView()->rectForRow({0, 0});
  EXPECT_GE(footerShade()->y(), lastRow.bottom());
  platform::postNotification(notification::kEraseAllManualConnections);
  answer("OK");
  // With no rows left there is nothing to shade below.
  EXPECT_FALSE(footerShade()->isVisible());
}

// A list that starts empty shows a page in place of its table, whose frame is then stale.
TEST_F(Starting, APhonesShadeSpansTheListThatStartedEmpty) {
  launchWith({}, kPhonePortrait);
  tap("Connect Manually");
  if (sees("Getting started")) tap("OK");
  auto* list = first<MyComputerListView>();
  ASSERT_NE(list, nullptr);
  for (const auto orientation : {ui::Orientation::Portrait, ui::Orientation::Landscape}) {
    rotate(orientation);
    settle();
    // Direct children only, which leaves out a footer shade deeper in the list.
    const auto shades = list->findChildren<ui::GradientView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(shades.size(), 1);
    EXPECT_EQ(shades.front()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(shades.front()->width(), list->width());
  }
}

TEST_F(Starting, AFileThatCannotBeUsedChangesNothing) {
  const Nginx server;
  const ScriptedServer stalled(ScriptedServer::staySilent);
  const std::string stalledUrl = "http://127.0.0.1:" + std::to_string(stalled.port()) + "/a.rdp";
  // The length is passed because the data holds zero bytes, at the first of which a plain C string
  // would end.
  server.serve("binary.rdp", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  server.serve("empty.rdp", "");
  // The host carries a port after a colon, which is refused as it is in the editor.
  server.serve("colon.rdp", "full address:s:office:3390");
  launchWith({savedComputer("Saved")});

  const auto expectRefusal = [this](const char* messageKey) {
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), localized(messageKey));
    answer("OK");
  };
  const std::pair<const char*, const char*> kCases[] = {
      {"/missing.rdp", "BAD_RDP_FILE"},
      {"/binary.rdp", "BAD_RDP_FILE"},
      {"/empty.rdp", "NO_HOST_NAME_FOUND_ERROR"},
      {"/colon.rdp", "Error_MSG_Column_Found_In_URL"}};
  for (const auto& [path, messageKey] : kCases) {
    open(server.url(path));
    expectRefusal(messageKey);
  }

  open(stalledUrl);
  // Passes the time limit of the download on the test clock. The silent server then counts as a
  // bad file.
  clock_.advance(61s);
  expectRefusal("BAD_RDP_FILE");
  open(stalledUrl);
  tap("Cancel");
  // The download was cancelled, so its time limit must pass without an alert.
  clock_.advance(61s);

  EXPECT_TRUE(startsNothing());
  EXPECT_EQ(alert(), nullptr);
  // None of the files may have left a host behind, not even the one that was refused for its
  // colon.
  EXPECT_EQ(gHostAddress, "");
  EXPECT_THAT(namesOf(storedComputers()), ElementsAre("Saved"));
}

TEST_F(Starting, AFileEndsTheSessionToAnotherPortAndOpensItsOwn) {
  const VncServer vnc({.password = "secret"});
  const ScriptedServer rdp(ScriptedServer::staySilent);
  const TcpTap tap(vnc.port());
  launchWith({localComputer(ConnectionKind::Vnc, "Studio", tap.port())});
  openComputer("Studio");
  ASSERT_TRUE(spinUntil([&] { return isInSession(); }));

  const QString file = platform::documentsFolder() + "/other.rdp";
  platform::writeFileAtomically(file, "full address:s:127.0.0.1\nusername:s:user\nserver port:i:" +
                                          QByteArray::number(rdp.port()));
  app().launchFromWeb(file);
  // Waits for both halves: the new server has its one connection and the old session has closed
  // its own.
  ASSERT_TRUE(spinUntil([&] { return rdp.connectionCount() == 1 && tap.openConnections() == 0; }));
  EXPECT_EQ(alert(), nullptr);
  EXPECT_FALSE(isGHostVnc);
  disconnect();
  // Opening a file does not add its computer to the saved ones.
  EXPECT_THAT(namesOf(storedComputers()), ElementsAre("Studio"));
}

class StartingOnEachDevice : public Starting, public testing::WithParamInterface<Form> {};

INSTANTIATE_TEST_SUITE_P(, StartingOnEachDevice, testing::Values(kPhonePortrait, kTabletLandscape));

// A file handed over by a second start closes the editor first, as its own button does, and waits
// for the answer when a new computer would be lost.
TEST_P(StartingOnEachDevice, AFileOpenedDuringAnEditClosesTheEditorFirst) {
  const ScriptedServer rdp(ScriptedServer::staySilent);
  launchWith({savedComputer("Old")}, GetParam());
  const QString file = platform::documentsFolder() + "/other.rdp";
  platform::writeFileAtomically(
      file, "full address:s:127.0.0.1\nserver port:i:" + QByteArray::number(rdp.port()));
  // The editor is presented modally, so a modal controller means that it is still open.
  const auto isPresenting = [this] { return app().gTopNav()->modalViewController() != nullptr; };
  // The server counts connections over the whole test, so the callers pass 1 for the first start
  // and 2 for the second. The wait comes first; the editor and the session screen are looked at
  // once the connection is there.
  const auto startsInSight = [&](int connections) {
    return spinUntil([&] { return rdp.connectionCount() == connections; }) && !isPresenting() &&
           app().userLocalViewController()->isOnScreen();
  };

  startNewComputer(ConnectionKind::Rdp);
  enter("Name *", "Office");
  app().takeOver(file);
  EXPECT_EQ(alertMessage(), localized("CONNECTION_PROPERTIES_CANCEL_AREYOURSURE"));
  // While the question stands, the file has to wait.
  EXPECT_TRUE(startsNothing());
  answer("No");
  EXPECT_TRUE(startsNothing()) << "the file is dropped with the user's no";
  EXPECT_TRUE(isPresenting());
  EXPECT_TRUE(sees("Office"));

  // The file was dropped with the No, so it has to be handed over again.
  app().takeOver(file);
  answer("Yes");
  EXPECT_TRUE(startsInSight(1));
  disconnect();
  // Yes gave up the new computer, so Office was not stored.
  EXPECT_THAT(namesOf(storedComputers()), ElementsAre("Old"));

  openEditor("Old");
  app().takeOver(file);
  // An existing computer has nothing to lose here, so its editor closes without a question.
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(startsInSight(2));
  disconnect();
}

}  // namespace
}  // namespace zerb::test
