// The application with some saved computers, and a stand-in for discovery.
#pragma once

#include <gmock/gmock.h>

#include "model/connection_store.h"
#include "model/current_host.h"
#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "platform/notifications.h"
#include "platform/strings.h"
#include "screens/connections/my_computer_list_view.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "support/app/app_test.h"

namespace zerb::test {

inline UserConnectionEntry savedComputer(const QString& name,
                                         ConnectionKind kind = ConnectionKind::Rdp) {
  UserConnectionEntry entry = localComputer(kind, name, 1);
  entry.set(entry_key::kUsername, name);  // Tells which one a session was started for.
  return entry;
}

inline QStringList namesOf(const ConnectionList& list) {
  QStringList names;
  for (const EntryPtr& entry : list) names += (*entry)[entry_key::kNickname];
  return names;
}

// Reads the store and not the screen, so a comparison shows what was really saved.
inline ConnectionList storedComputers() {
  return ConnectionManagerHelper::getManualConnectionData(store_key::kSavedComputers);
}

// Takes the place of the application's own controller from its creation on.
class FakeDiscovery : public DiscoveredComputers {
 public:
  // Keeps a reference to the controller it replaces and puts that one back at the end, so the fake
  // has to be gone before the replaced controller is destroyed.
  FakeDiscovery() : replaced_(discoveredComputers()) { setDiscoveredComputers(this); }
  ~FakeDiscovery() override { setDiscoveredComputers(&replaced_); }

  void announce(const QString& name, ConnectionKind kind, const QString& status,
                const QString& client = {}) {
    auto entry = std::make_shared<UserConnectionEntry>(savedComputer(name, kind));
    entry->set(entry_key::kConnectionStatus, status);
    entry->set(entry_key::kConnectedClient, client);
    entry->set(entry_key::kBuddyUri, "me@example.test/" + name);
    computers.push_back(entry);
    platform::postNotification(notification::kQuennetConnectionsUpdated);
  }

  // Hands out the list itself, so edits made by the screens show up in the test's entries, and
  // clearing the list takes them from the screens without a notification.
  ConnectionList& connectionArray() override { return computers; }
  LoginState loginState() const override { return state; }
  void saveConnections() override { savedNames = namesOf(computers); }
  void setCurrentDestinationConnectionInfo(const UserConnectionEntry& entry) override {
    destination = entry[entry_key::kBuddyUri];
  }

  ConnectionList computers;
  LoginState state = LoginState::SignedIn;
  QStringList savedNames;
  QString destination;

 private:
  DiscoveredComputers& replaced_;
};

class ConnectionsTest : public AppTest {
 protected:
  // The current host is global and would otherwise carry over from the test before.
  ConnectionsTest() { clearCurrentHost(); }

  void launchWith(const std::vector<UserConnectionEntry>& computers, Form form = kPhonePortrait) {
    // The running application ends before its profile is replaced, and the launch then reads the
    // new one.
    quit();
    settleProfile(computers);
    launch(form);
  }

  bool isTablet() const { return form().device == Device::Tablet; }

  // Brings out the list where it lives in a popover.
  void showList() {
    // Does nothing on a phone, or when the list is already out, so it can be called before any
    // step that needs the list.
    if (isTablet() && first<MyComputerListView>() == nullptr) tap("My Computers");
  }

  void openEditor(const QString& name) {
    showList();
    // A phone has a details button in the row; a tablet selects the computer first and opens its
    // settings from there.
    if (!isTablet()) return tap("Details of " + name);
    tap(name);
    tap("Connection Settings");
  }

  void startNewComputer(ConnectionKind kind) {
    // Both lists are indexed by the value of ConnectionKind and have to keep its order. Vnc, for
    // example, picks "Remote Shadowing (VNC)" on a phone and "VNC" on a tablet.
    static const QStringList kSheet = {"Remote Desktop (RDP)", "VMware View",
                                       "Remote Shadowing (VNC)"};
    static const QStringList kPopup = {"RDP", "VMware View", "VNC"};
    showList();
    tap("Add");
    if (isTablet()) tap("Manual Connection");
    tap((isTablet() ? kPopup : kSheet)[static_cast<int>(kind)]);
  }

  // Edits a row of the editor by keyboard.
  void enter(const QString& row, const QString& text) {
    // The old value is selected and deleted before typing, so an empty text clears the row.
    tap(row);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    type(text);
    pressKey(Qt::Key_Return);
  }

  // Waits for the session screen, leaves it again and gives the user it was opened for.
  QString leaveSession() {
    EXPECT_TRUE(spinUntil([this] { return app().userLocalViewController()->isOnScreen(); }));
    disconnect();
    // The user name stays set after the disconnect, so it can still be read here.
    return gHostUsername;
  }
};

}  // namespace zerb::test
