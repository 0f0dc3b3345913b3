#include "screens/common/page_layout.h"

#include "screens/common/builders.h"

namespace zerb {

ColumnPage::ColumnPage(int maxWidth) {
  using namespace ui::theme;
  auto* content = new QWidget;
  content->setMaximumWidth(maxWidth);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column_->setSpacing(kSpacing);

  auto* page = new ui::Panel(kBackground, 0);
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins({});
  centring->addWidget(content);
  setWidget(page);
}

ui::Label* ColumnPage::addHeading(const QString& text, ui::theme::TextStyle style) {
  auto* label = new ui::Label(text, style);
  label->setAlignment(Qt::AlignCenter);
  column_->addWidget(label);
  return label;
}

ui::Label* ColumnPage::addCaption(const QString& text) {
  ui::Label* label = ConnectionManagerHelper::createTableViewSectionFooterLabel(text);
  column_->addWidget(label);
  return label;
}

ui::ImageView* ColumnPage::addPicture(const ui::Image& image) {
  auto* view = new ui::ImageView(image);
  column_->addWidget(view, 0, Qt::AlignHCenter);
  return view;
}

void fillView(QWidget* view, QWidget* content, QWidget* bar) {
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  if (bar != nullptr) layout->addWidget(bar);
  layout->addWidget(content, 1);
}

}  // namespace zerb
