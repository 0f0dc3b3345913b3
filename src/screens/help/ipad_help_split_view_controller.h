// The tablet's Help tab: the help table beside what it opened.
#pragma once

#include "screens/help/help_table_view_controller.h"
#include "ui/split_view_controller.h"

namespace zerb {

// The root of its tab's navigation stack, so one bar spans both panes.
class iPadHelpSplitViewController : public ui::SplitViewController, private HelpSplitViewDelegate {
 public:
  iPadHelpSplitViewController();

 private:
  void showDetailWithViewController(ui::ViewControllerPtr viewer) override;

  std::shared_ptr<HelpTableViewController> helpTable_;
};

}  // namespace zerb
