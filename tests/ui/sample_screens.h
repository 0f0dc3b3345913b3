// Small screens that the kit's tests and screenshots are made of.
#pragma once

#include <QStringList>

#include "ui/table_view.h"

namespace zerb::test {

// An editable list of names that notes what the user does to it.
class NameList : public ui::TableViewController {
 public:
  // The list is public and can be changed without the table being told, which tests use to put the
  // two out of step.
  explicit NameList(QStringList list, ui::TableView::Style style = ui::TableView::Style::Plain)
      : TableViewController(style), names(std::move(list)) {}

  static QStringList numbered(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QString("Row %1").arg(i);
    return list;
  }

  int numberOfRowsInSection(int) override { return static_cast<int>(names.size()); }
  // The count tells tests how many cells the table asked for; the detail button is what they find
  // as "Details of" and the name.
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override {
    ++cellsMade;
    auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Subtitle, names.at(path.row));
    cell->setAccessory(ui::TableCell::Accessory::DetailButton);
    return cell;
  }
  void didSelectRow(ui::IndexPath path) override { events << "select " + names[path.row]; }
  void accessoryButtonTapped(ui::IndexPath path) override {
    events << "details " + names[path.row];
  }
  bool canDeleteRow(ui::IndexPath) override { return true; }
  // Changes the names only; showing the change is up to the table.
  void commitDeleteRow(ui::IndexPath path) override { names.removeAt(path.row); }
  bool canMoveRow(ui::IndexPath) override { return true; }
  // `to` is the row's place after the move: a, b, c moved from 0 to 2 becomes b, c, a.
  void moveRow(ui::IndexPath from, ui::IndexPath to) override { names.move(from.row, to.row); }

  QStringList names;
  // Selections and detail taps in the order they came, such as "select Row 1".
  QStringList events;
  int cellsMade = 0;
};

}  // namespace zerb::test
