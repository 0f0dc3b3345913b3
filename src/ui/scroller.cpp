/*
 * Turns a finger's or mouse's drag into scroll bar values for one area, and lets a quick drag
 * glide on. windowEvent() feeds press(), move() and release(), which share state_; returning true
 * keeps the event from the widgets below. A press is left to its widget until it moves past the
 * slop in a direction that can scroll. Then the widget's press is called off and the drag belongs
 * to the scroller until release, which may start a glide. Drag and glide both go through
 * setOffset().
 */
#include "ui/scroller.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

#include "ui/animation.h"
#include "ui/painting.h"
#include "ui/scroll_view.h"
#include "ui/theme.h"

namespace zerb::ui {
namespace {

constexpr char kKeepsDrags[] = "zerbKeepsDrags";
constexpr int kWheelStep = 24;
constexpr qreal kSlowestFling = 0.15;
constexpr qreal kFastestFling = 8;
constexpr qint64 kRestMs = 80;  // a finger that has paused this long flings nothing
constexpr Duration kGlideDuration{1100};

bool canScroll(const QScrollBar* bar) {
  return bar->maximum() > bar->minimum();
}

}  // namespace

// Shows the position for a moment after each scroll.
class Scroller::Indicator : public QWidget {
 public:
  Indicator(QAbstractScrollArea* area, QScrollBar* bar) : QWidget(area), bar_(bar) {
    // The indicator lies over the content and must not take its presses.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(bar, &QScrollBar::valueChanged, this, [this] { flash(); });
  }

  void flash() {
    // Checking canScroll() first also keeps the range, a divisor below, above zero.
    if (!canScroll(bar_) || !parentWidget()->isVisible() || !animationsEnabled()) return;
    constexpr int kThickness = 4, kInset = 3, kShortest = 32;
    const bool vertical = bar_->orientation() == Qt::Vertical;
    // A horizontal bar is computed as if it were vertical and transposed at the end.
    const QSize area = vertical ? parentWidget()->size() : parentWidget()->size().transposed();
    const qreal range = bar_->maximum() - bar_->minimum();
    const qreal track = area.height() - 2 * kInset;
    // The length is the visible share of the track. A view 200 high with a range of 600 has a
    // track of 194 and a length of 194 * 200 / 800 = 48.5; a very long page stops at 32.
    const qreal length = qMax<qreal>(kShortest, track * area.height() / (range + area.height()));
    const QPoint corner(
        area.width() - kThickness - kInset,
        kInset + qRound((track - length) * (bar_->value() - bar_->minimum()) / range));
    const QSize size(kThickness, qRound(length));
    setGeometry(vertical ? QRect(corner, size) : QRect(corner.transposed(), size.transposed()));
    show();
    raise();
    const auto fade = [this](qreal progress) {
      // Eased progress spends most of its time near 1, so this holds and then fades.
      const qreal strength = qMin(1.0, (1 - progress) * 12);
      // The strength stays at 1 until progress passes 11/12, and those steps cause no repaint.
      if (std::exchange(strength_, strength) != strength) update();
    };
    animate(this, "fade", Duration(1200), fade, [this] { hide(); });
  }

 private:
  void paintEvent(QPaintEvent*) override {
    SmoothPainter painter(this);
    fillRounded(painter, rect(), 2, withAlpha(theme::kSecondaryText, 0.6 * strength_));
  }

  QScrollBar* bar_;
  qreal strength_ = 1;
};

Scroller::Scroller(QAbstractScrollArea* area)
    : InputWatcher(area->viewport()),
      area_(area),
      horizontal_(new Indicator(area, area->horizontalScrollBar())),
      vertical_(new Indicator(area, area->verticalScrollBar())) {
  area->viewport()->ungrabGesture(Qt::PanGesture);  // Qt's own two-finger scrolling
  area->setFrameShape(QFrame::NoFrame);
  // The hidden bars still hold the range and position that everything here works with.
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (!area->inherits("QPlainTextEdit")) {  // which scrolls by lines
    area->horizontalScrollBar()->setSingleStep(kWheelStep);
    area->verticalScrollBar()->setSingleStep(kWheelStep);
  }
}

void Scroller::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) letGo();
}

void Scroller::flashIndicators() {
  horizontal_->flash();
  vertical_->flash();
}

bool Scroller::windowEvent(QEvent* event) {
  // Null for other events, so only the mouse cases may use it.
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: return mouse->button() == Qt::LeftButton && press(*mouse);
    // Goes the way of the press it belongs to: withheld if that press stopped a glide.
    case QEvent::MouseButtonDblClick: return state_ == State::Caught;
    case QEvent::MouseMove: return move(*mouse);
    case QEvent::MouseButtonRelease: return mouse->button() == Qt::LeftButton && release();
    case QEvent::TouchUpdate:
      // Two fingers are a gesture, not a scroll.
      if (static_cast<QTouchEvent*>(event)->pointCount() > 1) letGo();
      return false;
    // A running glide would overwrite the wheel's position at its next step.
    case QEvent::Wheel: stopGliding(); return false;
    default: return false;
  }
}

bool Scroller::viewEvent(QEvent* event) {
  if (event->type() == QEvent::Show) {
    // Once it is laid out, a view that has more to show says so.
    QMetaObject::invokeMethod(this, &Scroller::flashIndicators, Qt::QueuedConnection);
  }
  // The release may not arrive while the view is hidden, so the drag is dropped here.
  if (event->type() == QEvent::Hide) {
    state_ = State::Idle;
    stopGliding();
  }
  return false;
}

bool Scroller::press(const QMouseEvent& event) {
  state_ = State::Idle;
  const QWidget* target = targetAt(event.position());
  if (!target) return false;
  // Read before stopGliding() clears it. The glide stops even if the press then turns out to
  // belong to an inner widget or scrolling is disabled.
  const bool wasGliding = gliding_;
  stopGliding();
  if (!enabled_ || !claims(target) || (!followsMouse_ && isFromMouse(event))) return false;
  state_ = wasGliding ? State::Caught : State::Pressed;
  last_ = event.position();
  velocity_ = {};
  sinceMove_.start();
  return wasGliding;
}

bool Scroller::move(const QMouseEvent& event) {
  // The button went up without a release being seen here.
  if (!(event.buttons() & Qt::LeftButton)) state_ = State::Idle;
  // The rest of an abandoned drag stays withheld, because no widget is following its press.
  if (state_ == State::Idle || state_ == State::Abandoned) return state_ == State::Abandoned;
  const QPointF step = event.position() - last_;
  if (state_ != State::Dragging) {
    // last_ is still the place of the press, so many tiny moves add up to pass the slop.
    if (std::hypot(step.x(), step.y()) <= theme::kTouchSlop) return state_ == State::Caught;
    // The state is Idle from here until the drag begins. If the direction cannot scroll it stays
    // so, leaving the gesture to the widget until the next press. A caught press skips that test,
    // as no widget has it.
    if (std::exchange(state_, State::Idle) == State::Pressed) {
      if (!scrollsAlong(step)) return false;  // the widget's own drag, such as a swipe on a row
      cancelPress(watchedWindow());
    }
    state_ = State::Dragging;
    // The bars may have moved since the last drag, so it starts from their values.
    exactOffset_ = offset();
  }
  last_ = event.position();
  // Smoothed over about 40 ms, however often the device reports.
  const qreal elapsed = qMax<qreal>(1, static_cast<qreal>(sinceMove_.restart()));
  const qreal weight = qMin(1.0, elapsed / 40);
  // From rest, 20 pixels in 10 ms give a weight of 0.25 and a velocity of 2 * 0.25 = 0.5. After 40
  // ms or more the old velocity no longer counts.
  velocity_ = velocity_ * (1 - weight) + step / elapsed * weight;
  // Subtracted because the content follows the finger: dragging down lowers the offset.
  setOffset(exactOffset_ - step);
  return true;
}

bool Scroller::release() {
  const State ended = std::exchange(state_, State::Idle);
  if (ended == State::Dragging && sinceMove_.elapsed() < kRestMs && animationsEnabled()) glide();
  // Only a plain press gets its release delivered, so that a tap completes.
  return ended != State::Idle && ended != State::Pressed;
}

// A press that its widget still follows stays with that widget.
void Scroller::letGo() {
  if (state_ != State::Idle) state_ = state_ == State::Pressed ? State::Idle : State::Abandoned;
}

// A drag belongs to the innermost widget that has a use for it.
bool Scroller::claims(const QWidget* target) const {
  // The target must be the view or lie inside it, or the climb would run past the top. An inner
  // area with nothing to scroll does not claim the drag.
  for (; target != view(); target = target->parentWidget()) {
    const auto* inner = qobject_cast<const QAbstractScrollArea*>(target);
    if (inner && (canScroll(inner->verticalScrollBar()) || canScroll(inner->horizontalScrollBar())))
      return false;
    if (target->property(kKeepsDrags).toBool()) return false;
  }
  return true;
}

bool Scroller::scrollsAlong(QPointF direction) const {
  // The larger component decides: (10, 4) needs the horizontal bar, and an exact diagonal the
  // vertical one.
  const bool sideways = qAbs(direction.x()) > qAbs(direction.y());
  return canScroll(sideways ? area_->horizontalScrollBar() : area_->verticalScrollBar());
}

void Scroller::glide() {
  const qreal speed = std::hypot(velocity_.x(), velocity_.y());
  if (speed < kSlowestFling) return;
  // The cubic easing starts at three times its average speed.
  const QPointF way = velocity_ * qMin(1.0, kFastestFling / speed) * (kGlideDuration.count() / 3.0);
  gliding_ = true;
  // Each step starts from the fixed `from`, so rounding does not build up. Progress 0 moves
  // nothing and must not be taken for having hit the end.
  const auto step = [this, way, from = exactOffset_](qreal progress) {
    const QPointF before = exactOffset_;
    setOffset(from - way * progress);
    // Once it has all but stopped, or has hit the end, a press is a tap again.
    if (progress > 0.97 || (progress > 0 && before == exactOffset_)) gliding_ = false;
  };
  animate(this, "glide", kGlideDuration, step);
}

void Scroller::stopGliding() {
  gliding_ = false;
  stopAnimation(this, "glide");
}

QPointF Scroller::offset() const {
  return QPoint(area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value());
}

void Scroller::setOffset(QPointF offset) {
  QScrollBar* horizontal = area_->horizontalScrollBar();
  QScrollBar* vertical = area_->verticalScrollBar();
  // Keeps the fraction that the bars lose: two steps of 0.4 give 0.4 and 0.8, so the second one
  // moves the bar by a pixel.
  exactOffset_ = {qBound<qreal>(horizontal->minimum(), offset.x(), horizontal->maximum()),
                  qBound<qreal>(vertical->minimum(), offset.y(), vertical->maximum())};
  horizontal->setValue(qRound(exactOffset_.x()));
  vertical->setValue(qRound(exactOffset_.y()));
}

void enableTouchScrolling(QAbstractScrollArea* area) {
  new Scroller(area);
}

void setKeepsDrags(QWidget* widget, bool keeps) {
  // claims() reads this while climbing from the pressed widget, so it covers the widget's children
  // too.
  widget->setProperty(kKeepsDrags, keeps);
}

}  // namespace zerb::ui
