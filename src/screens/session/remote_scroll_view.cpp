/*
 * Shows the remote desktop in a zooming scroll view, either alone or as the visible section of a
 * larger page. updateContent() is where desktop, page and area meet: it sets the content size,
 * places the desktop in it and limits the zoom. While there is a page, scrolling and zooming start
 * a short timer, after which the agent is asked for the section in sight. The desktop keeps its
 * old place on the page until placeRequestedSection() moves it.
 */
#include "screens/session/remote_scroll_view.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "agent/agent_requests.h"
#include "agent/agent_state.h"
#include "screens/session/surface_view.h"
#include "ui/image.h"
#include "ui/theme.h"

namespace zerb {
namespace {

constexpr qreal kMaximumZoom = 4;
constexpr int kCloseLookSide = 200;
constexpr int kRevealMargin = 48;
constexpr auto kPanInterval = 20ms;
// The browser is asked for another section when scrolling has rested this long.
constexpr auto kSectionDelay = 120ms;
// Section offsets travel as 16-bit numbers.
constexpr QSize kLargestPage{32767, 32767};

}  // namespace

// The content: the desktop, placed on the page of which it shows a section.
class RemoteScrollView::Page : public QWidget {
 public:
  explicit Page(std::shared_ptr<Surface> surface)
      : surfaceView_(new SurfaceView(std::move(surface), this)) {}

  SurfaceView* surfaceView() const { return surfaceView_; }
  QPoint section() const { return section_; }

  void place(QSize pageSize, QPoint section) {
    pageSize_ = pageSize;
    section_ = section;
    layOut();
  }

  void setPattern(const QPixmap& pattern) {
    pattern_ = pattern;
    update();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { layOut(); }

  void paintEvent(QPaintEvent*) override {
    if (!pattern_.isNull()) QPainter(this).fillRect(rect(), pattern_);
  }

 private:
  // The scale follows from the widget's own size, so a resize is enough to zoom. At 1500 wide for
  // a page of 3000 it is 0.5, and a section at x = 1000 starts at 500.
  void layOut() {
    const QTransform zoom = QTransform::fromScale(qreal(width()) / pageSize_.width(),
                                                  qreal(height()) / pageSize_.height());
    surfaceView_->setGeometry(zoom.mapRect(QRectF(section_, surfaceView_->desktopSize())).toRect());
  }

  SurfaceView* surfaceView_;
  // Not empty, so that a layout before the first place() does not divide by zero.
  QSize pageSize_{1, 1};
  QPoint section_;
  QPixmap pattern_;
};

RemoteScrollView::RemoteScrollView(std::shared_ptr<Surface> surface, QWidget* parent)
    : ZoomScrollView(parent), page_(new Page(std::move(surface))) {
  surfaceView_ = page_->surfaceView();
  area_ = surfaceView_->desktopSize();
  setContentView(page_, area_);
  setBackgroundColor(Qt::black);
  setMouseDragScrolls(false);
  setFocusPolicy(Qt::NoFocus);
  updateContent(true);

  const auto followPage = [this] {
    if (pageSize_.isEmpty()) return;
    sectionTimer_.start(kSectionDelay, [this] { moveViewToTheRightScrollSection(); });
  };
  connect(this, &ZoomScrollView::didScroll, this, followPage);
  connect(this, &ZoomScrollView::didZoom, this, followPage);
}

void RemoteScrollView::setFittingArea(QSize area, bool staysFitted) {
  if (area == area_ || area.isEmpty()) return;
  // Asked before area_ changes, because isFitted() compares the zoom with the old area.
  const bool fitted = staysFitted && isFitted();
  area_ = area;
  updateContent(fitted);
}

void RemoteScrollView::setDesktopSize(QSize size) {
  surfaceView_->setDesktopSize(size);
  updateContent(true);
}

// A desktop smaller than the area is not blown up: it stays sharp.
qreal RemoteScrollView::fittingScale() const {
  // A desktop of 1920 x 1080 in an area of 960 x 600 gives the smallest of 1, 0.5 and 0.56, so the
  // whole of it fits.
  const QSizeF desktop = surfaceView_->desktopSize();
  return std::min({1.0, area_.width() / desktop.width(), area_.height() / desktop.height()});
}

bool RemoteScrollView::isFitted() const {
  // The one per cent allows for rounding in the zoom.
  return zoomScale() < fittingScale() * 1.01;
}

void RemoteScrollView::updateContent(bool refit) {
  const QSize desktop = surfaceView_->desktopSize();
  // Without a page this is the desktop's size, and a page smaller than the desktop is widened to
  // it.
  const QSize content = pageSize_.expandedTo(desktop);
  // Forgotten along with the page, so that a later page starts from the corner again.
  if (content == desktop) requestedSection_ = {};
  setContentSize(content);
  page_->place(content, content == desktop ? QPoint() : page_->section());
  setZoomRange(fittingScale(), kMaximumZoom);
  if (refit) zoomToFit();
}

void RemoteScrollView::zoomToFit() {
  setZoomScale(fittingScale());
}

// Zooming by the wheel stops at 1:1 on its way, where the picture is sharpest.
void RemoteScrollView::wheelEvent(QWheelEvent* event) {
  const qreal before = zoomScale();
  ZoomScrollView::wheelEvent(event);
  // The product is negative only if the step crossed 1, as from 0.9 to 1.1. Starting from exactly
  // 1 it is 0, so the next step can leave.
  if ((before - 1) * (zoomScale() - 1) < 0) setZoomScale(1, event->position());
}

void RemoteScrollView::zoomToggle(QPoint around) {
  if (!isFitted()) return zoomToFit();
  QRect closeLook(0, 0, kCloseLookSide, kCloseLookSide);
  closeLook.moveCenter(around);
  zoomToRect(closeLook);
}

void RemoteScrollView::zoomToRect(const QRect& remote) {
  if (remote.isEmpty()) return;
  // The smaller ratio keeps the whole rectangle in sight. The offset is worked out afterwards from
  // zoomScale(), since the zoom range may have limited the wish.
  setZoomScale(std::min(qreal(width()) / remote.width(), qreal(height()) / remote.height()));
  setContentOffset((page_->section() + remote.center()) * zoomScale() - rect().center());
}

void RemoteScrollView::reveal(QPoint remote) {
  const QPoint point = (page_->section() + remote) * zoomScale();
  // Moves no further than needed: with length 800 and target 1000, offset 0 becomes 1000 + 48 -
  // 800 = 248, while 300 stays as it is. Halving the length for small views keeps the lower bound
  // from passing the upper one, which std::clamp requires.
  const auto nearest = [](int offset, int target, int length) {
    const int margin = std::min(kRevealMargin, length / 2);
    return std::clamp(offset, target + margin - length, target - margin);
  };
  setContentOffset({nearest(contentOffset().x(), point.x(), width()),
                    nearest(contentOffset().y(), point.y(), height())});
}

void RemoteScrollView::setPanSpeed(QPoint speed) {
  panSpeed_ = speed;
  if (speed.isNull()) return panTimer_.stop();
  // The running timer reads panSpeed_ at each tick, so a new speed takes effect without a restart.
  if (panTimer_.isActive()) return;
  panTimer_.startRepeating(kPanInterval, [this] {
    const QPoint before = contentOffset();
    const qreal seconds = std::chrono::duration<qreal>(kPanInterval).count();
    // A speed of 500 at zoom 1 moves 10 pixels per tick. Below a zoom of 0.5 the pace drops no
    // further.
    setContentOffset(before + panSpeed_ * (seconds * std::max(zoomScale(), 0.5)));
    // Nothing moved, as at the edge of the content. The next setPanSpeed() with a speed starts the
    // timer again.
    if (contentOffset() == before) panTimer_.stop();
  });
}

void RemoteScrollView::setPageSize(QSize size) {
  pageSize_ = size.boundedTo(kLargestPage);
  updateContent(false);
}

void RemoteScrollView::moveViewToTheRightScrollSection() {
  const QSize desktop = surfaceView_->desktopSize();
  // Never negative, because updateContent() makes the content at least as large as the desktop.
  const QSize room = contentSize() - desktop;
  // The section is centred on what is in sight, so a little more scrolling needs no new one.
  const QPointF middle = QPointF(contentOffset() + QPoint(width(), height()) / 2) / zoomScale();
  const QPoint corner = middle.toPoint() - QPoint(desktop.width(), desktop.height()) / 2;
  // On a page 3000 wide with a desktop of 1000, a middle at 1600 gives 1100, and one at 200 gives
  // 0 instead of -300. If the page has gone since the timer started, the result is (0, 0), which
  // equals the cleared request, and nothing is sent.
  const QPoint section(std::clamp(corner.x(), 0, room.width()),
                       std::clamp(corner.y(), 0, room.height()));
  if (section == requestedSection_) return;
  requestedSection_ = section;
  VC_sendScrollCoordinates(kAgentMarker, section.x(), section.y());
}

void RemoteScrollView::placeRequestedSection() {
  gScrollChangeInProgress = false;
  page_->place(contentSize(), requestedSection_);
}

void RemoteScrollView::setShowsPattern(bool shows) {
  const ui::Image tile = ui::Image::named("background_pattern1.png");
  // A null pixmap makes the page paint nothing, so the black background shows instead.
  page_->setPattern(shows ? tile.pixmap(tile.size(), devicePixelRatioF()) : QPixmap());
  setBackgroundColor(shows ? ui::theme::kBackground : QColor(Qt::black));
}

}  // namespace zerb
