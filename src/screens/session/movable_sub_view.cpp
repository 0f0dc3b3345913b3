#include "screens/session/movable_sub_view.h"

#include <QKeyEvent>
#include <algorithm>

#include "ui/animation.h"
#include "ui/painting.h"
#include "ui/theme.h"

namespace zerb {

MovableSubView::MovableSubView(const ui::Image& image, const QString& accessibleName,
                               QWidget* parent)
    : QWidget(parent), image_(image) {
  setAccessibleName(accessibleName);
  if (!image.isNull()) {
    resize(image.size());
    setFocusPolicy(Qt::TabFocus);
  }
  auto* tracker = new ui::TouchTracker(this);
  connect(tracker, &ui::TouchTracker::began, this, [this](const ui::Touch& touch) {
    ui::stopAnimation(this, "geometry");
    grip_ = touch.position;
    setPressed(true);
    emit touchBegan(touch);
  });
  connect(tracker, &ui::TouchTracker::moved, this, [this](const ui::Touch& touch) {
    if (!locked_) follow(touch);
    emit touchMoved(touch);
  });
  connect(tracker, &ui::TouchTracker::ended, this, [this](const ui::Touch& touch) {
    setPressed(false);
    emit touchEnded(touch);
    if (touch.tapCount > 0) emit activated();
  });
  connect(tracker, &ui::TouchTracker::cancelled, this, [this] {
    setPressed(false);
    emit touchCancelled();
  });
}

// Its middle stays on the screen.
void MovableSubView::follow(const ui::Touch& touch) {
  const QPoint half = rect().center();
  const QPoint middle =
      (parentWidget()->mapFrom(window(), touch.windowPosition) - grip_).toPoint() + half;
  move(QPoint(std::clamp(middle.x(), 0, parentWidget()->width()),
              std::clamp(middle.y(), 0, parentWidget()->height())) -
       half);
}

void MovableSubView::setPressed(bool pressed) {
  pressed_ = pressed;
  update();
}

void MovableSubView::paintEvent(QPaintEvent*) {
  ui::SmoothPainter painter(this);
  painter.setOpacity(pressed_ ? 0.6 : 0.92);
  image_.paint(painter, rect());
  if (ui::showsFocus(this)) {
    ui::strokeRounded(painter, rect(), ui::theme::kRadius, ui::theme::kFocusOnNavy, 2);
  }
}

void MovableSubView::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space && event->key() != Qt::Key_Return) return event->ignore();
  emit activated();
}

}  // namespace zerb
