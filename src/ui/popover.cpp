#include "ui/popover.h"

#include <QEvent>

#include "ui/overlay.h"
#include "ui/stage.h"
#include "ui/theme.h"

namespace zerb::ui {
namespace {

constexpr QSize kStandardSize{320, 480};

}  // namespace

Popover::Popover(ViewControllerPtr content, QObject* owner)
    : QObject(owner), content_(std::move(content)) {}

Popover::~Popover() {
  dismiss(false);
}

void Popover::setContentViewController(ViewControllerPtr content) {
  dismiss(false);
  content_ = std::move(content);
}

void Popover::setPopoverContentSize(QSize size) {
  size_ = size;
  if (overlay_) overlay_->layOut();
}

void Popover::presentFromRect(const QRect& rect, QWidget* view, bool animated) {
  Stage* stage = Stage::current();
  if (!stage || !content_) return;
  dismiss(false);
  auto* slot = new ViewSlot;
  slot->setAutoFillBackground(true);
  overlay_ = makeAnchoredOverlay(Overlay::Level::Screen, slot, rect, view,
                                 [this] { return contentSize(); });
  overlay_->setCard(theme::kBackground);
  connect(overlay_, &Overlay::tappedOutside, this, &Popover::userDismissed);
  connect(overlay_, &Overlay::escapePressed, this, &Popover::userDismissed);
  stage->addPopover(content_, overlay_, animated);
}

void Popover::presentFromBarButtonItem(BarButtonItem* item, bool animated) {
  const QPointer<QWidget> button = item ? item->view() : nullptr;
  presentFromRect({}, button, animated);
  barButton_ = button;
  if (button) button->installEventFilter(this);
}

void Popover::dismiss(bool animated) {
  barButton_ = nullptr;
  Overlay* overlay = std::exchange(overlay_, nullptr);
  if (overlay && Stage::current()) Stage::current()->removePopover(overlay, animated);
}

bool Popover::isVisible() const {
  return overlay_ && overlay_->isOpen();
}

// The popover goes when the screen with its bar button does, but not when the window is minimised.
bool Popover::eventFilter(QObject* watched, QEvent* event) {
  if (watched == barButton_ && event->type() == QEvent::Hide && !event->spontaneous())
    dismiss(false);
  return false;
}

QSize Popover::contentSize() const {
  if (size_.isValid()) return size_;
  return content_->preferredContentSize().isValid() ? content_->preferredContentSize()
                                                    : kStandardSize;
}

void Popover::userDismissed() {
  if (shouldDismiss_ && !shouldDismiss_()) return;
  const QPointer self(this);
  dismiss();
  if (self) emit dismissedByUser();
}

}  // namespace zerb::ui
