// A master pane beside a detail pane. In portrait the master moves into a popover.
#pragma once

#include "ui/popover.h"
#include "ui/view_controller.h"

namespace zerb::ui {

class ViewSlot;

class SplitViewController : public ViewController {
  Q_OBJECT

 public:
  SplitViewController();

  void setViewControllers(ViewControllerPtr master, ViewControllerPtr detail);
  ViewController* masterViewController() const { return master_.get(); }
  ViewController* detailViewController() const { return detail_.get(); }

  bool isMasterHidden() const { return masterHidden_; }
  // While the master is hidden, keeps the button that opens it on this controller's own bar.
  void offerMasterOnOwnBar(const QString& buttonTitle);
  // Closes the master's popover if it is open.
  void dismissMasterPopover(bool animated = true);

 signals:
  // The master has left the screen, also when the view first appears in portrait. Give `item` a
  // title and put it on the detail's bar: it opens `popover`. The split view owns both.
  void willHideViewController(zerb::ui::BarButtonItem* item, zerb::ui::Popover* popover);
  // The master is back beside the detail; take `item` off the bar.
  void willShowViewController(zerb::ui::BarButtonItem* item);

 protected:
  QWidget* loadView() override;
  std::vector<ViewControllerPtr> visibleChildren() const override;
  void mountChildren() override;

 private:
  // Opens the master in its popover, at the size that the master prefers.
  void presentMaster();

  ViewControllerPtr master_;
  ViewControllerPtr detail_;
  BarButtonItem* masterItem_;
  Popover* popover_;
  QWidget* masterPane_ = nullptr;
  ViewSlot* masterSlot_ = nullptr;
  ViewSlot* detailSlot_ = nullptr;
  bool masterHidden_ = false;
};

}  // namespace zerb::ui
