// The two lists of the passcode settings. Both read the stored state whenever they are drawn.
#pragma once

#include "ui/table_view.h"

namespace zerb {

// Turns the lock on or off, sets or changes the passcode, and leads to the delay.
class PasscodeSettingTableViewController : public ui::TableViewController {
 public:
  PasscodeSettingTableViewController();

 private:
  enum Section { kLockSection, kChangeSection, kDelaySection, kSectionCount };

  void viewWillAppear(bool) override { tableView()->reloadData(); }
  int numberOfSections() override { return kSectionCount; }
  int numberOfRowsInSection(int) override { return 1; }
  QString titleForFooterInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;
};

// Chooses the delay after which the passcode is required.
class PasscodeRequireTableViewController : public ui::TableViewController {
 public:
  PasscodeRequireTableViewController();

 private:
  int numberOfRowsInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;
};

}  // namespace zerb
