#include "screens/session/surface_view.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <functional>
#include <latch>

#include "screens/session/pixel_scaler.h"

namespace zerb {
namespace {

// Converting and drawing a few rows at a time keeps them in the cache and the surface's lock short,
// and needs no second copy of the desktop.
constexpr int kStripHeight = 16;
// Interpolation reaches this many pixels beyond what it shows.
constexpr int kFilterReach = 2;

// Rows `first` to `last` in bands, all but the first on Qt's painting pool, returning when all are
// done. Scaling a whole desktop takes several times as long as copying it; shared out, it keeps up.
void inBands(int first, int last, const std::function<void(int, int)>& paint) {
  constexpr int kRowsPerBand = 128;
  constexpr int kMostBands = 4;
  const int rows = last - first + 1;
  const int bands = std::clamp(rows / kRowsPerBand, 1, kMostBands);
  const auto bandTop = [&](int band) { return first + rows * band / bands; };
  std::latch done(bands - 1);
  for (int band = 1; band < bands; ++band) {
    QThreadPool::globalInstance()->start([&, band] {
      paint(bandTop(band), bandTop(band + 1) - 1);
      done.count_down();
    });
  }
  paint(first, bandTop(1) - 1);
  done.wait();
}

QRectF scaled(const QRectF& rect, qreal x, qreal y) {
  return {rect.x() * x, rect.y() * y, rect.width() * x, rect.height() * y};
}

}  // namespace

SurfaceView::SurfaceView(std::shared_ptr<Surface> surface, QWidget* parent)
    : QWidget(parent),
      surface_(std::move(surface)),
      desktopSize_(surface_->width(), surface_->height()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceView::setDesktopSize(QSize size) {
  desktopSize_ = size;
  update();
}

QPoint SurfaceView::toRemote(QPointF point) const {
  return {int(std::floor(point.x() * desktopSize_.width() / std::max(width(), 1))),
          int(std::floor(point.y() * desktopSize_.height() / std::max(height(), 1)))};
}

void SurfaceView::updateDrawingRect(const QRect& remote) {
  if (size() == desktopSize_) return update(remote);
  const QMargins reach = QMargins() + kFilterReach;
  const QRectF shown = scaled(remote + reach, qreal(width()) / desktopSize_.width(),
                              qreal(height()) / desktopSize_.height());
  update(shown.toAlignedRect() + reach);
}

QImage SurfaceView::snapshot() const {
  const Surface::Pixels pixels = surface_->lock();
  QImage image(pixels.width(), pixels.height(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  PixelScaler(image.size(), image.size(), 0, image.width(), false)
      .render(pixels, 0, {reinterpret_cast<uint32_t*>(image.bits()), pixels.all().size()});
  return image;
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const std::optional<DirectTarget> direct = directTarget(painter);
  for (const QRect& rect : event->region()) {
    if (direct) {
      paintDirectly(*direct, rect);
    } else {
      paintRect(painter, rect);
    }
  }
}

// Painting on a window or a picture lands in an image. Writing the rows there ourselves saves a
// copy of every pixel, which costs more than the conversion itself.
std::optional<SurfaceView::DirectTarget> SurfaceView::directTarget(QPainter& painter) const {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() ||
      painter.opacity() != 1) {
    return std::nullopt;
  }
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  // Anything that would make writing to it copy it first, or that takes other pixels.
  const QImage::Format format = image->format();
  if (!image->isDetached() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                               format != QImage::Format_ARGB32_Premultiplied)) {
    return std::nullopt;
  }
  // Only a whole-pixel shift at the widget's own density.
  const qreal density = devicePixelRatioF();
  const QTransform transform = painter.deviceTransform();
  const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
  if (transform.type() > QTransform::TxScale || transform.m11() != density ||
      transform.m22() != density || QPointF(offset) != QPointF(transform.dx(), transform.dy())) {
    return std::nullopt;
  }
  const QRegion systemClip = engine->systemClip();
  return DirectTarget{image, offset, systemClip.isEmpty() ? QRegion(image->rect()) : systemClip};
}

void SurfaceView::paintDirectly(const DirectTarget& target, const QRect& rect) {
  const qreal density = devicePixelRatioF();
  const QSize shown = size() * density;
  const QRect area = scaled(rect, density, density).toAlignedRect() & QRect({}, shown);
  const bool smooth = size() != desktopSize_ || density != std::floor(density);
  uchar* const bits = target.image->bits();
  const qsizetype stride = target.image->bytesPerLine();

  const QRegion pieces = target.clip & area.translated(target.offset) & target.image->rect();
  for (const QRect& piece : pieces) {
    const QRect source = piece.translated(-target.offset);
    const Surface::Pixels pixels = surface_->lock();
    // The server has just changed the size; the repaint for that is on its way.
    if (QSize(pixels.width(), pixels.height()) != desktopSize_) return fillBlack(target, pieces);
    inBands(source.top(), source.bottom(), [&](int top, int bottom) {
      PixelScaler scaler(desktopSize_, shown, source.x(), source.width(), smooth);
      for (int y = top; y <= bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + (y + target.offset.y()) * stride);
        scaler.render(pixels, y, std::span(row + piece.x(), size_t(piece.width())));
      }
    });
  }
}

void SurfaceView::fillBlack(const DirectTarget& target, const QRegion& pieces) {
  for (const QRect& piece : pieces) {
    for (int y = piece.top(); y <= piece.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(target.image->scanLine(y));
      std::fill_n(row + piece.x(), piece.width(), 0xFF000000);
    }
  }
}

void SurfaceView::paintRect(QPainter& painter, const QRect& rect) {
  const qreal density = devicePixelRatioF();
  const QSize shown = size() * density;
  const QRect area = scaled(rect, density, density).toAlignedRect() & QRect({}, shown);
  if (area.isEmpty()) return;
  // At 1:1 on a screen of whole-numbered density, interpolation would only blur.
  const bool smooth = size() != desktopSize_ || density != std::floor(density);
  PixelScaler scaler(desktopSize_, shown, area.x(), area.width(), smooth);

  for (int top = area.top(); top <= area.bottom(); top += kStripHeight) {
    const QRect strip = area & QRect(area.x(), top, area.width(), kStripHeight);
    const size_t count = size_t(strip.width()) * strip.height();
    stripPixels_.resize(std::max(stripPixels_.size(), count));
    {
      const Surface::Pixels pixels = surface_->lock();
      // The server has just changed the size; the repaint for that is on its way.
      if (QSize(pixels.width(), pixels.height()) != desktopSize_) {
        return painter.fillRect(rect, Qt::black);
      }
      scaler.render(pixels, top, std::span(stripPixels_).first(count));
    }
    const QImage image(reinterpret_cast<const uchar*>(stripPixels_.data()), strip.width(),
                       strip.height(), QImage::Format_RGB32);
    painter.drawImage(scaled(strip, 1 / density, 1 / density), image);
  }
}

}  // namespace zerb
