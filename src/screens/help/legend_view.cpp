/*
 * Shows a built-in help document as a picture to pan and zoom. The image name selects the
 * document, resizeEvent() lays it out for the width of the viewport, and DocumentPicture paints it
 * scaled to the size that the scroll view has given the widget.
 */
#include "screens/help/legend_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "screens/help/help_document.h"
#include "screens/help/help_site.h"
#include "ui/theme.h"

namespace zerb {
namespace {

constexpr qreal kMaximumZoom = 1.7;

// The tablet's and the phone's picture share one document. An unknown name gives an empty string.
QString legendFile(const QString& imageName) {
  static const QHash<QString, QString> kFiles = {
      {"Help-Screen-Toolbar.jpg", "toolbar.html"},
      {"iPad-Help-Screen-Toolbar.jpg", "toolbar.html"},
      {"HelpScreen_Pointer_01Dec09.jpg", "pointer.html"},
      {"iPad-HelpScreen_Pointer.jpg", "pointer.html"},
  };
  return kFiles.value(imageName);
}

// Paints the document, scaled to its own width.
class DocumentPicture : public QWidget {
 public:
  explicit DocumentPicture(QTextDocument& document) : document_(document) {}

 private:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = width() / document_.size().width();
    painter.scale(scale, scale);
    // The exposed rectangle is in widget pixels, but drawContents() clips in the document's own.
    // At a scale of 1.5, a strip from 300 to 600 becomes 200 to 400.
    document_.drawContents(&painter, painter.transform().inverted().mapRect(QRectF(event->rect())));
  }

  QTextDocument& document_;
};

}  // namespace

LegendView::LegendView(const QString& imageName) : document_(new HelpDocument(this)) {
  document_->setUseDesignMetrics(true);
  document_->setPage(builtInHelp(legendFile(imageName)));
  setAccessibleDescription(document_->toPlainText());
  setBackgroundColor(ui::theme::kSurface);
  setContentView(new DocumentPicture(*document_), {1, 1});
  setZoomRange(1, kMaximumZoom);
}

void LegendView::resizeEvent(QResizeEvent* event) {
  // Set before the size is read below, since the wrapping of the text decides its height.
  document_->setTextWidth(std::min(viewport()->width(), ui::theme::kReadableWidth));
  // No shorter than the view, which would centre it.
  setContentSize(document_->size().toSize().expandedTo({0, viewport()->height()}));
  ZoomScrollView::resizeEvent(event);
}

}  // namespace zerb
