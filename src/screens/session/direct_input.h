// Turns what is done directly on the remote desktop into mouse events. A finger taps to click and
// holds to drag; its swipes and pinches are the scroll view's. A real mouse is passed through.
#pragma once

#include <QObject>

#include "screens/session/input_funnel.h"

class QMouseEvent;
class QWheelEvent;

namespace zerb {

namespace ui {
struct Touch;
}

class RemoteScrollView;
class SurfaceView;

class DirectInput : public QObject {
  Q_OBJECT

 public:
  DirectInput(RemoteScrollView& scrollView, RemoteMouse& mouse);

 signals:
  // A finger or a mouse button came down.
  void touched();
  // A finger clicked at this point of the window.
  void tapped(QPoint windowPosition);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseEvent(const QMouseEvent& event);
  void wheelEvent(const QWheelEvent& event);
  void panAtEdges(QPointF position);

  void touchBegan(const ui::Touch& touch);
  void touchMoved(const ui::Touch& touch);
  void touchEnded(const ui::Touch& touch);
  void beginDrag();
  void finishTouch();

  RemoteScrollView& scrollView_;
  SurfaceView& view_;
  RemoteMouse& mouse_;
  platform::Timer holdTimer_;
  QPointF touchStart_;  // in the window
  QPoint touchPoint_;   // in remote pixels, as is the next
  QPoint lastTap_;
  bool dragging_ = false;
  bool viewMovedSinceTap_ = false;
  int wheelRemainder_ = 0;
};

}  // namespace zerb
