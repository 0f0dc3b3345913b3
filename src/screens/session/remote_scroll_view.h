// Pans and zooms the remote desktop. In browser mode the content is a web page, of which the
// desktop shows one section at a time.
#pragma once

#include <memory>

#include "desktop/surface.h"
#include "platform/timer.h"
#include "ui/scroll_view.h"

namespace zerb {

class SurfaceView;

class RemoteScrollView : public ui::ZoomScrollView {
  Q_OBJECT

 public:
  RemoteScrollView(std::shared_ptr<Surface> surface, QWidget* parent);

  SurfaceView* surfaceView() const { return surfaceView_; }

  // The area that the whole desktop is fitted to. The view itself is smaller under a keyboard.
  void setFittingArea(QSize area, bool staysFitted);
  void setDesktopSize(QSize size);

  void zoomToFit();
  // Between the whole desktop and a close look around this remote pixel.
  void zoomToggle(QPoint around);
  void zoomToRect(const QRect& remote);
  // Scrolls no further than it takes to have this remote pixel well in sight.
  void reveal(QPoint remote);
  // Keeps scrolling at this many remote pixels a second, up to the edge; a null speed stops it.
  void setPanSpeed(QPoint speed);

  // The size of the browser's page; a null size ends browser mode.
  void setPageSize(QSize size);
  // The browser has scrolled to the section that it was last asked for.
  void placeRequestedSection();
  void setShowsPattern(bool shows);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  class Page;

  qreal fittingScale() const;
  bool isFitted() const;
  void updateContent(bool refit);
  void moveViewToTheRightScrollSection();

  Page* page_;
  SurfaceView* surfaceView_;
  QSize area_;
  QSize pageSize_;
  QPoint requestedSection_;
  QPoint panSpeed_;
  platform::Timer panTimer_;
  platform::Timer sectionTimer_;
};

}  // namespace zerb
