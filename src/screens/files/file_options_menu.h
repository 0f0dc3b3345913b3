// The options of one item, as a popover on a tablet and as an action sheet on a phone.
#pragma once

#include <QPointer>
#include <functional>

#include "model/file_browser_helper.h"
#include "ui/alert.h"
#include "ui/popover.h"
#include "ui/table_view.h"

namespace zerb {

using FileOptionHandler = std::function<void(FileOption option)>;

// The popover's content. It reports a choice and leaves closing the popover to its owner.
class PopoverOptionsTableViewController : public ui::TableViewController {
 public:
  PopoverOptionsTableViewController();

  // The rows stay until one is chosen.
  void setKeyArray(std::vector<FileOption> keys, QStringList labels, FileOptionHandler chosen);

 private:
  int numberOfRowsInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;

  std::vector<FileOption> keys_;
  QStringList labels_;
  FileOptionHandler chosen_;
};

// A member of the screen that shows it; it closes, and calls nothing, when that screen ends.
class FileOptionsMenu : private QObject {
 public:
  // Points at `rect` of `anchor`. Only a sheet shows the `title`. `chosen` is called after the menu
  // has closed, and not at all when it is cancelled.
  void show(FileKind kind, const QString& title, QWidget* anchor, const QRect& rect,
            FileOptionHandler chosen);
  bool isPopoverVisible() const { return popover_ && popover_->isVisible(); }
  void dismissPopover(bool animated = true);

 private:
  void showSheet(FileKind kind, const QString& title, FileOptionHandler chosen);

  std::shared_ptr<PopoverOptionsTableViewController> table_;
  ui::Popover* popover_ = nullptr;
};

}  // namespace zerb
