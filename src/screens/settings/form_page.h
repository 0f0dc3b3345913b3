// A page of left-aligned text and controls, from the top down.
#pragma once

#include "screens/common/page_layout.h"

namespace zerb {

class FormPage : public ColumnPage {
 public:
  FormPage();

  // Each appends to the column, which takes the widget over.
  void add(QWidget* widget);
  void addText(const QString& text, ui::theme::TextStyle style = ui::theme::TextStyle::Body);
  // Small, muted text.
  void addNote(const QString& text);
};

}  // namespace zerb
