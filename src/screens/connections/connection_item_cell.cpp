#include "screens/connections/connection_item_cell.h"

#include <QHBoxLayout>
#include <QPainter>

#include "platform/device.h"
#include "ui/controls.h"

namespace zerb {
namespace {

constexpr int kPhoneTitleWidth = 104;
constexpr int kTabletTitleWidth = 200;

int columnGap() {
  return platform::isTablet() ? ui::theme::kMargin : 0;
}

class ValueLabel : public ui::Label {
 public:
  using Label::Label;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const QRect area = contentsRect();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    const bool fits = area.contains(fontMetrics().boundingRect(area, flags, text()));
    QPainter painter(this);
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : ui::theme::kDisabledText);
    painter.drawText(
        area, flags,
        fits ? text() : fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
  }
};

}  // namespace

ConnectionItemCell::ConnectionItemCell(const QString& title) : TableCell(Style::Default, title) {
  const bool isTablet = platform::isTablet();
  setTextWidth(isTablet ? kTabletTitleWidth : kPhoneTitleWidth);
  setTextAlignment(Qt::AlignRight);
  setTextColor(ui::theme::kSecondaryText);
  setTextFont(
      ui::theme::font(isTablet ? ui::theme::TextStyle::Subhead : ui::theme::TextStyle::Footnote));
  setSelectionStyle(SelectionStyle::Filled);
}

void ConnectionItemCell::setValue(const QString& value) {
  value_ = value;
  auto* label = new ValueLabel(
      value, platform::isTablet() ? ui::theme::TextStyle::Body : ui::theme::TextStyle::Subhead);
  label->setContentsMargins(columnGap(), 0, 0, 0);
  label->setTextColor(valueColor_);
  valueLabel_ = label;
  setContentView(label);
  setAccessibleDescription(value);
}

void ConnectionItemCell::setViewItem(QWidget* view) {
  view->setAccessibleName(text());
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(columnGap(), 0, 0, 0);
  layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignVCenter);
  setContentView(holder);
  setSelectable(false);
}

void ConnectionItemCell::setHighlighted(bool highlighted) {
  TableCell::setHighlighted(highlighted);
  recolour(highlighted);
}

void ConnectionItemCell::setSelected(bool selected) {
  TableCell::setSelected(selected);
  recolour(selected);
}

void ConnectionItemCell::recolour(bool marked) {
  setTextColor(marked ? ui::theme::kOnAccent : ui::theme::kSecondaryText);
  valueColor_ = marked ? ui::theme::kOnAccent : ui::theme::kText;
  if (valueLabel_) valueLabel_->setTextColor(valueColor_);
}

}  // namespace zerb
