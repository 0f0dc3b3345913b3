// Pictures. Artwork is vector and is looked up by resource name in the catalogues
// resources/artwork/*.artwork (see docs/touch-kit.md).
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;

namespace zerb::ui {

// A picture that is sharp at any scale. Cheap to copy; main thread only.
class Image {
 public:
  Image() = default;
  // A bitmap, such as an icon that arrived over the network.
  explicit Image(const QImage& bitmap);

  // The artwork of that resource name. An unknown name is reported and gives a null image.
  static Image named(const QString& name);
  // An icon of the icon set ("gear", "trash", ...), `side` pixels square. Fails like named().
  static Image symbol(const QString& icon, int side = 22);

  bool isNull() const { return !source_; }
  // The resource or icon name; empty for a bitmap.
  QString name() const;
  // The natural size in logical pixels.
  QSize size() const;

  // Paints it as large as fits, centred in `target`. Artwork without a colour of its own takes
  // `tint`, by default the accent colour.
  void paint(QPainter& painter, const QRectF& target, const QColor& tint = {}) const;
  QPixmap pixmap(QSize size, qreal pixelRatio, const QColor& tint = {}) const;
  // For Qt's own widgets and the window icon.
  QIcon icon(const QColor& tint = {}) const;

  struct Source;

 private:
  std::shared_ptr<const Source> source_;
};

// Every resource name in the catalogues.
QStringList artworkNames();

// Replaces what happens when a picture is missing (by default a warning in the log).
void setMissingImageHandler(std::function<void(const QString& name)> handler);

}  // namespace zerb::ui
