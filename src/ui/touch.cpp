/*
 * Turns the raw events of a window and a widget into single touches with tap counts and into
 * gestures of several fingers. InputWatcher filters both the widget and its native window, and
 * hands their events to viewEvent() and windowEvent(). TouchTracker follows one press from the
 * widget's mouse events and uses the window's touch events just to notice further fingers.
 * GestureRecognizer works from the window's touch events alone and lets them pass, deciding
 * between tap, pan and pinch as the fingers move.
 */
#include "ui/touch.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

#include "ui/theme.h"

namespace zerb::ui {
namespace {

// So far out that half of it still separates a cancelling release from a real one:
// isCancelledPress() tests for x below -500000.
constexpr QPointF kNowhere{-1e6, -1e6};
constexpr quint64 kHoldMs = 500;
constexpr quint64 kTapSequenceMs = 400;
constexpr qreal kTapSequenceReach = 40;

qreal distance(QPointF a, QPointF b) {
  return QLineF(a, b).length();
}

}  // namespace

InputWatcher::InputWatcher(QWidget* view) : QObject(view), view_(view) {
  view->installEventFilter(this);
  // A view that is already visible gets no Show event, so watching has to start here.
  if (view->isVisible()) watch(view->window()->windowHandle());
}

QWidget* InputWatcher::targetAt(QPointF windowPosition) const {
  QWidget* target = view_->window()->childAt(windowPosition.toPoint());
  // childAt() gives null where no child lies, and the press then goes to the window itself.
  // isAncestorOf() also accepts the view as its own target.
  if (!target) target = view_->window();
  return view_->isEnabled() && view_->isAncestorOf(target) ? target : nullptr;
}

QPointF InputWatcher::toView(QPointF windowPosition) const {
  return view_->mapFrom(view_->window(), windowPosition);
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return event->isPointerEvent() && windowEvent(event);
  if (event->type() == QEvent::Show) watch(view_->window()->windowHandle());
  if (event->type() == QEvent::Hide) watch(nullptr);
  return viewEvent(event);
}

void InputWatcher::watch(QWindow* window) {
  // The filter moves from the old window to the new one, since the view may be shown in another.
  // Null just stops the watching.
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window) window->installEventFilter(this);
}

void cancelPress(QWindow* window) {
  QMouseEvent release(QEvent::MouseButtonRelease, kNowhere, kNowhere, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
}

bool isCancelledPress(const QMouseEvent& event) {
  return event.position().x() < kNowhere.x() / 2;
}

bool isFromMouse(const QMouseEvent& event) {
  return event.deviceType() != QInputDevice::DeviceType::TouchScreen &&
         event.source() == Qt::MouseEventNotSynthesized;
}

bool TouchTracker::windowEvent(QEvent* event) {
  if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate) {
    severalFingers_ = static_cast<QTouchEvent*>(event)->pointCount() > 1;
    if (severalFingers_) cancel();
  }
  if (event->type() == QEvent::TouchCancel) cancel();
  return false;
}

bool TouchTracker::viewEvent(QEvent* event) {
  // A hidden view may never see the release, so the touch ends here.
  if (event->type() == QEvent::Hide) cancel();
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse || !view()->isEnabled()) return false;
  if (event->type() == QEvent::MouseMove) {
    if (!active_) return false;
    advance(*mouse);
    emit moved(touch_);
  } else if (mouse->button() != Qt::LeftButton) {
    // Other buttons go on to the widget, as do moves without a press. What remains below is a left
    // press, a double click, which counts as a press, or a release.
    return false;
  } else if (event->type() != QEvent::MouseButtonRelease) {
    begin(*mouse);
  } else if (isCancelledPress(*mouse)) {
    // Tested before the ordinary release, which would report a cancelled press as ended.
    cancel();
  } else if (std::exchange(active_, false)) {
    advance(*mouse);
    releaseTime_ = mouse->timestamp();
    emit ended(touch_);
  }
  event->accept();
  return true;
}

void TouchTracker::begin(const QMouseEvent& event) {
  // Fingers that land together are reported before the press that stands for the first of them.
  if (severalFingers_ && !isFromMouse(event)) return;
  const QPointF where = event.scenePosition();
  // After a release at 1000 ms, a press at 1300 ms and 30 pixels from the last start makes
  // tapCount 2; at 1500 ms it is 1 again. A drag or hold left the count at 0, so the next press
  // also gets 1.
  const bool continues = event.timestamp() - releaseTime_ <= kTapSequenceMs &&
                         distance(where, start_) <= kTapSequenceReach;
  touch_ = {event.position(), where, where, continues ? touch_.tapCount + 1 : 1,
            isFromMouse(event)};
  start_ = where;
  pressTime_ = event.timestamp();
  active_ = true;
  emit began(touch_);
}

void TouchTracker::advance(const QMouseEvent& event) {
  touch_.position = event.position();
  touch_.previousWindowPosition = std::exchange(touch_.windowPosition, event.scenePosition());
  const bool dragged = distance(touch_.windowPosition, start_) > theme::kTouchSlop;
  // The count stays 0 for the rest of the touch, even if the finger returns to its start.
  if (dragged || event.timestamp() - pressTime_ > kHoldMs) touch_.tapCount = 0;
}

void TouchTracker::cancel() {
  // Does nothing without a touch under way, so several causes may call it and cancelled() still
  // comes once for a began().
  if (!std::exchange(active_, false)) return;
  touch_.tapCount = 0;
  emit cancelled();
}

bool GestureRecognizer::windowEvent(QEvent* event) {
  const auto* touch = dynamic_cast<QTouchEvent*>(event);
  if (!touch || touch->deviceType() != QInputDevice::DeviceType::TouchScreen) return false;
  if (event->type() == QEvent::TouchBegin) {
    fingers_.clear();
    mode_ = Mode::Undecided;
    startTime_ = touch->timestamp();
  }
  // Idle lasts until the next TouchBegin, so a gesture that was under way before the view was
  // watched is ignored.
  if (mode_ == Mode::Idle) return false;
  track(*touch);
  if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
    // Worked out before mode_ is reset. Lifted fingers stay in fingers_, so its size tells how
    // many took part even if they left one by one.
    const bool tapped = event->type() == QEvent::TouchEnd && mode_ == Mode::Undecided &&
                        touch->timestamp() - startTime_ <= kHoldMs;
    endMotion();
    mode_ = Mode::Idle;
    if (tapped && fingers_.size() == 2)
      emit twoFingerTapped(centre(&Finger::now));
    else if (tapped && fingers_.size() == 3)
      emit threeFingerTapped(centre(&Finger::now));
  }
  return false;
}

void GestureRecognizer::track(const QTouchEvent& event) {
  bool countChanged = false;
  for (const QEventPoint& point : event.points()) {
    const QPointF where = watchedWindow()->mapFromGlobal(point.globalPosition());
    if (point.state() == QEventPoint::Pressed) {
      // A pan or pinch is measured from where the fingers are when the second one lands.
      for (Finger& finger : fingers_) {
        // Moving the start below would hide how far this finger has gone, so the tap is ruled out
        // first: with startTime_ at 0 the time limit is taken as exceeded.
        if (distance(finger.start, finger.now) > theme::kTouchSlop)
          startTime_ = 0;  // no longer a tap
        if (mode_ == Mode::Undecided) finger.start = finger.now;
      }
      fingers_[point.id()] = {where, where};
      // One finger landing outside the view spoils the whole gesture, unless a pan or pinch is
      // already running.
      if (!targetAt(where) && mode_ == Mode::Undecided) mode_ = Mode::Failed;
    }
    fingers_[point.id()].now = where;
    countChanged |= point.state() == QEventPoint::Pressed || point.state() == QEventPoint::Released;
  }
  // A finger more or less shifts the middle abruptly, so a running pan or pinch ends instead of
  // jumping.
  if (countChanged) return endMotion();
  if (event.pointCount() == 2 && fingers_.size() == 2) return fingersMoved();
  const bool strayed = std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& finger) {
    return distance(finger.start, finger.now) > 2 * theme::kTouchSlop;
  });
  // A lone finger may wander, as a second can still join it.
  if (strayed && fingers_.size() > 1) mode_ = Mode::Failed;
}

void GestureRecognizer::fingersMoved() {
  const QPointF translation = centre(&Finger::now) - centre(&Finger::start);
  Phase phase = Phase::Changed;
  if (mode_ == Mode::Undecided) {
    const qreal travel = distance({}, translation);
    const qreal stretch = qAbs(spread(&Finger::now) - spread(&Finger::start));
    // Fingers that both move 12 pixels right give travel 12 and stretch 0, a pan. A spread from
    // 100 to 130 around a fixed middle gives stretch 30, a pinch.
    if (travel <= theme::kTouchSlop && stretch <= 2 * theme::kTouchSlop) return;
    mode_ = stretch > travel ? Mode::Pinch : Mode::Pan;
    // Starting from the first spread lets the first factor include the stretch spent on deciding:
    // 130 / 100 = 1.3, and a further move to 143 gives 1.1.
    lastSpread_ = spread(&Finger::start);
    phase = Phase::Began;
  }
  if (mode_ == Mode::Pan) {
    emit twoFingerPanned(phase, translation, centre(&Finger::now));
  } else if (mode_ == Mode::Pinch) {
    const qreal before = std::exchange(lastSpread_, spread(&Finger::now));
    emit pinched(phase, lastSpread_ / before, centre(&Finger::now));
  }
}

void GestureRecognizer::endMotion() {
  if (mode_ != Mode::Pan && mode_ != Mode::Pinch) return;
  // Failed, not Undecided, so that the fingers still down cannot begin another motion or count as
  // a tap.
  if (std::exchange(mode_, Mode::Failed) == Mode::Pan) {
    emit twoFingerPanned(Phase::Ended, centre(&Finger::now) - centre(&Finger::start),
                         centre(&Finger::now));
  } else {
    emit pinched(Phase::Ended, 1, centre(&Finger::now));
  }
}

QPointF GestureRecognizer::centre(QPointF Finger::*which) const {
  QPointF sum;
  for (const Finger& finger : fingers_) sum += finger.*which;
  return toView(sum / static_cast<qreal>(fingers_.size()));
}

qreal GestureRecognizer::spread(QPointF Finger::*which) const {
  // Needs two fingers in the hash. The floor of 1 keeps pinched() from dividing by zero when they
  // meet.
  return qMax(1.0, distance(*fingers_.begin().*which, *std::next(fingers_.begin()).*which));
}

}  // namespace zerb::ui
