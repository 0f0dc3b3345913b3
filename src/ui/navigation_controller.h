// A stack of screens under one navigation bar.
#pragma once

#include "ui/bars.h"
#include "ui/view_controller.h"

namespace zerb::ui {

class ViewSlot;

// The back button, Escape and Alt+Left pop the top screen while the back button shows.
class NavigationController : public ViewController {
  Q_OBJECT

 public:
  explicit NavigationController(ViewControllerPtr root = nullptr);

  // Does nothing if `controller` is on the stack already.
  void pushViewController(ViewControllerPtr controller, bool animated = true);
  // The root is never popped.
  void popViewController(bool animated = true);
  void popToViewController(ViewController* controller, bool animated = true);
  void popToRootViewController(bool animated = true);
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);

  const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
  // Null while the stack is empty.
  ViewController* topViewController() const;

  NavigationBar* navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  // The top screen's size, plus the bar.
  QSize preferredContentSize() const override;

 protected:
  QWidget* loadView() override;
  std::vector<ViewControllerPtr> visibleChildren() const override;
  void mountChildren() override;
  void surrender(ViewController* child) override;

 private:
  std::vector<ViewControllerPtr> stack_;
  QPointer<NavigationBar> bar_;
  ViewSlot* slot_ = nullptr;
  bool barHidden_ = false;
};

}  // namespace zerb::ui
