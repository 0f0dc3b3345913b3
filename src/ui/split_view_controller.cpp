/*
 * Shows master and detail side by side in landscape, and the detail alone in portrait, with the
 * master available in a popover. setViewControllers() hands the master to the popover as well and
 * reports the change; mountChildren() then fills the slots for the current orientation and signals
 * when the master goes or returns.
 */
#include "ui/split_view_controller.h"

#include <QHBoxLayout>

#include "ui/controls.h"
#include "ui/view_slot.h"

namespace zerb::ui {
namespace {

// For a master that names no size of its own.
constexpr QSize kMasterPopoverSize{theme::kMasterWidth, 720};

}  // namespace

SplitViewController::SplitViewController()
    : masterItem_(new BarButtonItem(QString(), this, [this] { presentMaster(); })),
      popover_(new Popover(nullptr, this)) {
  masterItem_->setStyle(BarButtonItem::Style::Bordered);
}

void SplitViewController::setViewControllers(ViewControllerPtr master, ViewControllerPtr detail) {
  // Both old controllers are let go before either new one is adopted, so one that is passed again
  // or changes sides ends up adopted.
  disown(std::exchange(master_, master));
  disown(std::exchange(detail_, detail));
  if (master) adopt(*master);
  if (detail) adopt(*detail);
  // Setting the content closes the popover, so replacing only the detail leaves it open.
  if (popover_->contentViewController() != master.get()) popover_->setContentViewController(master);
  childrenChanged(false);
}

void SplitViewController::offerMasterOnOwnBar(const QString& buttonTitle) {
  masterItem_->setTitle(buttonTitle);
  // The button follows later signals only, so this has to be called before the master is first
  // hidden.
  connect(this, &SplitViewController::willHideViewController, this,
          [this] { navigationItem()->setLeftBarButtonItem(masterItem_); });
  connect(this, &SplitViewController::willShowViewController, this,
          [this] { navigationItem()->setLeftBarButtonItem(nullptr); });
}

void SplitViewController::presentMaster() {
  const bool ownSize = master_ && master_->preferredContentSize().isValid();
  // The invalid size lifts an earlier override, so the master's own preference counts.
  popover_->setPopoverContentSize(ownSize ? QSize() : kMasterPopoverSize);
  popover_->presentFromBarButtonItem(masterItem_);
}

void SplitViewController::dismissMasterPopover(bool animated) {
  popover_->dismiss(animated);
}

QWidget* SplitViewController::loadView() {
  masterSlot_ = new ViewSlot;
  detailSlot_ = new ViewSlot;
  // The pane's background shows as the line between the two.
  masterPane_ = new Panel(theme::kOutline, 0);
  // The extra pixel matches the right margin below, which leaves the slot the full master width
  // and one column of outline colour.
  masterPane_->setFixedWidth(theme::kMasterWidth + 1);
  auto* paneLayout = new QHBoxLayout(masterPane_);
  paneLayout->setContentsMargins(0, 0, 1, 0);
  paneLayout->addWidget(masterSlot_);
  // Without this the outline colour would show through behind the master.
  masterSlot_->setAutoFillBackground(true);

  auto* view = new QWidget;
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  layout->addWidget(masterPane_);
  layout->addWidget(detailSlot_, 1);
  return view;
}

std::vector<ViewControllerPtr> SplitViewController::visibleChildren() const {
  std::vector<ViewControllerPtr> children;
  if (master_ && interfaceOrientation() == Orientation::Landscape) children.push_back(master_);
  if (detail_) children.push_back(detail_);
  return children;
}

void SplitViewController::mountChildren() {
  const bool hidden = interfaceOrientation() == Orientation::Portrait;
  // The popover closes before the slot takes the master's view, which cannot be in both places.
  if (!hidden) popover_->dismiss(false);
  masterPane_->setHidden(hidden);
  // Gives the slots their new sizes before the views go in.
  view()->layout()->activate();
  masterSlot_->setView(master_ && !hidden ? master_->view() : nullptr);
  detailSlot_->setView(detail_ ? detail_->view() : nullptr);
  // Signals are sent only on a change. masterHidden_ starts false, so a first mount in landscape
  // sends nothing and one in portrait sends willHideViewController().
  if (std::exchange(masterHidden_, hidden) == hidden) return;
  if (hidden) {
    emit willHideViewController(masterItem_, popover_);
  } else {
    emit willShowViewController(masterItem_);
  }
}

}  // namespace zerb::ui
