// A tablet's home screen: the computer list beside the summary of the selected computer.
#pragma once

#include "screens/connections/computer_list_view_controller.h"
#include "screens/connections/connection_summary_view_controller.h"
#include "ui/split_view_controller.h"

namespace zerb {

// Each pane has a bar of its own, so it hides the bar of the stack whose root it is.
class MainSplitViewController : public ui::SplitViewController, private ZerbSplitViewDelegate {
  Q_OBJECT

 public:
  // Makes the summary and connects the two panes.
  explicit MainSplitViewController(std::shared_ptr<ComputerListViewController> list);
  ~MainSplitViewController() override;

  ConnectionSummaryViewController& connectionSummary() { return *summary_; }

 protected:
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 private:
  void connectionWasSelected(const EntryPtr& entry, bool dismissPopover) override;
  void dismissConnectionPopover() override { dismissMasterPopover(); }

  std::shared_ptr<ComputerListViewController> list_;
  std::shared_ptr<ConnectionSummaryViewController> summary_;
};

}  // namespace zerb
