// Scrolling by finger: dragging with momentum, and thin indicators in place of scroll bars.
#pragma once

#include <QScrollArea>

namespace zerb::ui {

class Scroller;

// Makes any scroll area (a QTextBrowser, a QPlainTextEdit) scroll like the kit's own. A press on
// a control inside it is called off as soon as the finger starts to scroll.
void enableTouchScrolling(QAbstractScrollArea* area);

// Marks a widget that uses drags itself, so that one starting on it never scrolls.
void setKeepsDrags(QWidget* widget, bool keeps = true);

// A frameless, transparent scroll area for a page made with a Qt layout: give it the page with
// setWidget(). The page takes the view's width, and a focused field is kept in sight.
class ScrollView : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollView(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void revealFocus();
};

// Pans and zooms one widget, which is resized to contentSize() × zoomScale() and paints itself to
// fit. Content smaller than the view is centred. Zooms by pinch, Ctrl+wheel, Ctrl+plus and
// Ctrl+minus.
class ZoomScrollView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ZoomScrollView(QWidget* parent = nullptr);

  // Takes over `view`.
  void setContentView(QWidget* view, QSize contentSize);
  QWidget* contentView() const { return content_; }
  QSize contentSize() const { return contentSize_; }
  void setContentSize(QSize size);
  void setBackgroundColor(const QColor& color);
  // Room to scroll past the edges, in view pixels.
  void setContentInsets(QMargins insets);

  qreal zoomScale() const { return scale_; }
  // Keeps the middle of the view, or `anchor` in the view's coordinates, over the same content.
  void setZoomScale(qreal scale);
  void setZoomScale(qreal scale, QPointF anchor);
  void setZoomRange(qreal minimum, qreal maximum);
  qreal minimumZoomScale() const { return minimumScale_; }
  qreal maximumZoomScale() const { return maximumScale_; }
  // The scale at which all of the content shows.
  qreal scaleToFit() const;

  // In zoomed pixels; kept within the content.
  QPoint contentOffset() const;
  void setContentOffset(QPoint offset);

  // Whether a drag pans, the one under way included; offsets set from code always apply.
  void setScrollEnabled(bool enabled);
  // Off leaves a real mouse's drags to the content, while a finger still pans.
  void setMouseDragScrolls(bool scrolls);
  void setPinchEnabled(bool enabled) { pinchEnabled_ = enabled; }

 signals:
  void didScroll();
  void didZoom(qreal scale);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layOut();
  void placeContent();

  Scroller* scroller_;
  QWidget* content_ = nullptr;
  QSize contentSize_;
  QMargins insets_;
  qreal scale_ = 1;
  qreal minimumScale_ = 1;
  qreal maximumScale_ = 1;
  bool pinchEnabled_ = true;
};

}  // namespace zerb::ui
