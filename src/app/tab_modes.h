// The root tab bar and the sets of tabs that it can show.
#pragma once

#include <memory>
#include <vector>

#include "screens/common/app_delegate.h"
#include "ui/navigation_controller.h"

namespace zerb {

class ComputerListViewController;

// The home tabs and the in-session tabs each remember which of them was selected.
class TabModes {
 public:
  explicit TabModes(std::shared_ptr<ComputerListViewController> computerList);

  const std::shared_ptr<ui::TabBarController>& tabBarControl() const { return tabBar_; }
  // The stack of the computers tab.
  ui::NavigationController* navController() const { return computersTab_.get(); }

  void setActiveTabBar(TabBarMode mode);
  void resetTabItems();
  void dismissSetupUI();

 private:
  using Tab = std::shared_ptr<ui::NavigationController>;

  bool showsIntro() const;
  Tab makeIntroTab();
  void rememberSelection();
  void show(const std::vector<Tab>& tabs, int selectedIndex);

  std::shared_ptr<ui::TabBarController> tabBar_;
  Tab computersTab_;
  std::vector<Tab> homeTabs_;
  std::vector<Tab> sessionTabs_;  // made afresh each time they are shown
  TabBarMode mode_ = TabBarMode::Home;
  int activeTabIndex_ = 0;
  int sessionTabIndex_ = 0;
};

}  // namespace zerb
