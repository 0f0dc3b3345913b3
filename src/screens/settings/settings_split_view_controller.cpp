#include "screens/settings/settings_split_view_controller.h"

#include <QVBoxLayout>

#include "platform/strings.h"
#include "screens/settings/account_view_controller.h"
#include "screens/settings/connection_settings_table_view_controller.h"
#include "screens/settings/settings_sections.h"

namespace zerb {

constexpr int kAccountSection = 0;
constexpr QSize kMasterPopoverSize{320, 225};
constexpr int kMasterRowHeight = 56;

IpadSettingsMasterListViewController::IpadSettingsMasterListViewController(
    std::function<void(int)> onSelect)
    : onSelect_(std::move(onSelect)) {
  setPreferredContentSize(kMasterPopoverSize);
}

void IpadSettingsMasterListViewController::viewWillAppear(bool) {
  tableView()->setRowHeight(kMasterRowHeight);
  tableView()->selectRow({0, selectedIndex_});
}

int IpadSettingsMasterListViewController::numberOfRowsInSection(int) {
  return static_cast<int>(settingsSections().size());
}

// The rows fill the popover: the last one takes the height that the others leave.
int IpadSettingsMasterListViewController::heightForRow(ui::IndexPath path) {
  const int rows = numberOfRowsInSection(path.section);
  if (path.row < rows - 1) return kMasterRowHeight;
  return qMax(kMasterRowHeight, kMasterPopoverSize.height() - (rows - 1) * kMasterRowHeight);
}

std::unique_ptr<ui::TableCell> IpadSettingsMasterListViewController::cellForRow(
    ui::IndexPath path) {
  const SettingsSection& section = settingsSections().at(path.row);
  auto cell =
      std::make_unique<ui::TableCell>(ui::TableCell::Style::Default, localized(section.titleKey));
  cell->setImage(ui::Image::named(section.icon));
  return cell;
}

void IpadSettingsMasterListViewController::didSelectRow(ui::IndexPath path) {
  selectedIndex_ = path.row;
  onSelect_(path.row);
}

IpadSettingsSummaryViewController::IpadSettingsSummaryViewController()
    : account_(std::make_shared<AccountViewController>()),
      settings_(std::make_shared<ConnectionSettingsTableViewController>()) {}

void IpadSettingsSummaryViewController::viewDidLoad() {
  auto* layout = new QVBoxLayout(view());
  layout->setContentsMargins({});
  for (const ui::ViewControllerPtr& page : {ui::ViewControllerPtr(account_), {settings_}}) {
    addChildViewController(page);
    layout->addWidget(page->view());
  }
  setSelectedIndex(kAccountSection);
}

void IpadSettingsSummaryViewController::setSelectedIndex(int index) {
  if (index != kAccountSection) settings_->setSelectedSection(index);
  account_->view()->setVisible(index == kAccountSection);
  settings_->view()->setVisible(index != kAccountSection);
}

SettingsSplitViewController::SettingsSplitViewController() {
  setTitle(localized("SETTINGS_NAVIGATION_TITLE"));
  tabBarItem()->setImage(ui::Image::named("Settings_icon.png"));

  auto summary = std::make_shared<IpadSettingsSummaryViewController>();
  auto master = std::make_shared<IpadSettingsMasterListViewController>([this, summary](int index) {
    summary->setSelectedIndex(index);
    dismissMasterPopover();
  });
  setViewControllers(master, summary);
  offerMasterOnOwnBar(title());
}

}  // namespace zerb
