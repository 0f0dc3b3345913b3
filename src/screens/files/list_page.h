// The view of a file list: a table, with a search field above it, and over it a spinner or a note.
#pragma once

#include <QWidget>

#include "ui/controls.h"
#include "ui/table_view.h"

namespace zerb {

class ListPage : public QWidget {
 public:
  // Without a `searchPrompt` there is no search field.
  ListPage(ui::TableSource* source, const QString& searchPrompt);

  ui::TableView& table() { return *table_; }
  // Null without one.
  ui::TextField* searchField() { return searchField_; }

  void setBusy(bool busy);
  // Shown in the middle, for a list without rows; empty for none.
  void setEmptyNote(const QString& text);
  // A line between the search field and the table; empty for none.
  void setResultsHeader(const QString& text);

 private:
  QWidget* makeSearchArea(const QString& prompt);

  ui::TableView* table_;
  ui::Spinner* spinner_;
  ui::Label* emptyNote_;
  ui::Label* resultsHeader_;
  ui::TextField* searchField_ = nullptr;
};

}  // namespace zerb
