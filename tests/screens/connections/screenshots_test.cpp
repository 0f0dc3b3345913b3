/*
 * Walks through the list, its ways to add a computer and the editor, once for each form, and takes
 * a picture at each stop. A round starts from the same three computers, because launchWith()
 * restores what the last step of the round before erased. Dialogs are closed again after their
 * picture, since the next step needs the screen beneath.
 */
#include "fixture.h"

namespace zerb::test {
namespace {

using Connections = ConnectionsTest;

TEST_F(Connections, Screenshots) {
  UserConnectionEntry office = savedComputer("Office");
  office.set(entry_key::kHost, "workstation-17.branch.example.com");
  office.set(entry_key::kUsername, "ann");
  // Stored without a password, so that opening it brings up the password question pictured below.
  UserConnectionEntry studio = localComputer(ConnectionKind::Vnc, "Studio", 5900, "");
  UserConnectionEntry desktop = savedComputer("Virtual desktop", ConnectionKind::Broker);
  desktop.set(entry_key::kBrokerHost, "view.example.com");
  desktop.set(entry_key::kPort, "443");

  for (const Form form : kAllForms) {
    launchWith({office, studio, desktop}, form);
    {
      // The block ends the fake before the application is launched again, and the second launch
      // shows the saved computers without the two announced here.
      FakeDiscovery discovery;
      discovery.announce("Home PC", ConnectionKind::Rdp, "online", "Kitchen tablet");
      discovery.announce("Laptop", ConnectionKind::Vnc, "offline");
      showList();
      screenshot("computers");
      if (isTablet()) {
        tap("Add");
        screenshot("computers-add-type");
        tap("Automatic Connection");
        screenshot("computers-add-automatic");
        // Turning the tablet to its other orientation closes the popup. The launch after this
        // block sets the form again.
        rotate(form.orientation == ui::Orientation::Portrait ? ui::Orientation::Landscape
                                                             : ui::Orientation::Portrait);
        EXPECT_FALSE(sees("Automatic Connection"));
      }
    }

    launch(form);
    showList();
    tap("Add");
    if (isTablet()) tap("Manual Connection");
    screenshot("computers-add");
    tap(isTablet() ? "VNC" : "Remote Shadowing (VNC)");
    screenshot("editor-new");
    tap("Cancel");
    // Cancelling a new computer asks first; Yes drops it, so the list keeps its three.
    answer("Yes");

    showList();
    openComputer("Studio");
    screenshot("computers-password");
    answer("Cancel");

    openEditor("Office");
    screenshot("editor");
    for (const QString row : {"Host *", "Keyboard", "Resolution"}) {
      tap(row);
      // Cuts the row's name at the first space: "Host *" gives "editor-host".
      screenshot("editor-" + row.section(' ', 0, 0).toLower());
      tap("Cancel");
    }
    find("Network Level Authentication");
    screenshot("editor-advanced");
    tap(isTablet() ? "Done" : "Back");

    openEditor("Virtual desktop");
    screenshot("editor-broker");
    tap(isTablet() ? "Done" : "Back");

    platform::postNotification(notification::kEraseAllManualConnections);
    // The erasing waits for this confirmation.
    answer("OK");
    screenshot("computers-empty");
  }
}

}  // namespace
}  // namespace zerb::test
