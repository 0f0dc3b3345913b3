// Screens side by side, chosen from a bar at the bottom.
#pragma once

#include "ui/view_controller.h"

namespace zerb::ui {

class TabBar;
class ViewSlot;

// The bar hides while the selected tab's stack holds a screen with hidesBottomBarWhenPushed().
// Tapping the selected tab pops its stack to the root.
class TabBarController : public ViewController {
  Q_OBJECT

 public:
  // The selected controller stays selected if it is among the new ones; otherwise the first is.
  void setViewControllers(std::vector<ViewControllerPtr> controllers);
  const std::vector<ViewControllerPtr>& viewControllers() const { return tabs_; }

  int selectedIndex() const { return selected_; }
  // An index out of range changes nothing.
  void setSelectedIndex(int index);
  // Null without tabs.
  ViewController* selectedViewController() const;

  QWidget* tabBar();
  void setTabBarHidden(bool hidden);

 signals:
  // The user chose a tab, possibly the selected one. Not sent for setSelectedIndex().
  void didSelectViewController(zerb::ui::ViewController* controller);

 protected:
  QWidget* loadView() override;
  std::vector<ViewControllerPtr> visibleChildren() const override;
  void mountChildren() override;
  void surrender(ViewController* child) override;

 private:
  void tabChosen(int index);
  void refreshBar();
  bool wantsBar() const;

  std::vector<ViewControllerPtr> tabs_;
  int selected_ = 0;
  TabBar* bar_ = nullptr;
  ViewSlot* slot_ = nullptr;
  bool barHidden_ = false;
};

}  // namespace zerb::ui
