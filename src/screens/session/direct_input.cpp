#include "screens/session/direct_input.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "screens/session/remote_scroll_view.h"
#include "screens/session/session_state.h"
#include "screens/session/surface_view.h"
#include "ui/theme.h"
#include "ui/touch.h"

namespace zerb {
namespace {

constexpr auto kHoldTime = 500ms;
// A mouse this close to the edge of a zoomed view pans it, at this many remote pixels a second.
constexpr int kEdgeWidth = 16;
constexpr int kEdgePanSpeed = 600;

// The release that calls off a finger's press, when scrolling begins, only looks like a mouse's.
bool isRealMouse(const QMouseEvent& event) {
  return ui::isFromMouse(event) && !ui::isCancelledPress(event);
}

std::optional<MouseButton> remoteButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

}  // namespace

DirectInput::DirectInput(RemoteScrollView& scrollView, RemoteMouse& mouse)
    : scrollView_(scrollView), view_(*scrollView.surfaceView()), mouse_(mouse) {
  auto* tracker = new ui::TouchTracker(&view_);
  connect(tracker, &ui::TouchTracker::began, this, &DirectInput::touchBegan);
  connect(tracker, &ui::TouchTracker::moved, this, &DirectInput::touchMoved);
  connect(tracker, &ui::TouchTracker::ended, this, &DirectInput::touchEnded);
  connect(tracker, &ui::TouchTracker::cancelled, this, &DirectInput::finishTouch);
  // A zoom or a pan puts another pixel under the finger, which ends a run of taps.
  const auto viewMoved = [this] { viewMovedSinceTap_ = true; };
  connect(&scrollView, &ui::ZoomScrollView::didScroll, this, viewMoved);
  connect(&scrollView, &ui::ZoomScrollView::didZoom, this, viewMoved);
  // Installed last, so that it has a real mouse's events before the tracker does.
  view_.installEventFilter(this);
  view_.setMouseTracking(true);
}

bool DirectInput::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      if (!isRealMouse(static_cast<QMouseEvent&>(*event))) return false;
      mouseEvent(static_cast<QMouseEvent&>(*event));
      break;
    case QEvent::Wheel:
      // Ctrl+wheel goes on to the scroll view, which zooms.
      if (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier) return false;
      wheelEvent(static_cast<QWheelEvent&>(*event));
      break;
    case QEvent::Leave: scrollView_.setPanSpeed({}); return false;
    default: return false;
  }
  event->accept();
  return true;
}

void DirectInput::mouseEvent(const QMouseEvent& event) {
  const QPoint point = view_.toRemote(event.position());
  if (event.type() == QEvent::MouseMove) {
    mouse_.move(point);
    panAtEdges(view_.mapTo(&scrollView_, event.position()));
    return;
  }
  const std::optional<MouseButton> button = remoteButton(event.button());
  if (!button) return;
  if (event.type() == QEvent::MouseButtonRelease) return mouse_.release(*button, point);
  emit touched();
  mouse_.press(*button, point);
}

void DirectInput::wheelEvent(const QWheelEvent& event) {
  constexpr int kStep = QWheelEvent::DefaultDeltasPerStep;
  const QPoint point = view_.toRemote(event.position());
  if (point != mouse_.lastPoint()) mouse_.move(point);
  // A touchpad reports fractions of a step.
  wheelRemainder_ += event.angleDelta().y();
  for (int steps = std::abs(wheelRemainder_) / kStep; steps > 0; --steps) {
    mouse_.wheel(wheelRemainder_ < 0);
  }
  wheelRemainder_ %= kStep;
}

void DirectInput::panAtEdges(QPointF position) {
  const auto direction = [](qreal place, int length) {
    return place < kEdgeWidth ? -1 : place >= length - kEdgeWidth ? 1 : 0;
  };
  scrollView_.setPanSpeed(QPoint(direction(position.x(), scrollView_.width()),
                                 direction(position.y(), scrollView_.height())) *
                          kEdgePanSpeed);
}

void DirectInput::touchBegan(const ui::Touch& touch) {
  emit touched();
  touchStart_ = touch.windowPosition;
  touchPoint_ = view_.toRemote(touch.position);
  if (gRightClickMode == ClickMode::Hover) {
    scrollView_.setScrollEnabled(false);
    mouse_.move(touchPoint_);
  } else {
    holdTimer_.start(kHoldTime, [this] { beginDrag(); });
  }
}

void DirectInput::touchMoved(const ui::Touch& touch) {
  if (dragging_ || gRightClickMode == ClickMode::Hover) {
    mouse_.sendMouseMoveDelayedTillRefresh(view_.toRemote(touch.position));
  } else if (QLineF(touchStart_, touch.windowPosition).length() > ui::theme::kTouchSlop) {
    holdTimer_.stop();
  }
}

void DirectInput::touchEnded(const ui::Touch& touch) {
  // While the hold timer runs the finger has neither strayed nor become a drag.
  const bool isTap = holdTimer_.isActive();
  if (dragging_) mouse_.release(MouseButton::Left, view_.toRemote(touch.position));
  finishTouch();
  if (!isTap) return;

  // No finger lands twice on one pixel, but the remote computer wants that of a double click.
  if (touch.tapCount < 2 || viewMovedSinceTap_) lastTap_ = touchPoint_;
  viewMovedSinceTap_ = false;
  playTapSound();
  const bool right = gRightClickMode == ClickMode::RightClickOnce;
  mouse_.click(right ? MouseButton::Right : MouseButton::Left, lastTap_);
  emit tapped(touch.windowPosition.toPoint());
}

void DirectInput::beginDrag() {
  dragging_ = true;
  scrollView_.setScrollEnabled(false);
  playTapSound();
  mouse_.press(MouseButton::Left, touchPoint_);
}

void DirectInput::finishTouch() {
  holdTimer_.stop();
  if (std::exchange(dragging_, false)) mouse_.release(MouseButton::Left, mouse_.lastPoint());
  scrollView_.setScrollEnabled(true);
}

}  // namespace zerb
