// A small overlay that follows the finger: the on-screen pointer and the floating buttons.
#pragma once

#include <QWidget>

#include "ui/image.h"
#include "ui/touch.h"

namespace zerb {

class MovableSubView : public QWidget {
  Q_OBJECT

 public:
  // Takes the image's size. With no image, a subclass sizes and paints it.
  MovableSubView(const ui::Image& image, const QString& accessibleName, QWidget* parent);

  void lockViewPosition() { locked_ = true; }
  void unlockViewPosition() { locked_ = false; }

 signals:
  void touchBegan(const zerb::ui::Touch& touch);
  // The view has moved already.
  void touchMoved(const zerb::ui::Touch& touch);
  void touchEnded(const zerb::ui::Touch& touch);
  void touchCancelled();
  // It was tapped, or pressed from the keyboard.
  void activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void follow(const ui::Touch& touch);
  void setPressed(bool pressed);

  ui::Image image_;
  QPointF grip_;  // where the finger came down
  bool locked_ = false;
  bool pressed_ = false;
};

}  // namespace zerb
