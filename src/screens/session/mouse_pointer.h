// The on-screen mouse pointer: dragged about like a touchpad's cursor, it clicks at its tip.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/timer.h"
#include "screens/session/pointer_view.h"

namespace zerb {

class RemoteView;

class MousePointer : public QObject {
  Q_OBJECT

 public:
  // The pointer floats above the other children of `screen`.
  explicit MousePointer(QWidget* screen);

  // The session that it works in, or null.
  void setRemoteView(RemoteView* view) { remoteView_ = view; }
  PointerView* view() const { return view_; }

  bool mouseCursorIsVisible() const { return visible_; }
  // Shows it in the middle of the screen, or hides it.
  void mouseCursorBtn();
  // Shows it expanded, with its top-left corner at this point of the screen.
  void showExpandedAt(QPoint corner);
  void setupMouseCursorView(bool show, bool animated);

 signals:
  void visibilityChanged(bool visible);
  // It clicked with its tip at this point of the window; a tap on its body uses up the click mode.
  void clicked(QPoint windowPosition, bool leftButton, bool endsClickMode);

 private:
  using Part = PointerView::Part;

  void mouseCursorTouchesBegan(const ui::Touch& touch);
  void mouseCursorTouchesMoved(const ui::Touch& touch);
  void mouseCursorTouchesEnded(const ui::Touch& touch);
  void finishTouch();
  void beginDrag();
  void click(bool leftButton, bool endsClickMode);
  void scrollTo(int y);
  void panAtEdges();
  QPoint hotSpotInWindow() const;
  QPoint getMouseCoordinatesInScrollView() const;

  PointerView* view_;
  QPointer<RemoteView> remoteView_;
  platform::Timer longPress_;
  Part touchedPart_ = Part::Body;
  QPointF touchStart_;
  int lastScrollY_ = 0;
  bool visible_ = false;
  bool dragging_ = false;
};

}  // namespace zerb
