#include "ui/navigation_controller.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/strings.h"
#include "ui/animation.h"
#include "ui/controls.h"
#include "ui/view_slot.h"

namespace zerb::ui {
namespace {

// Hears the keys that the top screen leaves unused.
class StackView : public Panel {
 public:
  explicit StackView(std::function<bool()> goBack)
      : Panel(theme::kBackground, 0), goBack_(std::move(goBack)) {}

 private:
  void keyPressEvent(QKeyEvent* event) override {
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
                      event->matches(QKeySequence::Back);
    event->setAccepted(back && !event->isAutoRepeat() && goBack_());
  }

  std::function<bool()> goBack_;
};

// The Cancel or Done button, by which a screen without a back button is left; null if it has none.
BarButtonItem* wayOut(const NavigationItem& bar) {
  for (BarButtonItem* item : {bar.leftBarButtonItem(), bar.rightBarButtonItem()}) {
    if (!item || !item->isEnabled()) continue;
    if (item->title() == localized("KIT_CANCEL") || item->title() == localized("KIT_DONE"))
      return item;
  }
  return nullptr;
}

}  // namespace

NavigationController::NavigationController(ViewControllerPtr root) {
  if (!root) return;
  adopt(*root);
  stack_.push_back(std::move(root));
}

void NavigationController::pushViewController(ViewControllerPtr controller, bool animated) {
  if (!controller || std::ranges::find(stack_, controller) != stack_.end()) return;
  std::vector<ViewControllerPtr> controllers = stack_;
  controllers.push_back(std::move(controller));
  setViewControllers(std::move(controllers), animated);
}

void NavigationController::popViewController(bool animated) {
  if (stack_.size() > 1) popToViewController(stack_[stack_.size() - 2].get(), animated);
}

void NavigationController::popToViewController(ViewController* controller, bool animated) {
  const auto found = std::ranges::find(stack_, controller, &ViewControllerPtr::get);
  if (found != stack_.end()) setViewControllers({stack_.begin(), found + 1}, animated);
}

void NavigationController::popToRootViewController(bool animated) {
  if (!stack_.empty()) popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers,
                                              bool animated) {
  std::erase(controllers, nullptr);
  if (controllers == stack_) return;
  if (animated && isOnScreen() && !controllers.empty() && !stack_.empty()) {
    const bool popping = std::ranges::find(stack_, controllers.back()) != stack_.end();
    // When the tab bar comes or goes with the screen, it slides with it.
    const bool movesTabBar =
        controllers.back()->hidesBottomBarWhenPushed() != stack_.back()->hidesBottomBarWhenPushed();
    QWidget* host = movesTabBar && parentViewController() ? parentViewController()->view() : view();
    playTransition(host, popping ? Transition::Pop : Transition::Push);
  }
  for (const ViewControllerPtr& controller : controllers) adopt(*controller);
  for (ViewControllerPtr& old : std::exchange(stack_, std::move(controllers))) {
    if (std::ranges::find(stack_, old) == stack_.end()) disown(std::move(old));
  }
  childrenChanged(animated);
}

ViewController* NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back().get();
}

NavigationBar* NavigationController::navigationBar() {
  view();
  return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (hidden == barHidden_) return;
  barHidden_ = hidden;
  if (!bar_) return;
  if (animated && isOnScreen()) playTransition(view(), Transition::Fade);
  bar_->setHidden(hidden);
  view()->layout()->activate();
}

QSize NavigationController::preferredContentSize() const {
  const QSize own = ViewController::preferredContentSize();
  if (own.isValid() || stack_.empty() || !stack_.back()->preferredContentSize().isValid())
    return own;
  return stack_.back()->preferredContentSize() +
         QSize(0, barHidden_ ? 0 : theme::kNavigationBarHeight);
}

QWidget* NavigationController::loadView() {
  auto* view = new StackView([this] {
    if (barHidden_) return false;
    if (bar_->showsBackButton()) {
      popViewController();
      return true;
    }
    BarButtonItem* item = wayOut(*bar_->topItem());
    if (item) emit item->triggered();
    return item != nullptr;
  });
  bar_ = new NavigationBar;
  slot_ = new ViewSlot;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(slot_, 1);
  bar_->setHidden(barHidden_);
  connect(bar_, &NavigationBar::backPressed, this, [this] { popViewController(); });
  return view;
}

std::vector<ViewControllerPtr> NavigationController::visibleChildren() const {
  if (stack_.empty()) return {};
  return {stack_.back()};
}

void NavigationController::mountChildren() {
  ViewController* top = topViewController();
  const bool hasPrevious = stack_.size() > 1;
  bar_->setTopItem(top ? top->navigationItem() : nullptr);
  bar_->setBackButton(
      hasPrevious, hasPrevious ? stack_[stack_.size() - 2]->navigationItem()->title() : QString());
  view()->layout()->activate();
  slot_->setView(top ? top->view() : nullptr);
}

void NavigationController::surrender(ViewController* child) {
  std::erase_if(stack_,
                [child](const ViewControllerPtr& controller) { return controller.get() == child; });
}

}  // namespace zerb::ui
