/*
 * Provides a scrolling page that keeps the focused field in sight, and a view that pans and zooms
 * one widget. In the latter the scroll bars hold the position: layOut() derives their ranges from
 * the content size, scale, insets and view size, and placeContent() turns their values into the
 * widget's geometry. Bar movements come back through scrollContentsBy(), so drags and offsets set
 * from code take the same path.
 */
#include "ui/scroll_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "ui/scroller.h"
#include "ui/theme.h"

namespace zerb::ui {
namespace {

constexpr qreal kZoomStep = 1.25;

}  // namespace

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
  enableTouchScrolling(this);
  setWidgetResizable(true);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(false);
  connect(qApp, &QApplication::focusChanged, this, &ScrollView::revealFocus);
}

QSize ScrollView::minimumSizeHint() const {
  // Lets a surrounding layout shrink the view freely, as the page can scroll.
  return {0, 0};
}

void ScrollView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  revealFocus();
}

// QScrollArea::setWidget() makes the page opaque.
bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
  // QScrollArea already filters the events of its widget, so no filter has to be installed for
  // this.
  if (watched == widget() &&
      (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)) {
    widget()->setAutoFillBackground(false);
  }
  return QScrollArea::eventFilter(watched, event);
}

void ScrollView::revealFocus() {
  QWidget* focused = QApplication::focusWidget();
  // The signal reports focus changes in the whole application, so fields elsewhere are skipped.
  // mapTo() also needs the field to be inside the page.
  if (!focused || focused == widget() || !viewport()->isAncestorOf(focused)) return;
  const QPoint middle = focused->mapTo(widget(), focused->rect().center());
  // The margin around the middle is half the field's height plus the spacing: 20 plus spacing for
  // a field 40 high. The cap at half the view's height matters for fields taller than the view.
  ensureVisible(middle.x(), middle.y(), 0, qMin(focused->height(), height()) / 2 + theme::kSpacing);
}

ZoomScrollView::ZoomScrollView(QWidget* parent)
    : QAbstractScrollArea(parent), scroller_(new Scroller(this)) {
  setBackgroundColor(theme::kBackground);
  auto* gestures = new GestureRecognizer(viewport());
  connect(gestures, &GestureRecognizer::pinched, this,
          [this](GestureRecognizer::Phase, qreal factor, QPointF position) {
            if (pinchEnabled_) setZoomScale(scale_ * factor, position);
          });
}

void ZoomScrollView::setContentView(QWidget* view, QSize contentSize) {
  // Passing the current view again keeps it and changes only its size; a different one replaces
  // and deletes it.
  if (view != content_) delete std::exchange(content_, view);
  if (view) {
    view->setParent(viewport());
    // setParent() hides a widget.
    view->show();
  }
  setContentSize(contentSize);
}

void ZoomScrollView::setContentSize(QSize size) {
  contentSize_ = size;
  layOut();
}

void ZoomScrollView::setContentInsets(QMargins insets) {
  insets_ = insets;
  layOut();
}

void ZoomScrollView::setBackgroundColor(const QColor& color) {
  QPalette colors = viewport()->palette();
  colors.setColor(viewport()->backgroundRole(), color);
  viewport()->setPalette(colors);
}

void ZoomScrollView::setZoomScale(qreal scale) {
  setZoomScale(scale, QRectF(rect()).center());
}

void ZoomScrollView::setZoomScale(qreal scale, QPointF anchor) {
  scale = qBound(minimumScale_, scale, maximumScale_);
  if (scale == scale_) return;
  // `held` is the unscaled content point under the anchor. With the content at -100, the anchor at
  // 50 and scale 1 it is 150; at scale 2 the offset becomes 300 - 50 = 250, which leaves the same
  // point at 50. The new ranges must be set before the offset, or the bars would clamp it to the
  // old ones.
  const QPointF held = (anchor - (content_ ? content_->pos() : QPoint())) / scale_;
  scale_ = scale;
  layOut();
  setContentOffset((held * scale - anchor).toPoint());
  emit didZoom(scale);
}

void ZoomScrollView::setZoomRange(qreal minimum, qreal maximum) {
  constexpr qreal kTiniest = 0.01;
  // The scale is used as a divisor, so it must stay above zero. A maximum below the minimum is
  // raised to it, as qBound() requires.
  minimumScale_ = qMax(kTiniest, minimum);
  maximumScale_ = qMax(minimumScale_, maximum);
  // Pulls the current scale into the new range, and does nothing if it already fits.
  setZoomScale(scale_);
}

qreal ZoomScrollView::scaleToFit() const {
  if (contentSize_.isEmpty()) return 1;
  return qMin(qreal(width()) / contentSize_.width(), qreal(height()) / contentSize_.height());
}

QPoint ZoomScrollView::contentOffset() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ZoomScrollView::setContentOffset(QPoint offset) {
  horizontalScrollBar()->setValue(offset.x());
  verticalScrollBar()->setValue(offset.y());
}

void ZoomScrollView::setScrollEnabled(bool enabled) {
  scroller_->setEnabled(enabled);
}

void ZoomScrollView::setMouseDragScrolls(bool scrolls) {
  scroller_->setFollowsMouse(scrolls);
}

void ZoomScrollView::resizeEvent(QResizeEvent*) {
  layOut();
}

void ZoomScrollView::scrollContentsBy(int, int) {
  // The deltas are ignored: the position is computed afresh from the bars, so no error adds up.
  placeContent();
  emit didScroll();
}

void ZoomScrollView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  // Two notches up zoom by 1.25² = 1.5625 and one down by 0.8; finer wheels give fractions of a
  // notch.
  const qreal notches = qreal(event->angleDelta().y()) / int(QWheelEvent::DefaultDeltasPerStep);
  setZoomScale(scale_ * std::pow(kZoomStep, notches), event->position());
}

void ZoomScrollView::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (control && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
    setZoomScale(scale_ * kZoomStep);
  } else if (control && event->key() == Qt::Key_Minus) {
    setZoomScale(scale_ / kZoomStep);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void ZoomScrollView::layOut() {
  const QSize overhang = contentSize_ * scale_ - size();
  horizontalScrollBar()->setPageStep(width());
  verticalScrollBar()->setPageStep(height());
  // `length` is how far the content exceeds the view, negative if it is smaller. With insets of 80
  // on both sides, a length of 300 gives -80 to 380, while -100 has 50 free on each side and gives
  // -30 to 30.
  const auto setRange = [](QScrollBar* bar, int length, int before, int after) {
    // Content that is centred has some of that room beside it already.
    const int slack = qMax(0, -length / 2);
    bar->setRange(-qMax(0, before - slack), qMax(0, length) + qMax(0, after - slack));
  };
  setRange(horizontalScrollBar(), overhang.width(), insets_.left(), insets_.right());
  setRange(verticalScrollBar(), overhang.height(), insets_.top(), insets_.bottom());
  // Needed even if no bar value changed, since the content's size or centring may have.
  placeContent();
}

void ZoomScrollView::placeContent() {
  if (!content_) return;
  const QSize zoomed = contentSize_ * scale_;
  const QSize slack = (size() - zoomed).expandedTo({0, 0});
  content_->setGeometry({QPoint(slack.width() / 2, slack.height() / 2) - contentOffset(), zoomed});
}

}  // namespace zerb::ui
