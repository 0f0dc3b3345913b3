// The layer under every alert, sheet, popover and modal screen: it covers the window, takes all
// input and carries one panel. It never runs an event loop of its own.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace zerb::ui {

class Window;

class Overlay : public QWidget {
  Q_OBJECT

 public:
  // Overlays stack by level, then by age.
  enum class Level { Screen, Sheet, Progress, Alert };
  // Gives the panel's frame, from the part of the window that the keyboard leaves free.
  using Placement = std::function<QRect(const QRect& area)>;

  // Takes over `panel`. The caller owns the overlay, but holds it by QPointer: once opened it also
  // dies with the window.
  Overlay(Level level, QWidget* panel, Placement placement);
  ~Overlay() override;

  Level level() const { return level_; }
  QWidget* panel() const { return panel_; }
  void setScrim(const QColor& color) { scrim_ = color; }
  // Rounds the panel's corners and lays it on a card of this colour, with a shadow.
  void setCard(const QColor& color) { card_ = color; }
  // Draws a pointer from the panel towards this rectangle of the window.
  void setArrowTarget(const QRect& target) { arrowTarget_ = target; }

  // Covers the current window and takes the keyboard focus. Does nothing without a window.
  void open(bool animated);
  // Uncovers the window and gives the focus back.
  void dismiss(bool animated);
  bool isOpen() const { return !window_.isNull(); }
  // Places the panel again.
  void layOut();

 signals:
  void tappedOutside();
  void escapePressed();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class Window;

  void takeFocus();
  void paintCard(QPainter& painter) const;

  Level level_;
  QWidget* panel_;
  Placement placement_;
  QColor scrim_;
  QColor card_;
  QRect arrowTarget_;
  QPointer<Window> window_;
  QPointer<QWidget> focusBefore_;
  QPointer<QWidget> lastFocus_;
  bool pressedOutside_ = false;
};

// A rectangle of `size`, shrunk to leave a margin, in the middle of `area`.
QRect centredIn(const QRect& area, QSize size);
// A rectangle of `size`, shrunk to fit, on the side of `anchor` that has room for it.
QRect besideAnchor(const QRect& area, const QRect& anchor, QSize size);
// Places a panel of the size that `size` gives beside `rect` of `view`, or in the middle once that
// view has gone. An invalid `rect` stands for all of the view.
Overlay* makeAnchoredOverlay(Overlay::Level level, QWidget* panel, const QRect& rect, QWidget* view,
                             std::function<QSize()> size);

}  // namespace zerb::ui
