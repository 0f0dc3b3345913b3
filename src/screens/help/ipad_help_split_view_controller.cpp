/*
 * Keeps the help table as the master pane and, as the table's delegate, puts each screen that it
 * opens into the detail pane.
 */
#include "screens/help/ipad_help_split_view_controller.h"

namespace zerb {

iPadHelpSplitViewController::iPadHelpSplitViewController()
    : helpTable_(std::make_shared<HelpTableViewController>()) {
  setTitle(helpTable_->title());
  offerMasterOnOwnBar(title());
  helpTable_->setSplitViewDelegate(this);
}

void iPadHelpSplitViewController::showDetailWithViewController(ui::ViewControllerPtr viewer) {
  dismissMasterPopover();
  setViewControllers(helpTable_, std::move(viewer));
}

}  // namespace zerb
