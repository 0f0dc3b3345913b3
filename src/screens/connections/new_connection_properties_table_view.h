// The connection editor for a computer that is not in the list yet. It is presented, and ends with
// Save or with a confirmed Cancel.
#pragma once

#include "model/computer_list.h"
#include "screens/connections/connection_properties_table_view.h"

namespace zerb {

class NewConnectionPropertiesTableView : public ConnectionPropertiesTableView {
  Q_OBJECT

 public:
  // `computers` must outlive the editor's time on screen.
  NewConnectionPropertiesTableView(ConnectionKind kind, ComputerList& computers);

 private:
  void save();
  void cancel();

  ComputerList& computers_;
};

}  // namespace zerb
