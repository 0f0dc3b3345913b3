// The fixture for tests of the whole application, launched inside the test's own process in a
// throwaway profile.
#pragma once

#include "app/z_browser_app_delegate.h"
#include "model/user_connection_entry.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb::test {

class XDesktop;

// A computer on this machine, ready to be saved.
UserConnectionEntry localComputer(ConnectionKind kind, const QString& name, int port,
                                  const QString& password = "secret");

// Fills the open profile as an earlier run would have: the defaults, these saved computers, and the
// questions of a first launch already answered.
void settleProfile(const std::vector<UserConnectionEntry>& computers);

class AppTest : public ScreenTest {
 protected:
  ~AppTest() override;

  // Quits the application first if it is running, so a second call is a restart.
  void launch(Form form = kPhonePortrait, const QString& reference = {});
  void quit();
  zBrowserAppDelegate& app() { return *app_; }

  // Chooses the computer's row and, on a tablet, presses Connect.
  void openComputer(const QString& name);
  // Whether a session's view is up and has stopped showing its connecting indicator.
  bool isInSession();
  // Empty when the session shows what is on that desktop now.
  std::string differenceFrom(XDesktop& desktop);
  // Ends the session as the user's command does, and waits for its thread.
  void disconnect();

  TestProfile profile;

 private:
  std::unique_ptr<zBrowserAppDelegate> app_;
};

}  // namespace zerb::test
