/*
 * Picks a widget for a file by trying it as text, then as a picture, then as PDF, and falls back
 * to a note. Pictures and PDF pages sit in a zooming scroll view that fits them to its viewport.
 * Their widgets work out the drawing scale from their own current size, and keep scaled or
 * rendered images so that repainting at the same size is cheap.
 */
#include "screens/files/document_view.h"

#include <QBoxLayout>
#include <QCache>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPdfDocument>
#include <QPlainTextEdit>

#include "platform/strings.h"
#include "screens/files/document_loading.h"
#include "ui/controls.h"
#include "ui/painting.h"
#include "ui/scroll_view.h"

namespace zerb::files {
namespace {

constexpr int kTextPixelSize = 14;
constexpr qreal kLargestZoom = 4;

class PictureView : public QWidget {
 public:
  explicit PictureView(QImage picture) : picture_(std::move(picture)) {}

 private:
  void paintEvent(QPaintEvent*) override {
    // The painter's own filter skips pixels when it shrinks a picture by more than half.
    const QSize pixels = size() * devicePixelRatioF();
    // Measured in device pixels: a picture 4000 wide in a widget 500 wide on a screen of ratio 2
    // needs 1000, so the shrunk copy is drawn. At 4000 or more the picture itself is drawn.
    const bool shrinks = pixels.width() < picture_.width();
    // The copy is made again only when the pixel size changes, not at each repaint.
    if (shrinks && shrunk_.size() != pixels)
      shrunk_ = picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), shrinks ? shrunk_ : picture_);
  }

  QImage picture_;
  QImage shrunk_;
};

// The pages one below the other, all of one width. Only those in sight are rendered.
class PdfPagesView : public QWidget {
 public:
  explicit PdfPagesView(std::shared_ptr<QPdfDocument> document) : document_(std::move(document)) {
    qreal top = kGap;
    for (int page = 0; page < document_->pageCount(); ++page) {
      // At least one point each way, so the division below cannot meet a zero width.
      const QSizeF points = document_->pagePointSize(page).expandedTo({1, 1});
      // A page of 600 by 900 points has shape 1.5 and is laid out 900 by 1350. One of 100 by 5000
      // would have shape 50, is held to 10 and becomes 9000 high.
      const qreal shape = std::clamp(points.height() / points.width(), 1 / kLongest, kLongest);
      pages_ << QRectF(kGap, top, kPageWidth, kPageWidth * shape);
      top = pages_.last().bottom() + kGap;
    }
    // `top` already includes the gap below the last page; the width is 900 + 2 * 16 = 932.
    naturalSize_ = QSizeF(kPageWidth + 2 * kGap, top).toSize();
  }

  QSize naturalSize() const { return naturalSize_; }

 private:
  static constexpr qreal kPageWidth = 900;
  static constexpr qreal kGap = 16;
  static constexpr qreal kLongest = 10;
  static constexpr int kLargestSide = 4096;
  // The cache counts its cost in pixels. The largest rendering, 4096 by 4096, is about 16.8
  // million and still fits; QCache would delete an entry that costs more than the whole limit at
  // once.
  static constexpr int kCachedPixels = 24'000'000;

  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = width() / qreal(naturalSize_.width());
    for (int page = 0; page < pages_.size(); ++page) {
      const QRect frame = QTransform::fromScale(scale, scale).mapRect(pages_[page]).toRect();
      // Pages outside the area to repaint are skipped before rendering, which is the slow part.
      if (!frame.intersects(event->rect())) continue;
      painter.fillRect(frame, ui::theme::kSurface);
      painter.drawImage(frame, rendered(page, frame.size() * devicePixelRatioF()));
    }
  }

  QImage rendered(int page, QSize pixels) {
    // A frame of 5000 by 8000 pixels is rendered at 2560 by 4096, and paintEvent stretches the
    // result over the frame.
    if (std::max(pixels.width(), pixels.height()) > kLargestSide)
      pixels.scale(kLargestSide, kLargestSide, Qt::KeepAspectRatio);
    // There is one rendering for each page number, so a new zoom scale replaces the old one.
    if (const QImage* kept = cache_.object(page); kept && kept->size() == pixels) return *kept;
    const QImage image = document_->render(page, pixels);
    // The cache owns its own QImage and may evict it at any insertion. The caller gets a separate
    // object that shares the pixels and stays valid.
    cache_.insert(page, new QImage(image), qsizetype{pixels.width()} * pixels.height());
    return image;
  }

  std::shared_ptr<QPdfDocument> document_;
  QList<QRectF> pages_;
  QSize naturalSize_;
  QCache<int, QImage> cache_{kCachedPixels};
};

// Starts with all of the content in sight, or all of its width, and stays so until the user zooms.
class FittingScrollView : public ui::ZoomScrollView {
 public:
  enum class Fit { Whole, Width };

  FittingScrollView(QWidget* content, QSize size, Fit fit) : fit_(fit) {
    setBackgroundColor(ui::theme::kFill);
    setContentView(content, size);
  }

 private:
  void resizeEvent(QResizeEvent* event) override {
    // Read before the range changes below, since afterwards the scale would be compared with the
    // new minimum and a fitted view would look zoomed.
    const bool wasFitted = qFuzzyCompare(zoomScale(), minimumZoomScale());
    ZoomScrollView::resizeEvent(event);
    // The limit of 1 keeps small content from being enlarged: pages 932 wide in a viewport of 466
    // get 0.5, in one of 1400 they get 1.
    const qreal fitted = std::min<qreal>(
        1, fit_ == Fit::Whole ? scaleToFit() : viewport()->width() / qreal(contentSize().width()));
    // A view that has no area yet gives no usable scale, so the range waits for a later resize.
    if (fitted <= 0) return;
    // Noted before the new scale can move the content. A reader further down is not sent back to
    // the top.
    const bool atTop = contentOffset().y() <= 0;
    setZoomRange(fitted, kLargestZoom);
    if (wasFitted) setZoomScale(fitted);
    if (wasFitted && atTop) setContentOffset({});
  }

  Fit fit_;
};

QWidget* makeTextView(const QString& text) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(kTextPixelSize);
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  view->setFrameShape(QFrame::NoFrame);
  view->setTextInteractionFlags(Qt::NoTextInteraction);
  view->setFont(font);
  view->document()->setDocumentMargin(ui::theme::kMargin);
  view->setPlainText(text);
  ui::enableTouchScrolling(view);
  return view;
}

QWidget* makeNoPreviewNote() {
  auto* view = new ui::Panel(ui::theme::kBackground, 0);
  auto* note = new ui::Label(localized("FILE_BROWSER_NO_PREVIEW"));
  note->setAlignment(Qt::AlignCenter);
  note->setTextColor(ui::theme::kSecondaryText);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(QMargins() + 2 * ui::theme::kMargin);
  layout->addStretch();
  layout->addWidget(new ui::ImageView(ui::Image::named("file_no_preview.png")));
  layout->addWidget(note);
  layout->addStretch();
  return view;
}

QWidget* makeView(const QString& path) {
  // Tests whether the file could be read, not whether it has content, so an empty text file gets
  // an empty text view and not the note.
  if (const auto text = loadText(path)) return makeTextView(*text);
  if (const QImage picture = loadPicture(path); !picture.isNull())
    return new FittingScrollView(new PictureView(picture), picture.size(),
                                 FittingScrollView::Fit::Whole);
  if (auto document = loadPdf(path)) {
    auto* pages = new PdfPagesView(std::move(document));
    return new FittingScrollView(pages, pages->naturalSize(), FittingScrollView::Fit::Width);
  }
  return makeNoPreviewNote();
}

}  // namespace

QWidget* makeDocumentView(const QString& path) {
  QWidget* view = makeView(path);
  view->setAccessibleName(localized("FILE_BROWSER_PREVIEW_CONTENT"));
  return view;
}

}  // namespace zerb::files
