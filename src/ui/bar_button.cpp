/*
 * Measures and paints the button that stands for a BarButtonItem, or for the way back, on a bar.
 * mirror() copies the item's image, title, style and enabled state, and BarButtonItem::view() has
 * it run again whenever the item changes; setBackTitle() sets up the back form instead. The size
 * hints and paintEvent() work from that copied state alone.
 */
#include "ui/bar_button.h"

#include "platform/strings.h"
#include "ui/painting.h"

namespace zerb::ui {
namespace {

constexpr int kPlainPadding = 10;
constexpr int kBoxedPadding = 14;
constexpr int kTightPadding = 4;
constexpr int kBoxHeight = 32;
constexpr int kBoxRadius = 8;
constexpr int kSmallestText = 11;
constexpr int kBackTextLeft = 26;

}  // namespace

void BarButton::mirror(const BarButtonItem& item) {
  image_ = item.image();
  style_ = item.style();
  setText(image_.isNull() ? item.title() : QString());
  setAccessibleName(item.title());
  setPlainToolTip(image_.isNull() ? QString() : item.title());
  const bool plain = style_ == BarButtonItem::Style::Plain;
  // Bordered and Done share a font, so that a key keeps its width when it latches.
  setFont(plain ? theme::font(theme::TextStyle::Body) : theme::font(14, QFont::DemiBold));
  setEnabled(item.isEnabled());
  update();
}

void BarButton::setBackTitle(const QString& title) {
  back_ = true;
  setText(title);
  setAccessibleName(localized("KIT_BACK"));
}

// Text 40 wide asks for 60 when plain, 68 when boxed and 76 as a back button, but never for less
// than the touch target.
QSize BarButton::sizeHint() const {
  const int content = image_.isNull() ? textWidth(text(), font()) : image_.size().width();
  const bool boxedText = image_.isNull() && style_ != BarButtonItem::Style::Plain;
  const int padding =
      back_ ? kBackTextLeft + kPlainPadding : 2 * (boxedText ? kBoxedPadding : kPlainPadding);
  return {qMax(theme::kTouchTarget, content + padding), theme::kTouchTarget};
}

// How far a crowded toolbar may squeeze the button before it cuts into the content: 4 on each
// side.
QSize BarButton::minimumSizeHint() const {
  const int content = image_.isNull() ? textWidth(text(), font()) : image_.size().width();
  return {content + 2 * kTightPadding, theme::kTouchTarget};
}

void BarButton::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  const QRectF box(2, (height() - kBoxHeight) / 2, width() - 4, kBoxHeight);
  const bool done = style_ == BarButtonItem::Style::Done;
  const QColor ink = done ? theme::kNavy : theme::kOnNavy;
  const qreal rest = done ? 1 : style_ == BarButtonItem::Style::Bordered ? 0.15 : 0;
  const qreal shift = isDown() ? 0.22 : isHovered() ? 0.08 : 0;
  // Done is already opaque, so feedback lowers its alpha (pressed: 1 - 0.22 = 0.78), while the
  // others gain some (Bordered: 0.15 + 0.22 = 0.37).
  fillRounded(painter, box, kBoxRadius,
              withAlpha(theme::kOnNavy, done ? rest - shift : rest + shift));
  if (showsFocus(this))
    strokeRounded(painter, box.adjusted(-2, -2, 2, 2), kBoxRadius + 2, theme::kFocusOnNavy, 2);

  if (back_) {
    paintBack(painter, ink);
  } else if (!image_.isNull()) {
    QRectF target({},
                  image_.size().boundedTo(size() - QSize(2 * kTightPadding, 2 * kTightPadding)));
    target.moveCenter(QRectF(rect()).center());
    image_.paint(painter, target, ink);
  } else {
    painter.setPen(ink);
    // The font shrinks first; only what is still too wide then gets an ellipsis.
    painter.setFont(shrunkToFit(text(), font(), width() - 2 * kTightPadding, kSmallestText));
    painter.drawText(
        box, Qt::AlignCenter,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - kTightPadding));
  }
}

void BarButton::paintBack(QPainter& painter, const QColor& ink) const {
  // Without a title the chevron moves from the left edge to about the middle.
  drawChevron(painter, {text().isEmpty() ? width() / 2.0 - 3 : 15, height() / 2.0}, 16,
              Qt::LeftArrow, ink);
  painter.drawText(rect().adjusted(kBackTextLeft, 0, 0, 0), Qt::AlignVCenter, text());
}

}  // namespace zerb::ui
