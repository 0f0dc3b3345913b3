// The view of one session: it shows what the protocol thread draws and sends back what the user
// does. While it exists the drawing bridge paints on its surface and the agent channel talks to it.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "agent/agent_session.h"
#include "desktop/surface.h"
#include "platform/main_thread.h"
#include "screens/session/input_funnel.h"
#include "screens/session/session_state.h"

namespace zerb {

class DirectInput;
class KeyCapture;
class RemoteScrollView;
class SurfaceView;

// The desktop size to ask for. An empty `resolution` is automatic: it follows the session area.
QSize desktopSizeFor(QSize resolution, QSize sessionArea);

class RemoteView : public QWidget, public AgentRemoteView {
  Q_OBJECT

 public:
  // `application` is kBrowserApplication or kDesktopApplication.
  RemoteView(QSize desktopSize, int application, QWidget* parent = nullptr);
  ~RemoteView() override;

  // The picture.
  QSize screenSize() const;
  QImage snapshot() const;
  SurfaceView* myScrollViewSubView() const;
  RemoteScrollView* scrollView() const { return scrollView_; }
  // Hands every new picture to the external screen, starting with the present one.
  void setMirrored(bool mirrored);

  // Zooming and scrolling.
  void zoomToggle();
  // A keyboard covers this much of the bottom. The zoom stays; the last click is kept in sight.
  void setCoveredHeight(int height);
  // Adds room at the right and the bottom, so that the on-screen pointer can reach those edges.
  void adjustScrollViewInsets(bool forPointer);
  // Keeps panning in this direction, each part -1, 0 or 1.
  void informPanScrollView(QPoint direction);
  void setScrollViewBackGround(int application);

  // Sound has started: the picture may come at half the rate, from the next repaint on, down to
  // four times a second. A second call before that repaint changes nothing.
  void slowDownRVRefreshTimer();
  Duration refreshInterval() const { return refreshInterval_; }

  // The mouse.
  RemoteMouse& mouse() { return mouse_; }
  // The remote pixel under a point of the window.
  QPoint remotePointAt(QPoint windowPosition) const;

  // The keyboard.
  KeyboardState keyboardState() const { return keyboardState_; }
  // Asking for the panel that is showing returns to the system keyboard.
  void activateKeyboardState(KeyboardState state);
  void toggleKeyboard();
  // Directs typing to the session.
  void captureKeyboard();
  // Sends a keypad's chord; one of more than four keys is dropped.
  void KeyPadWasClicked(const KeyChord& chord);
  // Sends a keypad's character that the host's layout has no key for.
  void keyPadTyped(QChar character);
  // Returns the number of characters sent at once; the rest follow as the session takes them.
  int sendNSStringAsKeyInput(const QString& text);
  void invokeCopy();
  void invokePaste();
  void invokeEscapeKey();
  // Lets go of every key and button that is held on the remote computer.
  void releaseAllInput();

  // The agent.
  bool zerbServerAgentDetected() const { return agentDetected_; }
  bool mustUpgradeAgent() const { return mustUpgradeAgent_; }
  void toggleServerApplication(int application);
  bool userLogOff() const { return userLogOff_; }
  void setUserLogOff(bool logOff) { userLogOff_ = logOff; }

  // AgentRemoteView.
  int rv_applicationItemIndex() const override { return application_; }
  void setZerbServerAgentDetected(bool detected) override { agentDetected_ = detected; }
  void setMustUpgradeAgent(bool mustUpgrade) override { mustUpgradeAgent_ = mustUpgrade; }
  void toggleServerApplication0() override;
  void setupFrameMoverTimer() override;
  void performContentSizeReset() override;
  void performContentSizeUpdate(int pageWidth, int pageHeight) override;
  void remoteTextFocusChanged(bool focused) override;
  void zoomToWindow(const AgentWindowRect& window) override;
  void resetUserActivityTimeout() override {}

 signals:
  void firstPictureReady();
  // Sent for every request, even of the state that holds already.
  void keyboardStateChanged(zerb::KeyboardState state);
  // A character or a chord has gone out, which ends any latched modifiers.
  void keySent();
  void keyboardLeaveRequested();
  // A finger or a mouse button came down on the desktop.
  void touched();
  // A finger clicked at this point of the window.
  void tapped(QPoint windowPosition);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void scheduleRefresh();
  void refresh();
  void layOut();

  platform::MainThreadLine line_;
  std::shared_ptr<Surface> surface_;
  RemoteMouse mouse_;
  Typist typist_;
  RemoteScrollView* scrollView_;
  KeyCapture* keyCapture_;
  std::unique_ptr<DirectInput> directInput_;
  platform::Timer refreshTimer_;
  TimePoint lastRefresh_;
  Duration refreshInterval_;
  Duration pendingRefreshInterval_;

  KeyboardState keyboardState_ = KeyboardState::None;
  int coveredHeight_ = 0;
  int application_;
  bool mirrored_ = false;
  bool agentDetected_ = false;
  bool mustUpgradeAgent_ = false;
  bool userLogOff_ = false;
};

}  // namespace zerb
