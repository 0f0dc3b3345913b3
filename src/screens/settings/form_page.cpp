#include "screens/settings/form_page.h"

namespace zerb {

constexpr int kColumnWidth = 520;

FormPage::FormPage() : ColumnPage(kColumnWidth) {
  using ui::theme::kMargin;
  column().setContentsMargins(kMargin, kMargin * 3 / 2, kMargin, kMargin);
  column().setSpacing(kMargin);
  column().addStretch();
}

void FormPage::add(QWidget* widget) {
  column().insertWidget(column().count() - 1, widget);
}

void FormPage::addText(const QString& text, ui::theme::TextStyle style) {
  add(new ui::Label(text, style));
}

void FormPage::addNote(const QString& text) {
  auto* note = new ui::Label(text, ui::theme::TextStyle::Footnote);
  note->setTextColor(ui::theme::kSecondaryText);
  add(note);
}

}  // namespace zerb
