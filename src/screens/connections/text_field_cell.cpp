#include "screens/connections/text_field_cell.h"

#include "screens/common/page_layout.h"

namespace zerb {
namespace {

constexpr int kFontSize = 32;
constexpr int kPickerHeight = 260;

}  // namespace

TextFieldCell::TextFieldCell() : textField_(new ui::TextField({}, ui::TextField::Style::Bare)) {
  textField_->setFont(ui::theme::font(kFontSize));
  auto* content = new QWidget;
  fillView(content, textField_);
  setContentView(content);
}

ui::Picker* TextFieldCell::setupPickerView() {
  auto* picker = new ui::Picker;
  picker->setFixedHeight(kPickerHeight);
  contentView()->layout()->addWidget(picker);
  return picker;
}

}  // namespace zerb
