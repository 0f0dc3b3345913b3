#include "ui/tab_bar_controller.h"

#include <QVBoxLayout>
#include <algorithm>

#include "ui/navigation_controller.h"
#include "ui/tab_bar.h"
#include "ui/view_slot.h"
#include "ui/window.h"

namespace zerb::ui {
namespace {

// The items that describe a tab, in order of precedence.
QList<TabBarItem*> itemsOf(ViewController& controller) {
  QList<TabBarItem*> items{controller.tabBarItem()};
  const auto* stack = qobject_cast<NavigationController*>(&controller);
  if (stack && !stack->viewControllers().empty())
    items << stack->viewControllers().front()->tabBarItem();
  return items;
}

}  // namespace

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> controllers) {
  std::erase(controllers, nullptr);
  const auto kept =
      std::ranges::find(controllers, selectedViewController(), &ViewControllerPtr::get);
  selected_ = kept == controllers.end() ? 0 : static_cast<int>(kept - controllers.begin());
  for (const ViewControllerPtr& controller : controllers) adopt(*controller);
  for (ViewControllerPtr& old : std::exchange(tabs_, std::move(controllers))) {
    if (std::ranges::find(tabs_, old) == tabs_.end()) disown(std::move(old));
  }
  childrenChanged(false);
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= std::ssize(tabs_)) return;
  selected_ = index;
  childrenChanged(false);
}

ViewController* TabBarController::selectedViewController() const {
  return selected_ < std::ssize(tabs_) ? tabs_[static_cast<std::size_t>(selected_)].get() : nullptr;
}

QWidget* TabBarController::tabBar() {
  view();
  return bar_;
}

void TabBarController::setTabBarHidden(bool hidden) {
  barHidden_ = hidden;
  if (bar_) refreshBar();
}

QWidget* TabBarController::loadView() {
  auto* view = new QWidget;
  slot_ = new ViewSlot;
  bar_ = new TabBar([this](int index) { tabChosen(index); });
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  layout->addWidget(slot_, 1);
  layout->addWidget(bar_);
  if (Window::current())
    connect(Window::current(), &Window::keyboardFrameChanged, this, &TabBarController::refreshBar);
  return view;
}

std::vector<ViewControllerPtr> TabBarController::visibleChildren() const {
  if (!selectedViewController()) return {};
  return {tabs_[static_cast<std::size_t>(selected_)]};
}

void TabBarController::mountChildren() {
  refreshBar();
  slot_->setView(selectedViewController() ? selectedViewController()->view() : nullptr);
}

void TabBarController::surrender(ViewController* child) {
  std::erase_if(tabs_,
                [child](const ViewControllerPtr& controller) { return controller.get() == child; });
  if (!selectedViewController()) selected_ = 0;
}

void TabBarController::tabChosen(int index) {
  auto* stack = qobject_cast<NavigationController*>(selectedViewController());
  if (index == selected_ && stack) stack->popToRootViewController();
  setSelectedIndex(index);
  emit didSelectViewController(selectedViewController());
}

void TabBarController::refreshBar() {
  QList<TabBar::Tab> tabs;
  for (const ViewControllerPtr& controller : tabs_) {
    TabBar::Tab& tab = tabs.emplace_back();
    for (const TabBarItem* item : itemsOf(*controller)) {
      connect(item, &TabBarItem::changed, this, &TabBarController::refreshBar,
              Qt::UniqueConnection);
      if (tab.title.isEmpty()) tab.title = item->title();
      if (tab.image.isNull()) tab.image = item->image();
      if (tab.badge.isEmpty()) tab.badge = item->badgeValue();
    }
  }
  bar_->setTabs(tabs, selected_);
  bar_->setVisible(wantsBar());
  view()->layout()->activate();
}

bool TabBarController::wantsBar() const {
  const bool keyboardUp = Window::current() && !Window::current()->keyboardFrame().isEmpty();
  if (barHidden_ || keyboardUp) return false;
  const auto* stack = qobject_cast<NavigationController*>(selectedViewController());
  return !stack ||
         std::ranges::none_of(stack->viewControllers(), &ViewController::hidesBottomBarWhenPushed);
}

}  // namespace zerb::ui
