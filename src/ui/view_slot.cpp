#include "ui/view_slot.h"

namespace zerb::ui {

void ViewSlot::setView(QWidget* view) {
  if (holdsView()) {
    if (view_ == view) return;
    // Left to itself, Qt would hand the focus to some text field and so raise the keyboard.
    if (view_->isAncestorOf(window()->focusWidget())) setFocus();
    view_->setParent(nullptr);
  }
  view_ = view;
  if (!view) return;
  view->setParent(this);
  view->setGeometry(rect());
  view->show();
}

void ViewSlot::resizeEvent(QResizeEvent*) {
  if (holdsView()) view_->setGeometry(rect());
}

}  // namespace zerb::ui
