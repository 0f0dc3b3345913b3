// A view that shades from one colour at its top edge to another at its bottom edge, for use behind
// rows and backgrounds.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace zerb::ui {

// Clear wherever its colours are. It keeps its height, and follows its parent's width: a parent
// that grows by some width makes it as much wider. The caller owns it until it has a parent.
class GradientView : public QWidget {
  Q_OBJECT

 public:
  GradientView(const QRect& frame, const QColor& topColor, const QColor& bottomColor,
               QWidget* parent = nullptr);

  QColor topColor() const { return top_; }
  QColor bottomColor() const { return bottom_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followParent();

  QColor top_;
  QColor bottom_;
  QPointer<QWidget> followed_;
  int followedWidth_ = 0;
};

}  // namespace zerb::ui
