// A screen: an object that outlives its appearances, makes its view on first use and hears when
// that view comes and goes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/bar_items.h"

namespace zerb::ui {

class NavigationController;
class TabBarController;
class ViewController;
class Window;

using ViewControllerPtr = std::shared_ptr<ViewController>;

// Landscape when the window is wider than tall.
enum class Orientation { Portrait, Landscape };

// On a phone every style fills the window.
enum class ModalStyle { FullScreen, PageSheet, FormSheet };

// Made with std::make_shared and never given a Qt parent. Whatever shows a controller shares its
// ownership, and lets go only on a later pass of the event loop, so a controller may pop or
// dismiss itself. Use the controller as the owner of its alerts, timers, items and connections.
//
// A change of screens is complete when the call returns, animated or not. The order is:
// viewDidLoad (once), old viewWillDisappear, new viewWillAppear, old viewDidDisappear, new
// viewDidAppear. A change asked for from inside one of these calls is carried out after the
// current round.
class ViewController : public QObject, public std::enable_shared_from_this<ViewController> {
  Q_OBJECT

 public:
  ViewController();
  ~ViewController() override;

  // The controller's view, which it owns; loaded on first use.
  QWidget* view();
  bool isViewLoaded() const { return !view_.isNull(); }
  // True from viewWillAppear until viewDidDisappear.
  bool isOnScreen() const { return onScreen_; }
  Orientation interfaceOrientation() const;

  QString title() const { return title_; }
  // Also sets the titles of the navigation item and the tab bar item.
  void setTitle(const QString& title);
  NavigationItem* navigationItem() { return &navigationItem_; }
  TabBarItem* tabBarItem() { return &tabBarItem_; }

  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }
  ModalStyle modalPresentationStyle() const { return modalStyle_; }
  void setModalPresentationStyle(ModalStyle style) { modalStyle_ = style; }
  // The size wanted in a popover or a form sheet; invalid for the standard size.
  virtual QSize preferredContentSize() const { return preferredSize_; }
  void setPreferredContentSize(QSize size);
  // By default the window's content shrinks to stay above the on-screen keyboard. A screen that
  // turns this off keeps its size and follows Window::keyboardFrameChanged itself.
  bool avoidsKeyboard() const { return avoidsKeyboard_; }
  void setAvoidsKeyboard(bool avoids) { avoidsKeyboard_ = avoids; }

  // The container that holds this controller, and the nearest ones of each kind; null without one.
  ViewController* parentViewController() const { return container_; }
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  // Shows `controller` above everything else in the window. Does nothing if it is shown already.
  void presentModalViewController(ViewControllerPtr controller, bool animated = true);
  // Closes what this controller presented, or else the modal screen that it is part of, together
  // with anything presented from there.
  void dismissModalViewController(bool animated = true);
  // What this controller, one of its containers or one of its children has presented; or null.
  ViewController* modalViewController() const;

  // Embeds a controller, which from now on appears and disappears with this one. The caller puts
  // child->view() into its own layout.
  void addChildViewController(ViewControllerPtr child);
  // Ends the embedding and takes the child's view out of its parent.
  void removeChildViewController(ViewController* child);

 protected:
  // Makes the view; by default an empty one in the background colour.
  virtual QWidget* loadView();
  // Overrides of the following need not call the base class.
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  // The view has a new size.
  virtual void viewDidLayout() {}
  virtual void willRotateToInterfaceOrientation(Orientation /*to*/) {}
  virtual void didRotateFromInterfaceOrientation(Orientation /*from*/) {}

  // For containers.
  // The children that are on screen whenever this controller is.
  virtual std::vector<ViewControllerPtr> visibleChildren() const { return embedded_; }
  // Puts the views of visibleChildren() in place.
  virtual void mountChildren() {}
  // Gives up a child that another container is taking over.
  virtual void surrender(ViewController* child) { removeChildViewController(child); }
  void adopt(ViewController& child);
  void disown(ViewControllerPtr child);
  // Call after visibleChildren() has changed.
  void childrenChanged(bool animated);

 private:
  friend class Stage;

  bool isWithin(const ViewController* ancestor) const;

  QPointer<QWidget> view_;
  QPointer<ViewController> container_;
  std::vector<ViewControllerPtr> embedded_;
  QString title_;
  NavigationItem navigationItem_;
  TabBarItem tabBarItem_;
  QSize preferredSize_;
  ModalStyle modalStyle_ = ModalStyle::FullScreen;
  bool hidesBottomBar_ = false;
  bool avoidsKeyboard_ = true;
  bool onScreen_ = false;
};

}  // namespace zerb::ui
