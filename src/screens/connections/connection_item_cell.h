// A row of the connection editor: a right-aligned title in a column of fixed width, and beside it
// a value or a control.
#pragma once

#include <QPointer>

#include "ui/controls.h"
#include "ui/table_cell.h"

namespace zerb {

class ConnectionItemCell : public ui::TableCell {
  Q_OBJECT

 public:
  explicit ConnectionItemCell(const QString& title);

  // A value that does not fit is wrapped, or failing that shortened in the middle.
  void setValue(const QString& value);
  QString value() const { return value_; }

  // Takes over `view` and shows it, at its natural size, where the value would start.
  void setViewItem(QWidget* view);

  // While pressed or selected both texts are white on the accent colour; afterwards the title is
  // dark grey and the value black.
  void setHighlighted(bool highlighted) override;
  void setSelected(bool selected) override;
  QColor valueColor() const { return valueColor_; }

 private:
  void recolour(bool marked);

  QString value_;
  QPointer<ui::Label> valueLabel_;
  QColor valueColor_ = ui::theme::kText;
};

}  // namespace zerb
