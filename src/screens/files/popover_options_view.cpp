/*
 * Covers the whole host with a transparent layer that catches taps, and lets a small table grow
 * out of its top right corner. Choosing a row, or tapping beside the table, fades the layer out
 * and reports to the handler. Labels and keys are parallel lists, matched by row number, and have
 * to be set before the view is shown.
 */
#include "screens/files/popover_options_view.h"

#include <QMouseEvent>

#include "ui/animation.h"
#include "ui/painting.h"
#include "ui/theme.h"

namespace zerb {
namespace {

constexpr int kListWidth = 168;
constexpr int kRowHeight = 40;
constexpr int kRightMargin = 15;
constexpr int kShadow = 16;
constexpr ui::Duration kShowTime{300};
constexpr ui::Duration kFadeTime{400};

}  // namespace

PopoverOptionsView::PopoverOptionsView(QWidget* host)
    : QWidget(host), table_(new ui::TableView(ui::TableView::Style::Plain, this)) {
  table_->setRowHeight(kRowHeight);
  table_->setSource(this);
  hide();
}

void PopoverOptionsView::showAtYLoc(int y, bool animated) {
  setGeometry(parentWidget()->rect());
  table_->reloadData();
  const int listHeight = kRowHeight * static_cast<int>(labels_.size());
  // Leaves room for the shadow above and below. In a host 400 high, three rows take 120, so y =
  // 300 is cut to 400 - 120 - 32 = 248, and the table itself starts at 264.
  const int top = std::max(0, std::min(y, height() - listHeight - 2 * kShadow));
  const QRect list(width() - kRightMargin - kListWidth, top + kShadow, kListWidth, listHeight);

  const ui::Duration time = animated ? kShowTime : ui::Duration::zero();
  table_->setGeometry({list.topRight(), QSize(0, 0)});
  ui::animateGeometry(table_, list, time);
  ui::animateOpacity(this, 1, time);
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  raise();
  show();
}

void PopoverOptionsView::fadeOut() {
  // Taps pass through to the host from the start of the fade, so that a second one cannot report
  // again.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  ui::animateOpacity(this, 0, kFadeTime, [this] { hide(); });
}

int PopoverOptionsView::numberOfRowsInSection(int) {
  return static_cast<int>(labels_.size());
}

std::unique_ptr<ui::TableCell> PopoverOptionsView::cellForRow(ui::IndexPath path) {
  return std::make_unique<ui::TableCell>(ui::TableCell::Style::Default, labels_.value(path.row));
}

void PopoverOptionsView::didSelectRow(ui::IndexPath path) {
  table_->deselectRow();
  // A label without a key only closes the list, and the handler is not called: with 3 keys and 4
  // labels, that is row 3.
  if (std::cmp_less(path.row, keys_.size()))
    finish(keys_[path.row]);
  else
    fadeOut();
}

void PopoverOptionsView::paintEvent(QPaintEvent*) {
  constexpr qreal kLayerAlpha = 0.012;
  ui::SmoothPainter painter(this);
  // Fifteen faint layers lie over one another, so the shadow is darkest at the table, at about 17
  // percent, and thins out to 1.2 percent.
  for (int spread = 1; spread < kShadow; ++spread)
    ui::fillRounded(painter, table_->geometry().adjusted(-spread, -spread, spread, spread), spread,
                    ui::withAlpha(ui::theme::kText, kLayerAlpha));
}

void PopoverOptionsView::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from the host and makes Qt deliver the release here.
  event->accept();
}

void PopoverOptionsView::mouseReleaseEvent(QMouseEvent* event) {
  if (!table_->geometry().contains(event->pos())) finish(std::nullopt);
}

void PopoverOptionsView::finish(std::optional<FileOption> option) {
  fadeOut();
  if (handler_) handler_(option);
}

}  // namespace zerb
