// A screen in a floating panel that points at what opened it.
#pragma once

#include <functional>

#include "ui/view_controller.h"

namespace zerb::ui {

class Overlay;

// Belongs to `owner` and can be presented any number of times; destroying it closes it. Its size
// is the content's preferredContentSize(). A tap outside or Escape dismisses it.
class Popover : public QObject {
  Q_OBJECT

 public:
  Popover(ViewControllerPtr content, QObject* owner);
  ~Popover() override;

  ViewController* contentViewController() const { return content_.get(); }
  // Closes the popover if it is open.
  void setContentViewController(ViewControllerPtr content);
  // Overrides the content's own preference.
  void setPopoverContentSize(QSize size);

  // `rect` is in the coordinates of `view`.
  void presentFromRect(const QRect& rect, QWidget* view, bool animated = true);
  void presentFromBarButtonItem(BarButtonItem* item, bool animated = true);
  // Does not send dismissedByUser().
  void dismiss(bool animated = true);
  bool isVisible() const;

  // Asked before the user dismisses the popover; answering false keeps it.
  void setShouldDismiss(std::function<bool()> shouldDismiss) {
    shouldDismiss_ = std::move(shouldDismiss);
  }

 signals:
  void dismissedByUser();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QSize contentSize() const;
  void userDismissed();

  ViewControllerPtr content_;
  QPointer<Overlay> overlay_;
  QPointer<QWidget> barButton_;
  QSize size_;
  std::function<bool()> shouldDismiss_;
};

}  // namespace zerb::ui
