// A page of text and controls in one centred column, which scrolls where it does not fit.
#pragma once

#include "ui/controls.h"
#include "ui/scroll_view.h"

class QVBoxLayout;

namespace zerb {

class FormPage : public ui::ScrollView {
 public:
  FormPage();

  // Each appends to the column, which takes the widget over.
  void add(QWidget* widget);
  void addText(const QString& text, ui::theme::TextStyle style = ui::theme::TextStyle::Body);
  // Small, muted text.
  void addNote(const QString& text);

 private:
  QVBoxLayout* column_;
};

}  // namespace zerb
