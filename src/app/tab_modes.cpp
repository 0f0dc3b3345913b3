/*
 * Builds the navigation stacks behind the tab bar and swaps whole sets of them when the mode
 * changes. The home stacks are made once and kept, so they hold their place, while the session
 * stacks and the intro are rebuilt for each showing. A switch stores the index selected under the
 * old mode, records the new mode, then fills the bar and selects the index kept for that set. The
 * kind of device decides whether a root is a split view or a plain table.
 */
#include "app/tab_modes.h"

#include "model/device_queries.h"
#include "platform/strings.h"
#include "screens/connections/computer_list_view_controller.h"
#include "screens/connections/main_split_view_controller.h"
#include "screens/files/json_table_view_controller.h"
#include "screens/help/intro_view_controller.h"
#include "screens/help/ipad_help_split_view_controller.h"
#include "screens/settings/connection_settings_table_view_controller.h"
#include "screens/settings/settings_split_view_controller.h"
#include "ui/tab_bar_controller.h"

namespace zerb {
namespace {

using ConnectionManagerHelper::isDeviceIPad;
using Tab = std::shared_ptr<ui::NavigationController>;

Tab makeTab(ui::ViewControllerPtr root, const char* titleKey, const char* image) {
  auto tab = std::make_shared<ui::NavigationController>(std::move(root));
  tab->setTitle(localized(titleKey));
  tab->tabBarItem()->setImage(ui::Image::named(image));
  return tab;
}

Tab makeComputersTab(const std::shared_ptr<ComputerListViewController>& list) {
  ui::ViewControllerPtr root = list;
  // The split view is built around the same list object that the caller holds, so either layout
  // shows that one list.
  if (isDeviceIPad()) root = std::make_shared<MainSplitViewController>(list);
  return makeTab(root, "MY_COMPUTERS_NAVIGATION_TITLE", "Computers_icon.png");
}

Tab makeSettingsTab() {
  ui::ViewControllerPtr root;
  if (isDeviceIPad())
    root = std::make_shared<SettingsSplitViewController>();
  else
    root = std::make_shared<ConnectionSettingsTableViewController>();
  return makeTab(root, "SETTINGS_NAVIGATION_TITLE", "Settings_icon.png");
}

Tab makeHelpTab() {
  ui::ViewControllerPtr root;
  if (isDeviceIPad())
    root = std::make_shared<iPadHelpSplitViewController>();
  else
    root = std::make_shared<HelpTableViewController>();
  return makeTab(root, "editLabelTextForMyComputerConnectionHelp", "info_icon.png");
}

Tab makeLocalFilesTab(bool atHome) {
  auto list = std::make_shared<jsonTableViewController>(TableType::LocalFiles);
  list->setIsHomeLocalFileBrowser(atHome);
  return makeTab(list, isDeviceIPad() ? "LOCAL_TEXT" : "DOWNLOADED_FILES_TEXT", "LocalFiles.png");
}

std::vector<Tab> makeSessionTabs() {
  const auto listTab = [](TableType type, const char* titleKey, const char* image) {
    return makeTab(std::make_shared<jsonTableViewController>(type), titleKey, image);
  };
  return {
      listTab(TableType::RemoteFiles, "FILES_TEXT", "Folders.png"),
      listTab(TableType::StartMenu, "PROGRAMS_TEXT", "Programs_icon.png"),
      listTab(TableType::ActiveWindows, "ACTIVE_TEXT", "Active_icon.png"),
      listTab(TableType::Search, "SEARCH_TEXT", "Search_icon.png"),
      makeLocalFilesTab(false),
  };
}

}  // namespace

// computersTab_ is declared ahead of homeTabs_, so it exists when it is copied in as the first
// home tab; both refer to one stack. The bar gets no tabs until setActiveTabBar runs.
TabModes::TabModes(std::shared_ptr<ComputerListViewController> computerList)
    : tabBar_(std::make_shared<ui::TabBarController>()),
      computersTab_(makeComputersTab(computerList)),
      homeTabs_{computersTab_, makeSettingsTab(), makeHelpTab(), makeLocalFilesTab(true)} {}

void TabModes::setActiveTabBar(TabBarMode mode) {
  if (mode == TabBarMode::IntroSignIn && !isDeviceIPad()) return;
  // Must come before mode_ changes, since the old mode tells which set the bar's index belongs to.
  rememberSelection();
  mode_ = mode;
  tabBar_->setTabBarHidden(showsIntro());
  if (showsIntro()) {
    show({makeIntroTab()}, 0);
  } else if (mode == TabBarMode::SessionFiles) {
    // Every set has the same five tabs in the same order, so an index kept from an earlier showing
    // still fits: 3 is Search again.
    sessionTabs_ = makeSessionTabs();
    show(sessionTabs_, sessionTabIndex_);
  } else {
    show(homeTabs_, activeTabIndex_);
  }
}

void TabModes::resetTabItems() {
  for (const Tab& tab : sessionTabs_) {
    // Pop first: the unchecked cast below holds for the root of a session tab, not for a screen
    // pushed on top of it.
    tab->popToRootViewController(false);
    static_cast<jsonTableViewController*>(tab->topViewController())->reset();
  }
}

void TabModes::dismissSetupUI() {
  // A call outside the intro does nothing, so it cannot throw a running session's tabs back to the
  // home set.
  if (!showsIntro()) return;
  ui::playTransition(tabBar_->view(), ui::Transition::Fade);
  setActiveTabBar(TabBarMode::Home);
}

bool TabModes::showsIntro() const {
  return mode_ == TabBarMode::Intro || mode_ == TabBarMode::IntroSignIn;
}

Tab TabModes::makeIntroTab() {
  using State = IntroViewController::State;
  // Reads mode_, so the mode must be set before this is called. The callback holds a bare this, so
  // this object has to outlive the intro.
  auto intro = std::make_shared<IntroViewController>(
      [this] { dismissSetupUI(); }, mode_ == TabBarMode::Intro ? State::Welcome : State::SignIn);
  intro->clearState();
  auto tab = std::make_shared<ui::NavigationController>(intro);
  tab->setNavigationBarHidden(true);
  return tab;
}

// The intro modes store nothing, because their single tab belongs to neither set.
void TabModes::rememberSelection() {
  if (mode_ == TabBarMode::Home) activeTabIndex_ = tabBar_->selectedIndex();
  if (mode_ == TabBarMode::SessionFiles) sessionTabIndex_ = tabBar_->selectedIndex();
}

void TabModes::show(const std::vector<Tab>& tabs, int selectedIndex) {
  tabBar_->setViewControllers({tabs.begin(), tabs.end()});
  tabBar_->setSelectedIndex(selectedIndex);
}

}  // namespace zerb
