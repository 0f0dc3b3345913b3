// The tablet's Settings tab: the list of sections beside the chosen section.
#pragma once

#include "ui/split_view_controller.h"
#include "ui/table_view.h"

namespace zerb {

class AccountViewController;
class ConnectionSettingsTableViewController;

// One row for each settings section; the chosen one stays selected.
class IpadSettingsMasterListViewController : public ui::TableViewController {
 public:
  explicit IpadSettingsMasterListViewController(std::function<void(int index)> onSelect);

 private:
  void viewWillAppear(bool animated) override;
  int numberOfRowsInSection(int section) override;
  int heightForRow(ui::IndexPath path) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;

  std::function<void(int index)> onSelect_;
  int selectedIndex_ = 0;
};

// Shows the account page for the first section, and the settings table for the others.
class IpadSettingsSummaryViewController : public ui::ViewController {
 public:
  IpadSettingsSummaryViewController();

  void setSelectedIndex(int index);

 private:
  void viewDidLoad() override;

  std::shared_ptr<AccountViewController> account_;
  std::shared_ptr<ConnectionSettingsTableViewController> settings_;
};

// The root of its tab's navigation stack, so one bar spans both panes.
class SettingsSplitViewController : public ui::SplitViewController {
 public:
  SettingsSplitViewController();
};

}  // namespace zerb
