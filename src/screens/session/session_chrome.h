// The session screen's view: the remote view, and around it the bars, the keypad and the pointer.
// It lays them out for the state they are in and carries their commands to the remote view.
#pragma once

#include <QPointer>
#include <QWidget>

#include "base/clock.h"
#include "screens/session/mouse_pointer.h"
#include "screens/session/session_toolbars.h"
#include "screens/session/text_entry_area.h"

namespace zerb {

class AddressBar;
class KeyPad;
class RemoteView;

class SessionChrome : public QWidget {
  Q_OBJECT

 public:
  SessionChrome();
  ~SessionChrome() override;

  // The room for the remote desktop: all that the bottom toolbar leaves free.
  QSize sessionArea() const;
  // Takes over the view of a new session, or with null lets go of the last one's and destroys it.
  void setRemoteView(RemoteView* view);

  SessionToolbars& toolbars() { return toolbars_; }
  MousePointer& pointer() { return pointer_; }
  AddressBar& addressBar() { return *addressBar_; }

  // Lays the bars out for the application that is showing.
  void refreshToolBar();
  void executeToolbarsHideShow();
  // Shows the toolbars and ends every mode.
  void prepareToAppear();
  // Puts the pointer and every keyboard away, and lets go of whatever is held.
  void prepareToDisappear();
  void closeKeyboards();
  // Directs typing to the session, unless one of the screen's own fields, or an alert, has it.
  void captureKeyboard();

 signals:
  void menuRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectGestures();
  void connectEditors();
  void perform(SessionToolbars::Command command);
  void handlePanGesture(qreal translation);
  void didClick(QPoint windowPosition, bool highlight, bool endsClickMode = true);
  void focusToolbar();

  KeyboardState keyboardState() const;
  void keyboardStateChanged(KeyboardState state);
  void keyboardFrameChanged(const QRect& frame);

  bool showsKeyboardToolbar() const;
  int keyboardHeight() const;
  void layOut(std::chrono::milliseconds duration);
  void placeBottomBars(int lift);

  // In the order in which they stack, but for the pointer, which comes to the front.
  QPointer<RemoteView> remoteView_;
  QWidget* clickHighlight_;
  MousePointer pointer_;
  AddressBar* addressBar_;
  MovableSubView* showButton_;
  TextEntryArea textArea_;
  SessionToolbars toolbars_;
  KeyPad* keyPad_;

  platform::Timer highlightTimer_;
  platform::Timer keyboardGoneTimer_;
  QMetaObject::Connection keyboardFrameConnection_;
  TimePoint lastPanScrollingUpdate_;
  qreal lastPanTranslation_ = 0;
  int lift_ = 0;                  // from the bottom of the screen to the top of the toolbar
  int systemKeyboardHeight_ = 0;  // 0 while there is no on-screen keyboard
  int panelHeight_ = 0;
  bool toolBarsVisible_ = true;
};

}  // namespace zerb
