#include "screens/settings/form_page.h"

#include <QBoxLayout>

namespace zerb {

constexpr int kColumnWidth = 520;

FormPage::FormPage() {
  using ui::theme::kMargin;
  auto* content = new QWidget;
  content->setMaximumWidth(kColumnWidth);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(kMargin, kMargin * 3 / 2, kMargin, kMargin);
  column_->setSpacing(kMargin);
  column_->addStretch();

  auto* page = new ui::Panel(ui::theme::kBackground, 0);
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins({});
  centring->addStretch();
  centring->addWidget(content, 1);
  centring->addStretch();
  setWidget(page);
}

void FormPage::add(QWidget* widget) {
  column_->insertWidget(column_->count() - 1, widget);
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
