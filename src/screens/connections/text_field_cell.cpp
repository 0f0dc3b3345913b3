#include "screens/connections/text_field_cell.h"

#include "screens/common/page_layout.h"

namespace zerb {
namespace {

constexpr int kFontSize = 32;
constexpr int kFieldInset = 10;
constexpr int kPickerHeight = 260;

}  // namespace

TextFieldCell::TextFieldCell() : textField_(new ui::TextField({}, ui::TextField::Style::Bare)) {
  textField_->setFont(ui::theme::font(kFontSize));
  QPalette colors = textField_->palette();
  colors.setColor(QPalette::Text, ui::theme::kSecondaryText);
  textField_->setPalette(colors);
  auto* content = new QWidget;
  fillView(content, textField_);
  content->layout()->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
  setContentView(content);
}

ui::Picker* TextFieldCell::setupPickerView() {
  auto* picker = new ui::Picker;
  picker->setFixedHeight(kPickerHeight);
  contentView()->layout()->addWidget(picker);
  return picker;
}

}  // namespace zerb
