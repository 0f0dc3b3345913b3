// Shows a Surface at the size of the widget.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>

#include "desktop/surface.h"

namespace zerb {

class SurfaceView : public QWidget {
  Q_OBJECT

 public:
  SurfaceView(std::shared_ptr<Surface> surface, QWidget* parent);

  // The size that the widget stands for. It follows the surface's, a moment later.
  QSize desktopSize() const { return desktopSize_; }
  void setDesktopSize(QSize size);

  // The remote pixel under a point of the widget. It may lie outside the desktop.
  QPoint toRemote(QPointF point) const;
  // Repaints the part of the widget that shows this part of the desktop.
  void updateDrawingRect(const QRect& remote);
  // The whole desktop at its own size.
  QImage snapshot() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // An image that the painter draws on, where the widget's pixels lie at a shift of `offset`.
  struct DirectTarget {
    QImage* image;
    QPoint offset;
    QRegion clip;  // in the image's pixels
  };
  std::optional<DirectTarget> directTarget(QPainter& painter) const;
  void paintDirectly(const DirectTarget& target, const QRect& rect);
  static void fillBlack(const DirectTarget& target, const QRegion& pieces);
  void paintRect(QPainter& painter, const QRect& rect);

  std::shared_ptr<Surface> surface_;
  QSize desktopSize_;
  std::vector<uint32_t> stripPixels_;
};

}  // namespace zerb
