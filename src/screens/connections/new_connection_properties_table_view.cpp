/*
 * Edits a fresh entry that joins the computer list only when Save succeeds. Save starts out
 * disabled, and each change to the entry decides anew whether it is enabled. Cancel asks first and
 * then simply closes, which drops the entry because the list never held it.
 */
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
  // Counted after the add, so the number includes the new computer: the first one saved gives a
  // count of 1.
  Counters::increment("connections.count." + QString::number(computers_.saved().size()));
  close();
}

void NewConnectionPropertiesTableView::cancel(ui::Action discarded) {
  // A question already in sight answers for the latest caller too.
  afterDiscard_ = std::move(discarded);
  if (question_ && question_->isVisible()) return;
  question_ =
      new ui::Alert(ConnectionManagerHelper::getApplicationName(),
                    localized("CONNECTION_PROPERTIES_CANCEL_AREYOURSURE"), {"No", "Yes"}, this);
  question_->onClicked([this](int button) {
    // Emptied before the answer is examined, so that No also forgets the waiting action. Button 0
    // is No and 1 is Yes, in the order of the titles above. The action runs from this local, after
    // the editor has closed.
    const ui::Action discarded = std::exchange(afterDiscard_, nullptr);
    if (button == 0) return;
    close();
    if (discarded) discarded();
  });
  question_->show();
}

}  // namespace zerb
