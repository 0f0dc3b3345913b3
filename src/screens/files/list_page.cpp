#include "screens/files/list_page.h"

#include <QBoxLayout>

namespace zerb {

using namespace ui::theme;

ListPage::ListPage(ui::TableSource* source, const QString& searchPrompt)
    : table_(new ui::TableView),
      spinner_(new ui::Spinner(ui::Spinner::Size::Large)),
      emptyNote_(new ui::Label({}, TextStyle::Subhead)),
      resultsHeader_(new ui::Label({}, TextStyle::Footnote)) {
  table_->setSource(source);
  resultsHeader_->setTextColor(kSecondaryText);
  resultsHeader_->setContentsMargins(kMargin, 0, kMargin, kSpacing);
  emptyNote_->setTextColor(kSecondaryText);
  emptyNote_->setAlignment(Qt::AlignCenter);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins({});
  column->setSpacing(0);
  if (!searchPrompt.isEmpty()) column->addWidget(makeSearchArea(searchPrompt));
  column->addWidget(resultsHeader_);
  column->addWidget(table_, 1);

  auto* centre = new QVBoxLayout(table_);
  centre->setContentsMargins(QMargins() + 2 * kMargin);
  centre->addStretch();
  centre->addWidget(spinner_, 0, Qt::AlignHCenter);
  centre->addWidget(emptyNote_);
  centre->addStretch();
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  emptyNote_->setAttribute(Qt::WA_TransparentForMouseEvents);

  setBusy(false);
  setEmptyNote({});
  setResultsHeader({});
}

QWidget* ListPage::makeSearchArea(const QString& prompt) {
  auto* bar = new ui::SearchBar(prompt);
  searchField_ = bar->textField();
  return bar;
}

void ListPage::setBusy(bool busy) {
  spinner_->setVisible(busy);
  if (busy)
    spinner_->startAnimating();
  else
    spinner_->stopAnimating();
}

void ListPage::setEmptyNote(const QString& text) {
  emptyNote_->setText(text);
  emptyNote_->setVisible(!text.isEmpty());
}

void ListPage::setResultsHeader(const QString& text) {
  resultsHeader_->setText(text);
  resultsHeader_->setVisible(!text.isEmpty());
}

}  // namespace zerb
