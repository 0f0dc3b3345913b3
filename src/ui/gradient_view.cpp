/*
 * Fills itself with a vertical shade and, by filtering its parent's events, grows or narrows along
 * with that parent while keeping its height.
 */
#include "ui/gradient_view.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace zerb::ui {

GradientView::GradientView(const QRect& frame, const QColor& topColor, const QColor& bottomColor,
                           QWidget* parent)
    : QWidget(parent), top_(topColor), bottom_(bottomColor) {
  setGeometry(frame);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  followParent();
}

void GradientView::paintEvent(QPaintEvent*) {
  QLinearGradient shade(0, 0, 0, height());
  shade.setColorAt(0, top_);
  shade.setColorAt(1, bottom_);
  QPainter(this).fillRect(rect(), shade);
}

bool GradientView::event(QEvent* event) {
  // A new parent's width only becomes the base for later differences; the view isn't resized now.
  if (event->type() == QEvent::ParentChange) followParent();
  return QWidget::event(event);
}

bool GradientView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == followed_ && event->type() == QEvent::Resize) {
    // The width is remembered, since a resize before the parent is shown comes with no old size.
    const int grown = followed_->width() - followedWidth_;
    followedWidth_ = followed_->width();
    // A parent going from 300 to 340 takes a view of 280 to 320; the width stops at 0.
    if (grown != 0) resize(qMax(0, width() + grown), height());
  }
  // The parent still has to handle the event itself.
  return false;
}

void GradientView::followParent() {
  if (followed_ == parentWidget()) return;
  if (followed_) followed_->removeEventFilter(this);
  followed_ = parentWidget();
  if (!followed_) return;
  followed_->installEventFilter(this);
  followedWidth_ = followed_->width();
}

}  // namespace zerb::ui
