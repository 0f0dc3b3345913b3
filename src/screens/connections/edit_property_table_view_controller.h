// Edits one setting of a computer: typed into a field, or for a picker row chosen from a list.
#pragma once

#include "screens/connections/connection_property_item.h"
#include "screens/connections/value_editor.h"
#include "ui/controls.h"

namespace zerb {

class EditPropertyTableViewController : public ValueEditor {
  Q_OBJECT

 public:
  EditPropertyTableViewController(ConnectionPropertyItem item, QString value, QStringList choices);

 signals:
  // The user saved a value other than the one given.
  void valueChanged(const QString& value);

 protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  bool commit() override;

 private:
  bool isPicker() const { return item_.type == ConnectionPropertyItem::Type::Picker; }
  QWidget* makeField();

  ConnectionPropertyItem item_;
  QString storedValue_;
  QStringList choices_;
  ui::TextField* field_ = nullptr;
};

}  // namespace zerb
