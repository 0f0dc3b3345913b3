/*
 * Arranges and draws the content of one row. Setters that can alter the geometry or the accessible
 * texts go through changed(), which leads to layOut(); colours and alignment only need a repaint.
 * layOut() works inwards from both edges and leaves three rectangles for paintEvent(). TableRow
 * also reads one of them, textRect_, to indent its separator. No background is painted here, and
 * the highlighted and selected flags are merely stored unless a subclass overrides their setters.
 */
#include "ui/table_cell.h"

#include <QEvent>

#include "platform/strings.h"
#include "ui/child_views.h"
#include "ui/controls.h"
#include "ui/painting.h"

namespace zerb::ui {
namespace {

constexpr int kImageGap = 12;
constexpr int kAccessoryMargin = 12;
constexpr int kVerticalPadding = 4;
constexpr int kSmallestText = 14;

struct TextBlock {
  QStringList lines;
  QFont font;

  int height() const { return static_cast<int>(lines.size()) * lineHeight(font); }
};

// A text that is a little too long gets smaller before it wraps.
TextBlock fitText(const QString& text, const QFont& font, QSize room) {
  // A font already smaller than 14 pixels is its own lower limit. Room for less than a line still
  // gets one: at a line height of 20, 52 pixels give two lines and 10 give one.
  const QFont fitted = shrunkToFit(text, font, room.width(), qMin(font.pixelSize(), kSmallestText));
  return {breakIntoLines(text, fitted, room.width(), qMax(1, room.height() / lineHeight(fitted))),
          fitted};
}

void paintBlock(QPainter& painter, const TextBlock& block, QRect area, int top,
                Qt::Alignment alignment, const QColor& color) {
  painter.setFont(block.font);
  painter.setPen(color);
  QRect line(area.x(), top, area.width(), lineHeight(block.font));
  for (const QString& text : block.lines) {
    painter.drawText(line, alignment | Qt::AlignVCenter, text);
    line.translate(0, line.height());
  }
}

}  // namespace

TableCell::TableCell(Style style, const QString& text, const QString& detailText)
    : style_(style),
      text_(text),
      detail_(detailText),
      textFont_(theme::font(theme::TextStyle::Body)),
      textColor_(theme::kText),
      detailColor_(theme::kSecondaryText) {
  // There is no parent yet, so this sets the accessible texts and leaves the layout to
  // TableRow::setCell().
  changed();
}

void TableCell::setText(const QString& text) {
  text_ = text;
  changed();
}

void TableCell::setDetailText(const QString& text) {
  detail_ = text;
  changed();
}

void TableCell::setImage(const Image& image) {
  image_ = image;
  changed();
}

void TableCell::setTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

void TableCell::setDetailTextColor(const QColor& color) {
  detailColor_ = color;
  update();
}

void TableCell::setTextFont(const QFont& font) {
  textFont_ = font;
  changed();
}

void TableCell::setTextAlignment(Qt::Alignment horizontal) {
  // paintBlock() adds the vertical alignment itself, so a vertical flag passed in must not get
  // through.
  alignment_ = horizontal & Qt::AlignHorizontal_Mask;
  update();
}

void TableCell::setAccessory(Accessory accessory) {
  accessory_ = accessory;
  if (accessory == Accessory::DetailButton && !detailButton_) {
    detailButton_ = new Button(Image::symbol("info-circle"), {}, this);
    detailButton_->setFocusPolicy(Qt::NoFocus);  // the Right key presses it
    connect(detailButton_, &Button::clicked, this, &TableCell::detailButtonPressed);
  }
  changed();
}

void TableCell::setAccessoryView(QWidget* view) {
  replaceView(accessoryView_, view, this);
  changed();
}

void TableCell::setContentView(QWidget* view) {
  replaceView(contentView_, view, this);
  changed();
}

void TableCell::setTextWidth(int width) {
  textWidth_ = width;
  changed();
}

void TableCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
}

void TableCell::setSelected(bool selected) {
  selected_ = selected;
}

void TableCell::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  image_.paint(painter, imageRect_);
  paintTexts(painter);
  if (markRect_.isEmpty()) return;
  if (accessory_ == Accessory::Disclosure) {
    drawChevron(painter, QRectF(markRect_).center(), 11, Qt::RightArrow, theme::kDisabledText);
  } else {
    Image::symbol("check-lg").paint(painter, markRect_);
  }
}

void TableCell::resizeEvent(QResizeEvent*) {
  layOut();
}

bool TableCell::event(QEvent* event) {
  // Qt sends this when a child's size hint or visibility changes, which can move the texts as
  // well.
  if (event->type() == QEvent::LayoutRequest) layOut();
  return QWidget::event(event);
}

void TableCell::changed() {
  setAccessibleName(text_);
  setAccessibleDescription(detail_);
  if (detailButton_) {
    detailButton_->setAccessibleName(localized("KIT_ROW_DETAILS", {text_}));
    detailButton_->setVisible(accessory_ == Accessory::DetailButton && !accessoriesHidden_);
  }
  for (QWidget* view : {accessoryView_.data(), contentView_.data()}) {
    const bool named = !view || !view->accessibleName().isEmpty();
    if (!named && view->focusPolicy() != Qt::NoFocus) view->setAccessibleName(text_);
  }
  if (parentWidget()) layOut();
}

void TableCell::layOut() {
  int left = theme::kMargin;
  int right = width() - theme::kMargin;
  // Reserves a place at the right, `margin` from the edge if it is the first there.
  const auto takeRight = [&](QSize size, int margin) {
    // `right` still at its starting value means that nothing has been placed yet. In a cell 400
    // wide a checkmark then begins at 400 - 14 - 22 = 364, and whatever comes next ends kSpacing
    // to the left of that.
    if (right == width() - theme::kMargin) right = width() - margin;
    const QRect place(right - size.width(), (height() - size.height()) / 2, size.width(),
                      size.height());
    right = place.left() - theme::kSpacing;
    return place;
  };

  markRect_ = {};
  if (!accessoriesHidden_) {
    if (accessory_ == Accessory::Disclosure) markRect_ = takeRight({10, 14}, 14);
    if (accessory_ == Accessory::Checkmark) markRect_ = takeRight({22, 22}, 14);
    if (accessory_ == Accessory::DetailButton)
      detailButton_->setGeometry(takeRight(detailButton_->sizeHint(), 4));
    if (accessoryView_ && !accessoryView_->isHidden()) {
      // A button keeps some air above and below; other controls bring their own.
      const int tallest =
          qobject_cast<Button*>(accessoryView_) ? qMax(32, height() - 12) : height();
      accessoryView_->setGeometry(takeRight(
          wantedSize(accessoryView_).boundedTo({width() * 2 / 3, tallest}), kAccessoryMargin));
    }
  }

  if (!image_.isNull()) {
    const QSize room(width() - 2 * theme::kMargin, height() - theme::kSpacing);
    // With the target bounded by its own size the image can only shrink: 100 x 80 in a room of 300
    // x 40 is bounded to 100 x 40 and becomes 50 x 40.
    const QSize size = image_.size().scaled(image_.size().boundedTo(room), Qt::KeepAspectRatio);
    imageRect_ = {left, (height() - size.height()) / 2, size.width(), size.height()};
    left += size.width() + kImageGap;
  }

  textRect_ = {left, kVerticalPadding, qMax(0, right - left), height() - 2 * kVerticalPadding};
  if (contentView_) {
    // Of 300 free pixels a long text takes 180, and after the gap of 12 the content view gets 108.
    // A fixed width is used as it is, without that cap. If the text takes no width, the gap goes
    // too.
    textRect_.setWidth(
        textWidth_ > 0 ? textWidth_ : qMin(textWidth(text_, textFont_), textRect_.width() * 3 / 5));
    if (textRect_.width() > 0) left += textRect_.width() + kImageGap;
    const int viewHeight = qMin(height(), contentView_->maximumHeight());
    contentView_->setGeometry(left, (height() - viewHeight) / 2, qMax(0, right - left), viewHeight);
  }
  update();
}

void TableCell::paintTexts(QPainter& painter) const {
  const auto centredTop = [this](int blockHeight) { return (height() - blockHeight) / 2; };
  QRect area = textRect_;
  if (style_ == Style::Subtitle && !detail_.isEmpty()) {
    const QFont detailFont = theme::font(theme::TextStyle::Footnote);
    // One line is held back for the detail before the title is fitted. In 52 pixels, with a detail
    // line of 16 and a title line of 20, the title has 36 and gets one line; the detail then has
    // 32 and may take two.
    const TextBlock title =
        fitText(text_, textFont_, area.size() - QSize(0, lineHeight(detailFont)));
    const TextBlock detail = fitText(detail_, detailFont, area.size() - QSize(0, title.height()));
    const int top = centredTop(title.height() + detail.height());
    paintBlock(painter, title, area, top, alignment_, textColor_);
    paintBlock(painter, detail, area, top + title.height(), alignment_, detailColor_);
    return;
  }
  if (style_ == Style::Value && !detail_.isEmpty()) {
    // Each gets what the other leaves, and at least its share.
    const QFont detailFont = theme::font(theme::TextStyle::Body);
    const int room = area.width() - kImageGap;
    // In 312 pixels the room is 300 and the detail's share 135. Beside a text of 100 the detail
    // may grow to 200; beside one of 250 it is held to 135 and the text must fit in 165. A short
    // detail takes only its own width.
    const int detailWidth = qMin(textWidth(detail_, detailFont),
                                 qMax(room - textWidth(text_, textFont_), room * 9 / 20));
    const TextBlock detail = fitText(detail_, detailFont, {detailWidth, area.height()});
    paintBlock(painter, detail, area, centredTop(detail.height()), Qt::AlignRight, detailColor_);
    area.setWidth(room - detailWidth);
  }
  const TextBlock title = fitText(text_, textFont_, area.size());
  paintBlock(painter, title, area, centredTop(title.height()), alignment_, textColor_);
}

void TableCell::setAccessoriesHidden(bool hidden) {
  // TableRow calls this at each layout. Stopping when nothing has changed spares a further layout,
  // and keeps a repeated `false` from showing an accessory view that its owner has hidden.
  if (std::exchange(accessoriesHidden_, hidden) == hidden) return;
  if (accessoryView_) accessoryView_->setHidden(hidden);
  changed();
}

}  // namespace zerb::ui
