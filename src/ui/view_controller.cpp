/*
 * Implements the life of a screen: its view is loaded on demand, its children are embedded, and
 * modal screens are passed on to the Stage. Containers link to a child by adopt() and part from it
 * by disown(), and childrenChanged() then has the Stage bring the screen up to date. Without a
 * current Stage those requests do nothing.
 */
#include "ui/view_controller.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/navigation_controller.h"
#include "ui/stage.h"
#include "ui/tab_bar_controller.h"
#include "ui/window.h"

namespace zerb::ui {
namespace {

template <typename Container>
Container* nearest(ViewController* controller) {
  // Callers pass container_, so a controller never finds itself.
  for (; controller; controller = controller->parentViewController()) {
    if (auto* container = qobject_cast<Container*>(controller)) return container;
  }
  return nullptr;
}

}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
  for (const ViewControllerPtr& child : embedded_) {
    // A child can outlive this object through other shared pointers, so its view is taken out
    // before the parent view deletes its descendants.
    if (child->view_) child->view_->setParent(nullptr);
  }
  // What is left of this object must not hear from its dying widgets.
  if (view_) {
    for (QObject* part : view_->findChildren<QObject*>()) part->disconnect(this);
  }
  delete view_;
}

QWidget* ViewController::view() {
  if (!view_) {
    // Stored before viewDidLoad(), which can therefore call view() without loading again.
    // loadView() itself must not call it.
    view_ = loadView();
    if (const Window* window = Window::current()) view_->resize(window->size());
    viewDidLoad();
    Stage::reportLayout(*this);
  }
  return view_;
}

Orientation ViewController::interfaceOrientation() const {
  return Window::current() ? Window::current()->orientation() : Orientation::Portrait;
}

void ViewController::setTitle(const QString& title) {
  title_ = title;
  navigationItem_.setTitle(title);
  tabBarItem_.setTitle(title);
}

void ViewController::setPreferredContentSize(QSize size) {
  preferredSize_ = size;
  if (onScreen_) childrenChanged(false);
}

NavigationController* ViewController::navigationController() const {
  return nearest<NavigationController>(container_);
}

TabBarController* ViewController::tabBarController() const {
  return nearest<TabBarController>(container_);
}

void ViewController::presentModalViewController(ViewControllerPtr controller, bool animated) {
  if (Stage* stage = Stage::current()) stage->presentModal(std::move(controller), *this, animated);
}

void ViewController::dismissModalViewController(bool animated) {
  if (Stage* stage = Stage::current()) stage->dismissModal(*this, animated);
}

ViewController* ViewController::modalViewController() const {
  return Stage::current() ? Stage::current()->modalPresentedBy(*this) : nullptr;
}

void ViewController::addChildViewController(ViewControllerPtr child) {
  if (!child || child->container_ == this) return;
  adopt(*child);
  embedded_.push_back(std::move(child));
  childrenChanged(false);
}

void ViewController::removeChildViewController(ViewController* child) {
  const auto found = std::ranges::find(embedded_, child, &ViewControllerPtr::get);
  if (found == embedded_.end()) return;
  // The copy keeps the child alive once erase() drops the container's share.
  ViewControllerPtr removed = *found;
  embedded_.erase(found);
  if (removed->view_) removed->view_->setParent(nullptr);
  disown(std::move(removed));
  childrenChanged(false);
}

QWidget* ViewController::loadView() {
  return new Panel(theme::kBackground, 0);
}

void ViewController::adopt(ViewController& child) {
  // The old container gives the child up first, so it is not held by two. The caller's own pointer
  // keeps it alive meanwhile.
  if (child.container_ && child.container_ != this) child.container_->surrender(&child);
  child.container_ = this;
}

void ViewController::disown(ViewControllerPtr child) {
  if (!child) return;
  // A child that already belongs to another container keeps that link.
  if (child->container_ == this) child->container_ = nullptr;
  // The Stage takes over this reference; without one it ends with the call.
  if (Stage* stage = Stage::current()) stage->releaseLater(std::move(child));
}

void ViewController::childrenChanged(bool animated) {
  if (Stage* stage = Stage::current()) stage->settle(animated);
}

bool ViewController::isWithin(const ViewController* ancestor) const {
  // A controller counts as within itself.
  return this == ancestor || (container_ && container_->isWithin(ancestor));
}

}  // namespace zerb::ui
