/*
 * Offers the options for a kind of item and passes the chosen one to the caller's handler. On a
 * tablet, one popover with its table is built at first use and refilled for each item; elsewhere
 * each call makes a new action sheet. Both ways find an option by its position, so the options and
 * the labels from FileBrowserHelper must have the same order and length.
 */
#include "screens/files/file_options_menu.h"

#include "platform/device.h"
#include "platform/strings.h"
#include "ui/navigation_controller.h"

namespace zerb {
namespace {

constexpr int kPopoverWidth = 320;
constexpr int kOptionHeight = 44;
constexpr int kPopoverChrome = 56;

}  // namespace

PopoverOptionsTableViewController::PopoverOptionsTableViewController() {
  setTitle(localized("FILE_BROWSER_OPTIONS"));
  tableView()->setRowHeight(kOptionHeight);
}

// Keys and labels belong together by row, and the keys decide the number of rows. A label too few
// would show as an empty row.
void PopoverOptionsTableViewController::setKeyArray(std::vector<FileOption> keys,
                                                    QStringList labels, FileOptionHandler chosen) {
  keys_ = std::move(keys);
  labels_ = std::move(labels);
  chosen_ = std::move(chosen);
  tableView()->reloadData();
}

int PopoverOptionsTableViewController::numberOfRowsInSection(int) {
  return static_cast<int>(keys_.size());
}

std::unique_ptr<ui::TableCell> PopoverOptionsTableViewController::cellForRow(ui::IndexPath path) {
  auto cell =
      std::make_unique<ui::TableCell>(ui::TableCell::Style::Default, labels_.value(path.row));
  if (keys_.at(path.row) == FileOption::Delete) cell->setTextColor(ui::theme::kDestructive);
  return cell;
}

void PopoverOptionsTableViewController::didSelectRow(ui::IndexPath path) {
  const FileOption option = keys_.at(path.row);
  // The copy keeps the running handler alive even if the call leads to `chosen_` being replaced.
  const FileOptionHandler chosen = chosen_;
  if (chosen) chosen(option);
  // Lets go of whatever the handler had captured, and leaves no rows for a second tap.
  setKeyArray({}, {}, {});
}

void FileOptionsMenu::show(FileKind kind, const QString& title, QWidget* anchor, const QRect& rect,
                           FileOptionHandler chosen) {
  if (!platform::isTablet()) return showSheet(kind, title, std::move(chosen));
  // `table_` and `popover_` are made together, so one test covers both.
  if (!popover_) {
    table_ = std::make_shared<PopoverOptionsTableViewController>();
    popover_ = new ui::Popover(std::make_shared<ui::NavigationController>(table_), this);
  }
  const QStringList labels = FileBrowserHelper::getFileOptionStrings(kind);
  table_->setKeyArray(FileBrowserHelper::getFileOptions(kind), labels,
                      [this, chosen = std::move(chosen)](FileOption option) {
                        dismissPopover();
                        chosen(option);
                      });
  // Three options need 3 * 44 + 56 = 188 in height.
  popover_->setPopoverContentSize(
      {kPopoverWidth, kOptionHeight * static_cast<int>(labels.size()) + kPopoverChrome});
  popover_->presentFromRect(rect, anchor);
}

void FileOptionsMenu::showSheet(FileKind kind, const QString& title, FileOptionHandler chosen) {
  const std::vector<FileOption>& options = FileBrowserHelper::getFileOptions(kind);
  auto* sheet = new ui::ActionSheet(title, FileBrowserHelper::getFileOptionStrings(kind), this);
  // Added after the options, so their button numbers still start at 0 and match positions in
  // `options`.
  const int cancel = sheet->addCancelButton(localized("LABEL_FOR_CANCEL"));
  if (const auto found = std::ranges::find(options, FileOption::Delete); found != options.end())
    sheet->setDestructiveButtonIndex(static_cast<int>(found - options.begin()));
  // The options are copied into the handler, which runs after this method has returned. The cancel
  // button has to be ruled out first, because at() would throw for its number.
  sheet->onClicked([options, cancel, chosen = std::move(chosen)](int button) {
    if (button != cancel) chosen(options.at(button));
  });
  sheet->show();
}

void FileOptionsMenu::dismissPopover(bool animated) {
  // Before the first popover, and on a phone, there is nothing to dismiss.
  if (popover_) popover_->dismiss(animated);
}

}  // namespace zerb
