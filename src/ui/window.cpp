#include "ui/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/device.h"
#include "ui/overlay.h"
#include "ui/stage.h"
#include "ui/theme.h"

namespace zerb::ui {
namespace {

constexpr QSize kPhoneSize{390, 760};
constexpr QSize kTabletSize{1180, 800};
constexpr QSize kMinimumSize{320, 320};

std::vector<Window*> gWindows;

Orientation orientationOf(QSize size) {
  return size.width() > size.height() ? Orientation::Landscape : Orientation::Portrait;
}

bool isNavigationKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab ||
         (key >= Qt::Key_Home && key <= Qt::Key_PageDown);
}

bool readsBefore(const QWidget* a, const QWidget* b) {
  const bool sideBySide = a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
  return sideBySide ? a->x() < b->x() : a->y() < b->y();
}

// The stops of the Tab key in reading order. Qt's own chain follows the order of creation, which
// says nothing here: views move between containers and table rows come and go.
void collectTabStops(QWidget* widget, const QWidget* current, QList<QWidget*>& stops) {
  if (widget == current || ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()))
    stops << widget;
  QList<QWidget*> children;
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible() || !child->isEnabled() || child->isWindow()) continue;
    children.insert(std::ranges::find_if(
                        children, [child](QWidget* other) { return readsBefore(child, other); }),
                    child);
  }
  for (QWidget* child : children) collectTabStops(child, current, stops);
}

}  // namespace

Window::Window() {
  theme::apply();
  gWindows.push_back(this);
  stage_ = std::make_unique<Stage>(*this);
  setMinimumSize(kMinimumSize);
  resize((platform::isTablet() ? kTabletSize : kPhoneSize).boundedTo(screen()->availableSize()));
  orientation_ = orientationOf(size());
  layOut();

  const QInputMethod* inputMethod = QGuiApplication::inputMethod();
  connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this, &Window::followInputMethod);
  connect(inputMethod, &QInputMethod::visibleChanged, this, &Window::followInputMethod);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { keepFocusInTopOverlay(now); });
}

Window::~Window() {
  std::erase(gWindows, this);
  qApp->disconnect(this);
  for (Overlay* overlay : std::exchange(overlays_, {})) overlay->window_ = nullptr;
  stage_.reset();
}

Window* Window::current() {
  return gWindows.empty() ? nullptr : gWindows.back();
}

void Window::setRootViewController(ViewControllerPtr controller) {
  stage_->setRoot(std::move(controller));
}

ViewController* Window::rootViewController() const {
  return stage_->root();
}

ViewController* Window::frontViewController() const {
  return stage_->front();
}

void Window::setKeyboardFrame(const QRect& frame) {
  if (frame == keyboardFrame_) return;
  keyboardFrame_ = frame;
  layOut();
  emit keyboardFrameChanged(frame);
}

QRect Window::unobscuredRect() const {
  return keyboardFrame_.isEmpty()
             ? rect()
             : QRect(0, 0, width(), std::clamp(keyboardFrame_.top(), 0, height()));
}

Overlay* Window::topOverlay() const {
  return overlays_.empty() ? nullptr : overlays_.back();
}

bool Window::event(QEvent* event) {
  if (event->type() == QEvent::Show && windowHandle()) windowHandle()->installEventFilter(this);
  if (event->type() == QEvent::KeyPress) {
    // An arrow key that the focused control has no use for moves the focus.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Down:
      case Qt::Key_Right: return focusNextChild();
      case Qt::Key_Up:
      case Qt::Key_Left: return focusPreviousChild();
      default: break;
    }
  }
  return QWidget::event(event);
}

// Focus rings show from the first navigation key until the next tap.
bool Window::eventFilter(QObject*, QEvent* event) {
  const bool tapped = event->type() == QEvent::MouseButtonPress;
  if (tapped || (event->type() == QEvent::KeyPress &&
                 isNavigationKey(static_cast<QKeyEvent*>(event)->key()))) {
    if (testAttribute(Qt::WA_KeyboardFocusChange) == tapped) {
      setAttribute(Qt::WA_KeyboardFocusChange, !tapped);
      update();
    }
  }
  return false;
}

void Window::resizeEvent(QResizeEvent*) {
  const Orientation now = orientationOf(size());
  if (now == orientation_) {
    layOut();
    return;
  }
  stage_->rotate(orientation_, now, [this, now] {
    orientation_ = now;
    layOut();
  });
  emit orientationChanged(now);
}

bool Window::focusNextPrevChild(bool next) {
  QList<QWidget*> stops;
  collectTabStops(topOverlay() ? static_cast<QWidget*>(topOverlay()) : this, focusWidget(), stops);
  if (stops.isEmpty()) return true;
  const qsizetype current = stops.indexOf(focusWidget());
  const qsizetype target = next ? current + 1 : qMax<qsizetype>(current, 0) + stops.size() - 1;
  stops[target % stops.size()]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void Window::addOverlay(Overlay* overlay) {
  const auto above = std::ranges::find_if(
      overlays_, [overlay](Overlay* other) { return other->level() > overlay->level(); });
  // Slipping in under another overlay, this one inherits the widget that gets the focus back.
  overlay->focusBefore_ = above == overlays_.end()
                              ? focusWidget()
                              : std::exchange((*above)->focusBefore_, overlay).data();
  overlays_.insert(above, overlay);
  overlay->layOut();
  overlay->show();
  for (Overlay* each : overlays_) each->raise();
  if (overlay == topOverlay()) overlay->takeFocus();
}

void Window::removeOverlay(Overlay* overlay) {
  const auto above = overlays_.erase(std::ranges::find(overlays_, overlay));
  if (above != overlays_.end()) {
    (*above)->focusBefore_ = overlay->focusBefore_;
  } else if (overlay->focusBefore_ && isAncestorOf(overlay->focusBefore_)) {
    overlay->focusBefore_->setFocus();
  } else if (topOverlay()) {
    topOverlay()->takeFocus();
  } else {
    ViewController* front = frontViewController();
    (front && front->isViewLoaded() ? front->view() : this)->setFocus();
  }
}

void Window::layOut() {
  stage_->layOut();
  for (std::size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->layOut();
}

void Window::followInputMethod() {
  const QInputMethod* inputMethod = QGuiApplication::inputMethod();
  setKeyboardFrame(inputMethod->isVisible() ? inputMethod->keyboardRectangle().toRect() & rect()
                                            : QRect());
}

// A screen that asks for the focus while it is covered gets it when the overlay closes.
void Window::keepFocusInTopOverlay(QWidget* focused) {
  Overlay* top = topOverlay();
  if (!top || !focused || !isAncestorOf(focused)) return;
  if (top->isAncestorOf(focused)) {
    top->lastFocus_ = focused;
    return;
  }
  const auto holder = std::ranges::find_if(
      overlays_, [focused](Overlay* each) { return each->isAncestorOf(focused); });
  (holder == overlays_.end() ? overlays_.front() : *(holder + 1))->focusBefore_ = focused;
  top->takeFocus();
}

}  // namespace zerb::ui
