/*
 * Joins the computer list and the summary as the two panes of one screen. Buttons pressed in the
 * summary act on the list or its table, and a change of selection comes back through
 * connectionWasSelected, which hands the entry to the summary. The list holds only a bare pointer
 * to this controller, set on construction and cleared on destruction.
 */
#include "screens/connections/main_split_view_controller.h"

#include "ui/navigation_controller.h"

namespace zerb {

MainSplitViewController::MainSplitViewController(std::shared_ptr<ComputerListViewController> list)
    : list_(std::move(list)), summary_(std::make_shared<ConnectionSummaryViewController>()) {
  setTitle(list_->title());
  tabBarItem()->setImage(list_->tabBarItem()->image());
  list_->setSplitViewDelegate(this);

  using Summary = ConnectionSummaryViewController;
  connect(summary_.get(), &Summary::launchConnectionPressed, list_.get(),
          &ComputerListViewController::connectFromSummary);
  connect(summary_.get(), &Summary::editConnectionPressed, &list_->myComputerListView(),
          &MyComputerListView::handleEditConnection);
  connect(summary_.get(), &Summary::addConnectionPressed, list_.get(),
          &ComputerListViewController::addNewHost);

  connect(this, &SplitViewController::willHideViewController, this,
          [this](ui::BarButtonItem* item) {
            // The button stands in for the hidden list, so it bears the list's title.
            // willShowViewController takes it out of the summary's bar again.
            item->setTitle(title());
            summary_->navigationItem()->setLeftBarButtonItem(item);
          });
  connect(this, &SplitViewController::willShowViewController, this,
          [this] { summary_->navigationItem()->setLeftBarButtonItem(nullptr); });
  setViewControllers(list_, summary_);
}

MainSplitViewController::~MainSplitViewController() {
  // The list is shared and may outlive this controller, so its pointer back must not stay set.
  list_->setSplitViewDelegate(nullptr);
}

void MainSplitViewController::viewWillAppear(bool /*animated*/) {
  if (navigationController() != nullptr) navigationController()->setNavigationBarHidden(true);
}

void MainSplitViewController::viewDidAppear(bool /*animated*/) {
  if (isMasterHidden()) list_->homeDidAppear();
}

void MainSplitViewController::connectionWasSelected(const EntryPtr& entry, bool dismissPopover) {
  if (dismissPopover) dismissMasterPopover();
  summary_->setConnectionDictionary(entry);
}

}  // namespace zerb
