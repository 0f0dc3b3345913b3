// The connection editor for a computer that is not in the list yet. It is presented, and ends with
// Save or with a confirmed Cancel.
#pragma once

#include <QPointer>

#include "model/computer_list.h"
#include "screens/connections/connection_properties_table_view.h"
#include "ui/alert.h"

namespace zerb {

class NewConnectionPropertiesTableView : public ConnectionPropertiesTableView {
  Q_OBJECT

 public:
  // `computers` must outlive the editor's time on screen.
  NewConnectionPropertiesTableView(ConnectionKind kind, ComputerList& computers);

  void closeAsItsButtonDoes(ui::Action then) override { cancel(std::move(then)); }

 private:
  void save();
  // Asks before the entry is dropped; `discarded` runs once it has been.
  void cancel(ui::Action discarded = {});

  ComputerList& computers_;
  QPointer<ui::Alert> question_;
  ui::Action afterDiscard_;
};

}  // namespace zerb
