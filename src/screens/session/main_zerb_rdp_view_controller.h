// The session screen: the one screen that surrounds every remote desktop. Pushing it opens a
// session to the current host; however the session ends, it returns to the computer list.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "agent/agent_session.h"
#include "base/clock.h"
#include "platform/notifications.h"
#include "platform/timer.h"
#include "screens/session/session_state.h"
#include "ui/view_controller.h"

namespace zerb {

namespace ui {
class Alert;
class ProgressHud;
}  // namespace ui

class NLAPromptViewController;
class Preflight;
class ProtocolSession;
class RemoteView;
class SessionChrome;
class SessionMenu;

// There is one, which the application delegate owns. Main thread only.
class MainZerbRDPViewController : public ui::ViewController, public AgentSessionScreen {
  Q_OBJECT

 public:
  MainZerbRDPViewController();
  // Ends a running session and waits for its thread.
  ~MainZerbRDPViewController() override;

  // The view of the running session; null between sessions.
  RemoteView* gRV() const;

  // Ending a session. None of these blocks: the protocol thread ends a moment later.

  // The user's disconnect: ends the session as an expected end and leaves the screen.
  void doDisconnect();
  // Closes the connection.
  void view_disconnect();
  // Closes the connection if it is still open, and returns to the computer list.
  void exitView();
  // Calls `then` as soon as no session is being ended: at once if none is. A thread that has not
  // ended within a few seconds is reported as a stuck connection, and `then` is dropped. A later
  // call replaces one that still waits.
  void whenSessionHasEnded(std::function<void()> then);
  // For the application's termination: closes the connection and waits for the protocol thread.
  void shutDown();

  // The connecting indicator.
  void startSpinner();
  void stopSpinner();
  bool spinnerSpinning() const { return spinnerSpinning_; }

  // The confirmations that the session menu asks for.
  void showLogOutAlert();
  void showDisconnectAlert();

  // Switching between the remote desktop and the remote browser.
  void switchApplication(int application);
  // Says why a command that needs the agent cannot run yet.
  void explainMissingAgent();
  // Remembers the application shown, as "loginWithBrowser".
  void logBrowserState(int application);
  // The text of the browser's address bar.
  QString searchBarText() const;

  // AgentSessionScreen.
  void setDelayedGoAppIndex(int) override {}  // A switch never waits for the agent.
  void refreshToolBar() override;
  void updateURL0(const std::string& url) override;
  void updateWebSiteTitle(const std::string& title) override;

  // The external screen.
  void screenConnectedNotification() { setExternalScreenAvailable(true); }
  void screenDisconnectedNotification() { setExternalScreenAvailable(false); }
  bool externalScreenIsAvailable() const { return externalScreenIsAvailable_; }
  bool externalScreenIsActive() const { return externalScreenIsActive_; }
  void setExternalScreenIsActive(bool active);

  // The bars, the pointer and the keypad around the remote view.
  SessionChrome& chrome();
  SessionMenu& menu() { return *menu_; }

 protected:
  QWidget* loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void willRotateToInterfaceOrientation(ui::Orientation to) override;

 private:
  void checkAndDelayThenStartView();
  void preStartRemoteView();
  void startRemoteView(bool withBrowser);
  void immediateBrowserStart();
  void delayedNetworkCheck();
  void sessionDidEnd(bool killed);
  // Shows why the session ended; answering the alert leaves the screen.
  void noNetworkWarning(const QString& text);
  void popNlaCredDialog(bool previousAttemptFailed);
  void setExternalScreenAvailable(bool available);
  void setFullScreen(bool fullScreen);

  std::unique_ptr<ProtocolSession> session_;
  std::unique_ptr<Preflight> preflight_;
  std::unique_ptr<SessionMenu> menu_;
  QPointer<SessionChrome> chrome_;
  QPointer<RemoteView> gRV_;  // a child of the chrome
  ui::ProgressHud* switchProgress_;
  std::shared_ptr<NLAPromptViewController> nlaPopup_;
  QPointer<ui::Alert> endAlert_;
  QPointer<ui::Alert> confirmation_;

  platform::Timer browserStartTimer_;
  platform::Timer networkCheckTimer_;
  platform::Timer stuckTimer_;
  std::function<void()> afterSessionEnd_;
  platform::Observation screenConnected_;
  platform::Observation screenDisconnected_;

  TimePoint gInitialNetworkConnectTime_;
  bool spinnerSpinning_ = false;
  bool madeFullScreen_ = false;
  bool externalScreenIsAvailable_ = false;
  bool externalScreenIsActive_ = false;
};

}  // namespace zerb
