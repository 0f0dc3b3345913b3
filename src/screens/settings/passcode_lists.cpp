#include "screens/settings/passcode_lists.h"

#include <array>

#include "model/passcode.h"
#include "platform/strings.h"
#include "screens/settings/passcode_lock_view_controller.h"
#include "ui/navigation_controller.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using ui::TableCell;

constexpr std::array kDelayMinutes = {0, 1, 5, 15};

QString getRequireMinuteString(int minutes) {
  if (minutes == 0) return localized("PASSCODE_REQUIRE_IMMEDIATELY");
  if (minutes == 1) return localized("PASSCODE_REQUIRE_AFTER_1_MINUTE");
  return localized("PASSCODE_REQUIRE_AFTER_X_MINUTES", {QString::number(minutes)});
}

int getSelectedIndex() {
  const auto found = std::ranges::find(kDelayMinutes, getPasscodeRequireMinute());
  return found == kDelayMinutes.end() ? 0 : static_cast<int>(found - kDelayMinutes.begin());
}

std::unique_ptr<TableCell> commandCell(const char* textKey, bool enabled) {
  auto cell = std::make_unique<TableCell>(TableCell::Style::Default, localized(textKey));
  cell->setTextAlignment(Qt::AlignHCenter);
  cell->setTextColor(enabled ? ui::theme::kAccent : ui::theme::kDisabledText);
  cell->setSelectable(enabled);
  return cell;
}

}  // namespace

PasscodeSettingTableViewController::PasscodeSettingTableViewController()
    : TableViewController(ui::TableView::Style::Grouped) {
  setTitle(localized("PASSCODE_SETTING_PAGE_TITLE"));
  // Straight to the settings, past the screen that asked for the passcode.
  navigationItem()->setLeftBarButtonItem(
      new ui::BarButtonItem(localized("PASSCODE_SETTING_LEFT_ITEM"), this,
                            [this] { navigationController()->popToRootViewController(); }));
}

QString PasscodeSettingTableViewController::titleForFooterInSection(int section) {
  return section == kDelaySection ? localized("PASSCODE_SETTING_FOOTER") : QString();
}

std::unique_ptr<TableCell> PasscodeSettingTableViewController::cellForRow(ui::IndexPath path) {
  const bool set = isPasscodeSet();
  if (path.section == kLockSection) {
    return commandCell(set && isPasscodeEnabled() ? "PASSCODE_SETTING_TURN_PASSCODE_OFF"
                                                  : "PASSCODE_SETTING_TURN_PASSCODE_ON",
                       set);
  }
  if (path.section == kChangeSection)
    return commandCell(set ? "PASSCODE_CHANGE_PASSCODE" : "PASSCODE_SET_PASSCODE", true);
  auto cell =
      std::make_unique<TableCell>(TableCell::Style::Value, localized("PASSCODE_REQUIRE_PASSCODE"),
                                  getRequireMinuteString(getPasscodeRequireMinute()));
  cell->setAccessory(TableCell::Accessory::Disclosure);
  return cell;
}

void PasscodeSettingTableViewController::didSelectRow(ui::IndexPath path) {
  using Mode = PasscodeLockViewController::Mode;
  tableView()->deselectRow();
  if (path.section == kLockSection) {
    setPasscodeEnabled(!isPasscodeEnabled());
    tableView()->reloadData();
  } else if (path.section == kChangeSection) {
    navigationController()->pushViewController(std::make_shared<PasscodeLockViewController>(
        isPasscodeSet() ? Mode::EnterOld : Mode::EnterNew, this));
  } else {
    navigationController()->pushViewController(
        std::make_shared<PasscodeRequireTableViewController>());
  }
}

PasscodeRequireTableViewController::PasscodeRequireTableViewController()
    : TableViewController(ui::TableView::Style::Grouped) {
  setTitle(localized("PASSCODE_REQUIRE_PASSCODE"));
}

int PasscodeRequireTableViewController::numberOfRowsInSection(int) {
  return static_cast<int>(kDelayMinutes.size());
}

std::unique_ptr<TableCell> PasscodeRequireTableViewController::cellForRow(ui::IndexPath path) {
  auto cell = std::make_unique<TableCell>(TableCell::Style::Default,
                                          getRequireMinuteString(kDelayMinutes.at(path.row)));
  if (path.row == getSelectedIndex()) {
    cell->setAccessory(TableCell::Accessory::Checkmark);
    cell->setTextColor(ui::theme::kAccent);
  }
  return cell;
}

void PasscodeRequireTableViewController::didSelectRow(ui::IndexPath path) {
  setPasscodeRequireMinute(kDelayMinutes.at(path.row));
  tableView()->reloadData();
}

}  // namespace zerb
