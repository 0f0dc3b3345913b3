#include "screens/connections/new_connection_properties_table_view.h"

#include "model/counters.h"
#include "model/device_queries.h"
#include "platform/strings.h"
#include "ui/alert.h"

namespace zerb {

NewConnectionPropertiesTableView::NewConnectionPropertiesTableView(ConnectionKind kind,
                                                                   ComputerList& computers)
    : ConnectionPropertiesTableView(
          std::make_shared<UserConnectionEntry>(UserConnectionEntry::makeNew(kind))),
      computers_(computers) {
  using System = ui::BarButtonItem::System;
  setTitle(localized("NEW_COMPUTER_TITLE"));
  navigationItem()->setLeftBarButtonItem(
      new ui::BarButtonItem(System::Cancel, this, [this] { cancel(); }));

  auto* saveButton = new ui::BarButtonItem(System::Save, this, [this] { save(); });
  saveButton->setEnabled(false);
  navigationItem()->setRightBarButtonItem(saveButton);
  connect(this, &ConnectionPropertiesTableView::entryChanged, saveButton,
          [this, saveButton] { saveButton->setEnabled(entry()->hasRequiredValues()); });
}

void NewConnectionPropertiesTableView::save() {
  // The store tells the user of a failure; the editor stays, so that nothing typed is lost.
  if (!computers_.add(entry())) return;
  Counters::increment(entry()->counterName("create"));
  Counters::increment("connections.count." + QString::number(computers_.saved().size()));
  close();
}

void NewConnectionPropertiesTableView::cancel() {
  auto* question =
      new ui::Alert(ConnectionManagerHelper::getApplicationName(),
                    localized("CONNECTION_PROPERTIES_CANCEL_AREYOURSURE"), {"No", "Yes"}, this);
  question->onClicked([this](int button) {
    if (button != 0) close();
  });
  question->show();
}

}  // namespace zerb
