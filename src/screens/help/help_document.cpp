/*
 * Supplies an HTML page with its style sheets and pictures from three sources: the program's
 * resources, artwork drawn on demand, and the help site. QTextDocument wants each resource at
 * once, so a picture from the site is first answered with a blank and its address queued. The
 * queue is worked off one request at a time, and when it is empty the page is set again and finds
 * the data in fetched_.
 */
#include "screens/help/help_document.h"

#include <QPainter>

#include "screens/help/help_site.h"
#include "screens/session/pointer_view.h"
#include "ui/image.h"
#include "ui/theme.h"

namespace zerb {
namespace {

// Enough for the highest zoom on a screen of scale 2.
constexpr qreal kPixelRatio = 3.5;
// Counted per page, because setPage() empties fetched_. Requests that fail count too.
constexpr int kMaxFetchedResources = 32;
constexpr int kPageMargin = 20;

QPixmap transparentPixmap(QSize size) {
  // The pixmap has more pixels than its logical size: a 40 by 40 tile is drawn on 140 by 140
  // pixels.
  QPixmap pixmap(size * kPixelRatio);
  pixmap.setDevicePixelRatio(kPixelRatio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap onTile(const ui::Image& image, const QColor& tile, const QColor& ink) {
  constexpr QRect kTile(0, 0, 40, 40);
  QPixmap pixmap = transparentPixmap(kTile.size());
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(kTile, ui::theme::kRadius, ui::theme::kRadius);
  // The inset of 9 on each side leaves a square of 22 by 22 for the image.
  image.paint(painter, kTile.adjusted(9, 9, -9, -9), ink);
  return pixmap;
}

QPixmap pointerPicture() {
  PointerView pointer(nullptr);
  pointer.setExpanded(true);
  QPixmap pixmap = transparentPixmap(pointer.size());
  pointer.render(&pixmap, {}, {}, {});
  return pixmap;
}

// Null unless the address names artwork.
QPixmap artwork(const QUrl& url) {
  using namespace ui::theme;
  if (url.scheme() == "key") return onTile(ui::Image::named(url.path()), kNavy, kOnNavy);
  if (url.scheme() == "icon") return onTile(ui::Image::symbol(url.path()), kSelection, kNavy);
  if (url.scheme() != "art") return {};
  if (url.path() == "pointer") return pointerPicture();
  const ui::Image image = ui::Image::named(url.path());
  return image.pixmap(image.size(), kPixelRatio, kNavy);
}

}  // namespace

HelpDocument::HelpDocument(QObject* parent) : QTextDocument(parent) {
  setDefaultFont(ui::theme::font(ui::theme::TextStyle::Subhead));
  setDefaultStyleSheet(builtInHelp("help.css"));
  setDocumentMargin(kPageMargin);
}

void HelpDocument::setPage(const QString& html, const QUrl& base) {
  // Loading stops before the record is emptied, so that requests of the old page don't mix with
  // those of the new one.
  stopLoading();
  fetched_.clear();
  html_ = html;
  setBaseUrl(base);
  setHtml(html_);
}

void HelpDocument::stopLoading() {
  loader_.cancel();
  wanted_.clear();
}

QVariant HelpDocument::loadResource(int type, const QUrl& url) {
  if (isBuiltInHelp(url) && type == StyleSheetResource) return builtInHelp(url.fileName());
  if (const QPixmap picture = artwork(url); !picture.isNull()) {
    addResource(type, url, picture);
    return picture;
  }
  const QByteArray data = fetched_.value(url);
  if (isOnHelpSite(url) && !fetched_.contains(url) && fetched_.size() < kMaxFetchedResources) {
    // The empty entry marks the address as asked for. A page that names a picture twice, or is
    // laid out again, therefore doesn't request it twice.
    fetched_.insert(url, {});
    wanted_.append(url);
    if (!loader_.isLoading()) fetchNext();
  }
  if (type != ImageResource) return QString::fromUtf8(data);
  // Given no picture at all, Qt would look for one on the disk.
  const QImage picture = QImage::fromData(data);
  if (picture.isNull()) return transparentPixmap({1, 1});
  addResource(type, url, picture);
  return picture;
}

void HelpDocument::fetchNext() {
  if (wanted_.isEmpty()) return setHtml(html_);  // laid out afresh, now with all that arrived
  const QUrl url = wanted_.takeFirst();
  loader_.load({.url = url}, [this, url](const platform::UrlResponse& response) {
    // After a failure the empty entry stays, so the resource remains blank and isn't tried again
    // until the next setPage().
    if (response.succeeded()) fetched_.insert(url, response.body);
    fetchNext();
  });
}

}  // namespace zerb
