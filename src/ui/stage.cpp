#include "ui/stage.h"

#include <QEvent>
#include <QLayout>
#include <algorithm>

#include "platform/device.h"
#include "ui/animation.h"
#include "ui/theme.h"
#include "ui/window.h"

namespace zerb::ui {
namespace {

constexpr QSize kFormSheetSize{540, 620};
constexpr QSize kPageSheetSize{700, 900};
constexpr std::size_t kNoLayer = 0;  // the root's index: it is never the answer to a search

bool contains(const std::vector<ViewControllerPtr>& list, const ViewControllerPtr& controller) {
  return std::find(list.begin(), list.end(), controller) != list.end();
}

std::vector<ViewControllerPtr> without(std::vector<ViewControllerPtr> list,
                                       const std::vector<ViewControllerPtr>& others) {
  std::erase_if(list,
                [&](const ViewControllerPtr& controller) { return contains(others, controller); });
  return list;
}

template <typename Controller>
Controller* outermost(Controller* controller) {
  while (controller->parentViewController()) controller = controller->parentViewController();
  return controller;
}

QSize sheetSize(const ViewController& controller) {
  if (controller.modalPresentationStyle() == ModalStyle::PageSheet) return kPageSheetSize;
  const QSize preferred = controller.preferredContentSize();
  return preferred.isValid() ? preferred : kFormSheetSize;
}

class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QWidget* view, std::function<void()> resized)
      : QObject(view), resized_(std::move(resized)) {
    view->installEventFilter(this);
  }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) resized_();
    return false;
  }

  std::function<void()> resized_;
};

}  // namespace

Stage::Stage(Window& window) : window_(window) {
  layers_.push_back({.slot = new ViewSlot(&window)});
}

Stage::~Stage() {
  // Text fields end their editing while the controllers that listen are still whole.
  if (QWidget* focused = window_.focusWidget()) focused->clearFocus();
  for (const Layer& layer : layers_) {
    delete layer.overlay;
    delete layer.slot;
  }
  for (const ViewControllerPtr& controller : visible_) controller->onScreen_ = false;
}

Stage* Stage::current() {
  return Window::current() ? &Window::current()->stage() : nullptr;
}

void Stage::reportLayout(ViewController& controller) {
  new ResizeWatcher(controller.view_, [&controller] { controller.viewDidLayout(); });
}

void Stage::setRoot(ViewControllerPtr controller) {
  releaseLater(std::exchange(layers_.front().controller, std::move(controller)));
  settle(false);
}

ViewController* Stage::front() const {
  const auto layer = std::find_if(layers_.rbegin(), layers_.rend(), [](const Layer& candidate) {
    return candidate.kind != Layer::Kind::Popover;
  });
  return innermost(layer->controller.get());
}

void Stage::presentModal(ViewControllerPtr controller, ViewController& presenter, bool animated) {
  if (!controller || std::ranges::find(layers_, controller, &Layer::controller) != layers_.end())
    return;
  const bool fullScreen =
      !platform::isTablet() || controller->modalPresentationStyle() == ModalStyle::FullScreen;
  auto* slot = new ViewSlot;
  const auto placement = [this, fullScreen, shown = QPointer(controller.get())](const QRect& area) {
    return fullScreen || !shown ? areaFor(shown) : centredIn(area, sheetSize(*shown));
  };
  auto* overlay = new Overlay(Overlay::Level::Screen, slot, placement);
  overlay->setScrim(fullScreen ? theme::kBackground : theme::kScrim);
  if (!fullScreen) overlay->setCard(theme::kBackground);
  if (animated) playTransition(&window_, fullScreen ? Transition::Cover : Transition::Fade);
  layers_.push_back({fullScreen ? Layer::Kind::FullScreen : Layer::Kind::Sheet,
                     std::move(controller), slot, overlay, &presenter, outermost(&presenter)});
  overlay->open(false);
  settle(animated);
}

void Stage::dismissModal(const ViewController& asker, bool animated) {
  std::size_t first = layerPresentedBy(asker);
  for (std::size_t i = 1; first == kNoLayer && i < layers_.size(); ++i) {
    if (layers_[i].isModal() && asker.isWithin(layers_[i].controller.get())) first = i;
  }
  if (first == kNoLayer) return;
  const bool fullScreen = layers_[first].kind == Layer::Kind::FullScreen;
  if (animated) playTransition(&window_, fullScreen ? Transition::Uncover : Transition::Fade);
  while (layers_.size() > first) closeLayer(layers_.size() - 1);
  settle(animated);
}

ViewController* Stage::modalPresentedBy(const ViewController& asker) const {
  const std::size_t index = layerPresentedBy(asker);
  return index == kNoLayer ? nullptr : layers_[index].controller.get();
}

void Stage::addPopover(ViewControllerPtr controller, Overlay* overlay, bool animated) {
  layers_.push_back({Layer::Kind::Popover, std::move(controller),
                     static_cast<ViewSlot*>(overlay->panel()), overlay});
  overlay->open(animated);
  settle(animated);
}

void Stage::removePopover(Overlay* overlay, bool animated) {
  for (std::size_t i = 1; i < layers_.size(); ++i) {
    if (layers_[i].overlay != overlay) continue;
    if (animated) playTransition(&window_, Transition::Fade);
    closeLayer(i);
    settle(animated);
    return;
  }
}

void Stage::settle(bool animated) {
  again_ = true;
  animateNext_ = animateNext_ || animated;
  if (settling_) return;
  settling_ = true;
  while (std::exchange(again_, false)) runRound(std::exchange(animateNext_, false));
  settling_ = false;
}

void Stage::rotate(Orientation from, Orientation to, const std::function<void()>& turn) {
  const Controllers before = visible_;
  for (const ViewControllerPtr& controller : before)
    controller->willRotateToInterfaceOrientation(to);
  turn();
  settle(false);
  for (const ViewControllerPtr& controller : before)
    controller->didRotateFromInterfaceOrientation(from);
}

void Stage::layOut() {
  layers_.front().slot->setGeometry(areaFor(root()));
}

void Stage::releaseLater(ViewControllerPtr controller) {
  if (!controller) return;
  released_.push_back(std::move(controller));
  // Moved out first: a destructor may release more.
  QMetaObject::invokeMethod(
      this, [this] { const Controllers dying = std::exchange(released_, {}); },
      Qt::QueuedConnection);
}

void Stage::collect(const ViewControllerPtr& controller, Controllers& into) {
  if (!controller || contains(into, controller)) return;
  into.push_back(controller);
  controller->view();  // loading may embed children
  for (const ViewControllerPtr& child : controller->visibleChildren()) collect(child, into);
}

ViewController* Stage::innermost(ViewController* controller) {
  if (!controller) return nullptr;
  const Controllers children = controller->visibleChildren();
  return children.empty() ? controller : innermost(children.back().get());
}

void Stage::runRound(bool animated) {
  Controllers wanted;
  for (std::size_t i = firstVisibleLayer(); i < layers_.size(); ++i)
    collect(ViewControllerPtr(layers_[i].controller), wanted);
  if (again_) {  // a viewDidLoad has changed the tree
    animateNext_ = animateNext_ || animated;
    return;
  }
  const Controllers leaving = without(visible_, wanted);
  const Controllers entering = without(wanted, visible_);
  visible_ = wanted;

  for (const ViewControllerPtr& controller : leaving) controller->viewWillDisappear(animated);
  mount(wanted);
  for (const ViewControllerPtr& controller : entering) {
    controller->onScreen_ = true;
    controller->viewWillAppear(animated);
  }
  for (const ViewControllerPtr& controller : leaving) {
    controller->onScreen_ = false;
    controller->viewDidDisappear(animated);
    releaseLater(controller);
  }
  for (const ViewControllerPtr& controller : entering) controller->viewDidAppear(animated);
}

void Stage::mount(const Controllers& wanted) {
  window_.layOut();
  const std::size_t firstVisible = firstVisibleLayer();
  const std::vector<Layer> layers = layers_;  // mounting can close a popover
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Layer& layer = layers[i];
    if (i >= firstVisible)
      layer.slot->setView(layer.controller ? layer.controller->view() : nullptr);
    layer.slot->setVisible(i >= firstVisible);
  }
  for (const ViewControllerPtr& controller : wanted) {
    controller->mountChildren();
    if (QLayout* layout = controller->view()->layout()) layout->activate();
  }
  focusFront();
}

void Stage::focusFront() {
  ViewController* controller = innermost(layers_.back().controller.get());
  if (!controller || std::exchange(focused_, controller) == controller) return;
  if (!controller->view()->isAncestorOf(window_.focusWidget())) controller->view()->setFocus();
}

std::size_t Stage::firstVisibleLayer() const {
  std::size_t index = layers_.size() - 1;
  while (index > 0 && layers_[index].kind != Layer::Kind::FullScreen) --index;
  return index;
}

std::size_t Stage::layerPresentedBy(const ViewController& asker) const {
  for (std::size_t i = 1; i < layers_.size(); ++i) {
    if (layers_[i].presenter == &asker || layers_[i].presenterTop == outermost(&asker)) return i;
  }
  return kNoLayer;
}

void Stage::closeLayer(std::size_t index) {
  const Layer layer = layers_[index];
  layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(index));
  releaseLater(layer.controller);
  layer.overlay->dismiss(false);
  layer.overlay->deleteLater();
}

QRect Stage::areaFor(ViewController* controller) const {
  for (const ViewController* screen = innermost(controller); screen;
       screen = screen->parentViewController()) {
    if (!screen->avoidsKeyboard()) return window_.rect();
  }
  return window_.unobscuredRect();
}

}  // namespace zerb::ui
