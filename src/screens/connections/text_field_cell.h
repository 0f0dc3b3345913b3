// A row that is one large text field, and can add a list to choose its text from.
#pragma once

#include "ui/controls.h"
#include "ui/picker.h"
#include "ui/table_cell.h"

namespace zerb {

class TextFieldCell : public ui::TableCell {
  Q_OBJECT

 public:
  TextFieldCell();

  ui::TextField* textField() const { return textField_; }

  // The text is white on the accent colour while the row is selected, and dark grey otherwise.
  void setSelected(bool selected) override;

  // Adds an empty picker, which the cell owns and the caller fills. The row must be tall enough.
  ui::Picker* setupPickerView();

 private:
  void colourText(bool selected);

  ui::TextField* textField_;
};

}  // namespace zerb
