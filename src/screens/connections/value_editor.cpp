/*
 * Gives an editing screen its title and buttons: Cancel leaves at once, while Save leaves only if
 * the subclass's commit succeeds, so a refused value keeps the screen open.
 */
#include "screens/connections/value_editor.h"

#include "platform/strings.h"
#include "ui/navigation_controller.h"

namespace zerb {

ValueEditor::ValueEditor(const QString& displayName) {
  using System = ui::BarButtonItem::System;
  setTitle(localized("editLabelTextForMyComputerConnectionEdit") + ' ' + displayName);
  navigationItem()->setLeftBarButtonItem(
      new ui::BarButtonItem(System::Cancel, this, [this] { leave(); }));
  navigationItem()->setRightBarButtonItem(
      new ui::BarButtonItem(System::Save, this, [this] { saveButtonPressed(); }));
}

void ValueEditor::saveButtonPressed() {
  if (commit()) leave();
}

void ValueEditor::leave() {
  // A screen outside a navigation controller has nothing to pop and stays.
  if (navigationController() != nullptr) navigationController()->popViewController();
}

}  // namespace zerb
