#include "screens/session/mouse_pointer.h"

#include <QLineF>

#include "platform/device.h"
#include "screens/session/remote_scroll_view.h"
#include "screens/session/remote_view.h"
#include "ui/animation.h"
#include "ui/theme.h"

namespace zerb {
namespace {

constexpr auto kLongPressTime = 850ms;
constexpr auto kSlideTime = 600ms;
// A resting finger trembles by this much.
constexpr qreal kTremble = 4;
constexpr int kScrollStep = 10;
// A touch this close to the pointer's edge does not move it.
constexpr int kLockedRim = 26;
// The desktop pans when the tip is beyond these distances from the edges of what is in sight.
constexpr QMargins kPanMargins{-4, -4, 80, 128 - ui::theme::kToolbarHeight};

}  // namespace

MousePointer::MousePointer(QWidget* screen) : view_(new PointerView(screen)) {
  view_->hide();
  connect(view_, &PointerView::touchBegan, this, &MousePointer::mouseCursorTouchesBegan);
  connect(view_, &PointerView::touchMoved, this, &MousePointer::mouseCursorTouchesMoved);
  connect(view_, &PointerView::touchEnded, this, &MousePointer::mouseCursorTouchesEnded);
  connect(view_, &PointerView::touchCancelled, this, &MousePointer::finishTouch);
}

void MousePointer::mouseCursorBtn() {
  setupMouseCursorView(!visible_, true);
}

void MousePointer::showExpandedAt(QPoint corner) {
  setupMouseCursorView(true, false);
  view_->move(corner);
  view_->setExpanded(true);
}

void MousePointer::setupMouseCursorView(bool show, bool animated) {
  finishTouch();
  const QRect screen = view_->parentWidget()->rect();
  const QRect parked({-100, screen.height() + 50}, view_->size());
  QRect target = parked;
  if (show) {
    target.moveCenter(screen.center());
    if (view_->isHidden()) view_->setGeometry(parked);
    view_->show();
    view_->raise();
  }
  ui::animateGeometry(view_, target, animated ? kSlideTime : 0ms,
                      [this] { view_->setVisible(visible_); });
  if (remoteView_) {
    remoteView_->informPanScrollView({});
    // A phone's small screen has use for the extra room even without the pointer.
    if (show || platform::isTablet()) remoteView_->adjustScrollViewInsets(show);
  }
  visible_ = show;
  emit visibilityChanged(show);
}

void MousePointer::mouseCursorTouchesBegan(const ui::Touch& touch) {
  const QPoint point = touch.position.toPoint();
  touchedPart_ = view_->partAt(point);
  touchStart_ = touch.windowPosition;
  lastScrollY_ = touch.windowPosition.y();
  const bool onRim = !(view_->rect() - (QMargins() + kLockedRim)).contains(point);
  if (onRim || touchedPart_ == Part::Scroll) view_->lockViewPosition();

  if (touchedPart_ == Part::Body) return longPress_.start(kLongPressTime, [this] { beginDrag(); });
  if (touchedPart_ == Part::Expander) return view_->setExpanded(!view_->isExpanded());
  view_->setLitPart(touchedPart_);
  if (touchedPart_ == Part::Keyboard && view_->isExpanded() && remoteView_) {
    remoteView_->activateKeyboardState(KeyboardState::System);
  }
}

void MousePointer::mouseCursorTouchesMoved(const ui::Touch& touch) {
  if (!remoteView_) return;
  if (touchedPart_ == Part::Scroll && view_->isExpanded())
    return scrollTo(touch.windowPosition.y());
  if (QLineF(touchStart_, touch.windowPosition).length() > kTremble) longPress_.stop();
  // A drag is plain moves too: a button bit on a move would release that button.
  remoteView_->mouse().sendMouseMoveDelayedTillRefresh(getMouseCoordinatesInScrollView());
  panAtEdges();
}

void MousePointer::mouseCursorTouchesEnded(const ui::Touch& touch) {
  const bool dragged = dragging_;
  finishTouch();
  if (touchedPart_ == Part::CloseOut) return setupMouseCursorView(false, true);
  if (!remoteView_) return;
  if (touchedPart_ == Part::RightClick) return click(false, false);
  if (touchedPart_ == Part::Body && touch.tapCount > 0 && !dragged) {
    return click(gRightClickMode == ClickMode::Normal, true);
  }
  const bool opensPanel = touchedPart_ == Part::Combinations && view_->isExpanded() &&
                          view_->box(Part::Combinations).contains(touch.position.toPoint());
  if (opensPanel && remoteView_->keyboardState() != KeyboardState::Combinations) {
    remoteView_->activateKeyboardState(KeyboardState::Combinations);
  }
}

// However a touch ends, it leaves no button held.
void MousePointer::finishTouch() {
  longPress_.stop();
  view_->unlockViewPosition();
  view_->setLitPart(std::nullopt);
  if (std::exchange(dragging_, false) && remoteView_) {
    remoteView_->mouse().release(MouseButton::Left, getMouseCoordinatesInScrollView());
  }
}

void MousePointer::beginDrag() {
  if (!remoteView_) return;
  dragging_ = true;
  view_->setLitPart(Part::Body);
  remoteView_->mouse().press(MouseButton::Left, getMouseCoordinatesInScrollView());
}

void MousePointer::click(bool leftButton, bool endsClickMode) {
  playTapSound();
  remoteView_->mouse().click(leftButton ? MouseButton::Left : MouseButton::Right,
                             getMouseCoordinatesInScrollView());
  emit clicked(hotSpotInWindow(), leftButton, endsClickMode);
}

void MousePointer::scrollTo(int y) {
  if (std::abs(y - lastScrollY_) <= kScrollStep) return;
  remoteView_->mouse().wheel(y > lastScrollY_);
  lastScrollY_ = y;
}

void MousePointer::panAtEdges() {
  const QWidget* inSight = remoteView_->scrollView();
  const QPoint tip = inSight->mapFrom(view_->window(), hotSpotInWindow());
  const QRect calm = inSight->rect() - kPanMargins;
  const auto direction = [](int place, int low, int length) {
    return place < low ? -1 : place > low + length ? 1 : 0;
  };
  remoteView_->informPanScrollView(
      {direction(tip.x(), calm.x(), calm.width()), direction(tip.y(), calm.y(), calm.height())});
}

QPoint MousePointer::hotSpotInWindow() const {
  return view_->mapTo(view_->window(), PointerView::kHotSpot);
}

QPoint MousePointer::getMouseCoordinatesInScrollView() const {
  return remoteView_->remotePointAt(hotSpotInWindow());
}

}  // namespace zerb
