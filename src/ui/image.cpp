/*
 * Turns names, icons and bitmaps into pixmaps, drawn for a given size, pixel ratio and colour and
 * then kept in QPixmapCache. An Image is a shared pointer to a constant Source, which named finds
 * through the artwork catalogues, symbol builds from an icon, and the constructor wraps around a
 * bitmap. Painting goes through pixmap, which calls render only on a cache miss. A null Image has
 * no Source; it paints nothing and its size is 0 by 0.
 */
#include "ui/image.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "ui/painting.h"
#include "ui/theme.h"

// Nothing else refers to the embedded icons, so the linker would leave them out. The macro needs
// the global namespace.
static void linkIcons() {
  Q_INIT_RESOURCE(icons);
}

namespace zerb::ui {

// Shared by the copies of an Image and not changed once built. Either bitmap or drawingPath is
// set; an invalid colour means that the property was not given.
struct Image::Source {
  QString name;
  QString cacheKey;
  QString drawingPath;
  QImage bitmap;
  QSize size;
  QColor color;
  QColor tile;
  QColor dot;
};

namespace {

using Source = Image::Source;
using Properties = QHash<QString, QString>;

constexpr int kDefaultSide = 24;
// Ends the recursion in propertiesOf when entries are "like" each other in a circle.
constexpr int kMaxAliasDepth = 8;

std::function<void(const QString&)> gMissingHandler;

void reportMissing(const QString& name) {
  if (gMissingHandler) {
    gMissingHandler(name);
  } else {
    qWarning("No picture named %s", qUtf8Printable(name));
  }
}

QByteArray readResource(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QHash<QString, Properties> readCatalogues() {
  QHash<QString, Properties> entries;
  for (const QFileInfo& file : QDir(":/artwork").entryInfoList({"*.artwork"})) {
    for (const QString& line : QString::fromUtf8(readResource(file.filePath())).split('\n')) {
      const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
      if (words.isEmpty() || words.first().startsWith('#')) continue;
      Properties& properties = entries[words.first()];
      // A later line with the same name replaces the earlier one entirely instead of adding to it.
      properties.clear();
      for (const QString& word : words.mid(1))
        properties.insert(word.section('=', 0, 0), word.section('=', 1));
    }
  }
  return entries;
}

const QHash<QString, Properties>& catalogue() {
  static const QHash<QString, Properties> entries = readCatalogues();
  return entries;
}

// An entry takes over the properties of the one it is "like", but its own win: with size=24
// color=red there and size=32 here, the result is 32 and red. An unknown name gives no properties.
Properties propertiesOf(const QString& name, int depth = 0) {
  const Properties own = catalogue().value(name);
  if (!own.contains("like") || depth == kMaxAliasDepth) return own;
  Properties merged = propertiesOf(own["like"], depth + 1);
  merged.insert(own);
  return merged;
}

QString iconPath(const QString& icon) {
  // A static, so the icons are linked in once, before the first path is used.
  [[maybe_unused]] static const bool linked = (linkIcons(), true);
  return ":/icons/" + icon + ".svg";
}

// "24" or "96x28".
QSize parseSize(const QString& text) {
  // Without an x the first and last part are the same, so 24 gives 24 by 24. A missing size gives
  // 0 by 0, and makeSource then picks a default.
  const QStringList sides = text.split('x');
  return {sides.first().toInt(), sides.last().toInt()};
}

std::shared_ptr<const Source> makeSource(const QString& name, const Properties& properties) {
  auto source = std::make_shared<Source>();
  source->name = name;
  source->cacheKey = "artwork:" + name;
  const bool ownDrawing = properties.contains("svg");
  source->drawingPath =
      ownDrawing ? ":/artwork/" + properties["svg"] : iconPath(properties["icon"]);
  if (!QFile::exists(source->drawingPath)) return nullptr;
  source->size = parseSize(properties["size"]);
  if (source->size.isEmpty()) {
    source->size = ownDrawing ? QSvgRenderer(source->drawingPath).defaultSize()
                              : QSize(kDefaultSide, kDefaultSide);
  }
  source->color = QColor(properties["color"]);
  source->tile = QColor(properties["tile"]);
  source->dot = QColor(properties["dot"]);
  return source;
}

QRectF fitted(QSizeF size, const QRectF& target) {
  QRectF rect({}, size.scaled(target.size(), Qt::KeepAspectRatio));
  rect.moveCenter(target.center());
  return rect;
}

void paintTile(QPainter& painter, const QRectF& rect, const QColor& color) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, mix(color, Qt::white, 0.14));
  gradient.setColorAt(1, color);
  const qreal radius = qMin(rect.width(), rect.height()) * 0.23;
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(rect, radius, radius);
}

void paintDot(QPainter& painter, const QRectF& rect, const QColor& color) {
  const qreal radius = rect.height() * 0.14;
  const QPointF centre = rect.bottomRight() - QPointF(radius, radius);
  painter.setPen(Qt::NoPen);
  // Clears a ring around the dot to set it off from the drawing: at a height of 100 the dot's
  // radius is 14 and the cleared one 19.6. This relies on render painting into a pixmap of its
  // own.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setBrush(Qt::black);
  painter.drawEllipse(centre, radius * 1.4, radius * 1.4);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(color);
  painter.drawEllipse(centre, radius, radius);
}

void paintDrawing(QPainter& painter, const Source& source, const QRectF& rect, QColor color) {
  QRectF inner = rect;
  if (source.tile.isValid()) {
    paintTile(painter, rect, source.tile);
    const qreal inset = qMin(rect.width(), rect.height()) * 0.2;
    inner.adjust(inset, inset, -inset, -inset);
    color = theme::kOnNavy;
  }
  // The entry's own colour wins over the one used on a tile, and that over the caller's tint.
  if (source.color.isValid()) color = source.color;
  QSvgRenderer renderer(
      readResource(source.drawingPath).replace("currentColor", color.name().toLatin1()));
  // name() leaves out the alpha, so it is applied as opacity, and reset before the dot is drawn.
  painter.setOpacity(color.alphaF());
  renderer.render(&painter, fitted(renderer.viewBoxF().size(), inner));
  painter.setOpacity(1);
  if (source.dot.isValid()) paintDot(painter, rect, source.dot);
}

QPixmap render(const Source& source, QSize pixels, const QColor& tint) {
  QPixmap pixmap(pixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF rect = fitted(source.size, pixmap.rect());
  if (source.bitmap.isNull()) {
    paintDrawing(painter, source, rect, tint);
  } else {
    QImage scaled =
        source.bitmap.scaled(rect.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // scaled keeps the bitmap's pixel ratio; left at 2, the picture would be drawn at half the
    // size.
    scaled.setDevicePixelRatio(1);
    painter.drawImage(rect.topLeft().toPoint(), scaled);
  }
  return pixmap;
}

}  // namespace

Image::Image(const QImage& bitmap) {
  if (bitmap.isNull()) return;
  auto source = std::make_shared<Source>();
  source->cacheKey = "bitmap:" + QString::number(bitmap.cacheKey());
  source->bitmap = bitmap;
  source->size = bitmap.deviceIndependentSize().toSize();
  source_ = std::move(source);
}

Image Image::named(const QString& name) {
  static QHash<QString, std::shared_ptr<const Source>> sources;
  auto& source = sources[name];
  // A name that failed stays null in the table, so the next call looks and reports again.
  if (!source) source = makeSource(name, propertiesOf(name));
  if (!source) reportMissing(name);
  Image image;
  image.source_ = source;
  return image;
}

Image Image::symbol(const QString& icon, int side) {
  Image image;
  if (!QFile::exists(iconPath(icon))) {
    reportMissing(icon);
    return image;
  }
  auto source = std::make_shared<Source>();
  source->name = icon;
  // The side is left out, since pixmap adds the painted size to the key.
  source->cacheKey = "icon:" + icon;
  source->drawingPath = iconPath(icon);
  source->size = {side, side};
  image.source_ = std::move(source);
  return image;
}

QString Image::name() const {
  return source_ ? source_->name : QString();
}

QSize Image::size() const {
  return source_ ? source_->size : QSize(0, 0);
}

void Image::paint(QPainter& painter, const QRectF& target, const QColor& tint) const {
  if (!source_) return;
  // A 96 by 28 picture in a 40 by 40 target becomes 40 by 12 and starts 14 below the top.
  const QSize size = fitted(source_->size, target).size().toSize();
  const QPointF corner = target.center() - QPointF(size.width(), size.height()) / 2;
  // On whole pixels, or the picture would be blurred.
  painter.drawPixmap(corner.toPoint(), pixmap(size, painter.device()->devicePixelRatioF(), tint));
}

QPixmap Image::pixmap(QSize size, qreal pixelRatio, const QColor& tint) const {
  if (!source_ || size.isEmpty()) return {};
  const QColor color = tint.isValid() ? tint : theme::kAccent;
  // The key must name everything that render depends on, or a wrong pixmap would be found. The
  // prefix in cacheKey keeps an icon and an artwork of the same name apart.
  const QString key = source_->cacheKey + QString(":%1x%2@%3:%4")
                                              .arg(size.width())
                                              .arg(size.height())
                                              .arg(pixelRatio)
                                              .arg(color.rgba());
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = render(*source_, size * pixelRatio, color);
    pixmap.setDevicePixelRatio(pixelRatio);
    QPixmapCache::insert(key, pixmap);
  }
  return pixmap;
}

QIcon Image::icon(const QColor& tint) const {
  QIcon icon;
  // A 24 by 24 image gives pixmaps of 24, 48 and 72, so QIcon has a sharp one for denser screens;
  // a null image adds none.
  for (const int scale : {1, 2, 3}) icon.addPixmap(pixmap(size() * scale, 1, tint));
  return icon;
}

QStringList artworkNames() {
  return catalogue().keys();
}

void setMissingImageHandler(std::function<void(const QString&)> handler) {
  gMissingHandler = std::move(handler);
}

}  // namespace zerb::ui
