#include "screens/session/surface_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zerb {
namespace {

// Converting and drawing a few rows at a time keeps them in the cache and the surface's lock short,
// and needs no second copy of the desktop.
constexpr int kStripHeight = 32;
// Interpolation reaches this many pixels beyond what it shows.
constexpr int kFilterReach = 2;

// Written in 16-bit halves, which the compiler turns into vector code.
inline uint32_t toRgb32(uint16_t pixel) {
  const uint16_t greenBlue = (pixel << 6 & 0xF800) | (pixel << 3 & 0x00F8);
  const uint16_t red = pixel >> 7 & 0x00F8;
  const uint16_t low = greenBlue | (greenBlue >> 5 & 0x0707);
  const uint16_t high = red | red >> 5 | 0xFF00;
  return uint32_t{high} << 16 | low;
}

void convertRow(std::span<const uint16_t> from, std::span<uint32_t> to) {
  // A loop of a fixed length is vectorised at any level of optimisation.
  constexpr size_t kBlock = 16;
  size_t x = 0;
  for (; x + kBlock <= to.size(); x += kBlock) {
    const uint16_t* in = &from[x];
    uint32_t* out = &to[x];
    for (size_t i = 0; i < kBlock; ++i) out[i] = toRgb32(in[i]);
  }
  for (; x < to.size(); ++x) to[x] = toRgb32(from[x]);
}

// Each pixel of `to` becomes the mean of a square of `side` pixels, the first of them at `corner`.
void averageRow(const Surface::Pixels& pixels, QPoint corner, int side, std::span<uint32_t> to) {
  const int bottom = std::min(corner.y() + side, pixels.height());
  int left = corner.x();
  for (uint32_t& out : to) {
    const int width = std::min(side, pixels.width() - left);
    uint64_t sums = 0;  // 21 bits for each channel
    for (int y = corner.y(); y < bottom; ++y) {
      for (const uint64_t pixel : pixels.row(y).subspan(left, width)) {
        sums += (pixel & 0x7C00) << 32 | (pixel & 0x03E0) << 16 | (pixel & 0x001F);
      }
    }
    const float toByte = 255.0f / (31 * width * (bottom - corner.y()));
    const auto mean = [&](int shift) { return int(int(sums >> shift & 0x1FFFFF) * toByte + 0.5f); };
    out = qRgb(mean(42), mean(21), mean(0));
    left += side;
  }
}

// Fills `to`, row by row, with `area` of the desktop as it is when made `reduction` times smaller.
void convert(const Surface::Pixels& pixels, const QRect& area, int reduction,
             std::span<uint32_t> to) {
  for (int y = 0; y < area.height(); ++y) {
    const std::span<uint32_t> row = to.subspan(size_t(y) * area.width(), area.width());
    if (reduction == 1) {
      convertRow(pixels.row(area.y() + y).subspan(area.x()), row);
    } else {
      averageRow(pixels, QPoint(area.x(), area.y() + y) * reduction, reduction, row);
    }
  }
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
  convert(pixels, image.rect(), 1,
          {reinterpret_cast<uint32_t*>(image.bits()), pixels.all().size()});
  return image;
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // At 1:1 on a screen of whole-numbered density, interpolation would only blur.
  const qreal density = devicePixelRatioF();
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        size() != desktopSize_ || density != std::floor(density));
  for (const QRect& rect : event->region()) {
    for (int y = rect.top(); y <= rect.bottom(); y += kStripHeight) {
      paintStrip(painter, rect & QRect(rect.x(), y, rect.width(), kStripHeight));
    }
  }
}

void SurfaceView::paintStrip(QPainter& painter, const QRect& strip) {
  // Interpolation alone skips pixels when it shrinks by two or more, which makes text unreadable.
  const qreal shrinkage = desktopSize_.width() / (width() * devicePixelRatioF());
  const int reduction = std::clamp(int(shrinkage), 1, 64);
  const qreal scaleX = qreal(width()) * reduction / desktopSize_.width();
  const qreal scaleY = qreal(height()) * reduction / desktopSize_.height();

  QRect area = scaled(strip, 1 / scaleX, 1 / scaleY).toAlignedRect();
  if (painter.testRenderHint(QPainter::SmoothPixmapTransform)) area += QMargins() + kFilterReach;
  {
    const Surface::Pixels pixels = surface_->lock();
    area &= QRect(0, 0, (pixels.width() + reduction - 1) / reduction,
                  (pixels.height() + reduction - 1) / reduction);
    if (area.isEmpty()) return;
    stripPixels_.resize(std::max(stripPixels_.size(), size_t(area.width()) * area.height()));
    convert(pixels, area, reduction, stripPixels_);
  }
  const QImage image(reinterpret_cast<const uchar*>(stripPixels_.data()), area.width(),
                     area.height(), QImage::Format_RGB32);
  painter.setClipRect(strip);
  painter.drawImage(scaled(area, scaleX, scaleY), image);
}

}  // namespace zerb
