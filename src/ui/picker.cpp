#include "ui/picker.h"

namespace zerb::ui {

Picker::Picker(const QStringList& items, QWidget* parent)
    : TableView(TableView::Style::Grouped, parent) {
  setSource(this);
  setItems(items);
}

void Picker::setItems(const QStringList& items) {
  items_ = items;
  setCurrentIndex(0);
}

void Picker::setCurrentIndex(int index) {
  current_ = index >= 0 && index < items_.size() ? index : -1;
  reloadData();
  if (isVisible()) scrollToRow({0, current_});
}

void Picker::showEvent(QShowEvent* event) {
  TableView::showEvent(event);
  scrollToRow({0, current_});
}

int Picker::numberOfRowsInSection(int) {
  return static_cast<int>(items_.size());
}

std::unique_ptr<TableCell> Picker::cellForRow(IndexPath path) {
  auto cell = std::make_unique<TableCell>(TableCell::Style::Default, items_[path.row]);
  if (path.row == current_) cell->setAccessory(TableCell::Accessory::Checkmark);
  return cell;
}

void Picker::didSelectRow(IndexPath path) {
  setCurrentIndex(path.row);
  emit picked(path.row);
}

}  // namespace zerb::ui
