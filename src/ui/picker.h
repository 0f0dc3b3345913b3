// One choice out of a list.
#pragma once

#include <QStringList>

#include "ui/table_view.h"

namespace zerb::ui {

// A grouped list with a checkmark on the chosen row. Give it the room that is left on the screen.
class Picker : public TableView, private TableSource {
  Q_OBJECT

 public:
  explicit Picker(const QStringList& items = {}, QWidget* parent = nullptr);

  QStringList items() const { return items_; }
  // Chooses the first item, if there is one.
  void setItems(const QStringList& items);
  // -1 when nothing is chosen.
  int currentIndex() const { return current_; }
  QString currentText() const { return items_.value(current_); }
  // Does not send picked(). An index out of range chooses nothing.
  void setCurrentIndex(int index);

 signals:
  void picked(int index);

 private:
  void showEvent(QShowEvent* event) override;
  int numberOfRowsInSection(int section) override;
  std::unique_ptr<TableCell> cellForRow(IndexPath path) override;
  void didSelectRow(IndexPath path) override;

  QStringList items_;
  int current_ = -1;
};

}  // namespace zerb::ui
