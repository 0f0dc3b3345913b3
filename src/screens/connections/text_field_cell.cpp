/*
 * Builds a table row around one bare text field and recolours its text whenever the selection
 * changes.
 */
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
  setSelectionStyle(SelectionStyle::Filled);
  colourText(false);
  auto* content = new QWidget;
  fillView(content, textField_);
  // Has to follow fillView, which gives the content the layout that is used here and in
  // setupPickerView.
  content->layout()->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
  setContentView(content);
}

void TextFieldCell::setSelected(bool selected) {
  TableCell::setSelected(selected);
  colourText(selected);
}

void TextFieldCell::colourText(bool selected) {
  // Works on a copy of the palette, so the field's other colours stay as they are.
  QPalette colors = textField_->palette();
  colors.setColor(QPalette::Text, selected ? ui::theme::kOnAccent : ui::theme::kSecondaryText);
  textField_->setPalette(colors);
}

ui::Picker* TextFieldCell::setupPickerView() {
  auto* picker = new ui::Picker;
  picker->setFixedHeight(kPickerHeight);
  // Adding the picker to the layout makes the content view its parent.
  contentView()->layout()->addWidget(picker);
  return picker;
}

}  // namespace zerb
