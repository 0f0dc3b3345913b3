/*
 * Lets the user pick a printer of the remote computer and send it a file. The navigation
 * controller starts with an options screen, which shows the chosen printer and a Print button. Its
 * row pushes a selector that fetches the printer names, returns the chosen one through a callback
 * and pops itself. The screens work both in a popover and as a modal screen, and close finds out
 * which it is.
 */
#include "screens/files/remote_printer_screens.h"

#include <QBoxLayout>

#include "model/file_printer.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace zerb {
namespace {

using ui::TableCell;
using ui::TableView;

constexpr int kPopoverWidth = 320;
constexpr int kPopoverHeight = 156;

// Starts with no rows and a spinner, and fills up when the printers arrive.
class RemotePrinterSelectorController : public ui::TableViewController {
 public:
  explicit RemotePrinterSelectorController(std::function<void(const QString&)> selectPrinter)
      : TableViewController(TableView::Style::Grouped), selectPrinter_(std::move(selectPrinter)) {
    setTitle(localized("FILE_BROWSER_PRINTER"));
    setPreferredContentSize({kPopoverWidth, kPopoverHeight});
  }

 private:
  void viewDidLoad() override {
    spinner_ = new ui::Spinner;
    spinner_->startAnimating();
    status_ = new ui::Label(localized("FILE_BROWSER_LOOKING_FOR_PRINTERS"));
    status_->setTextColor(ui::theme::kSecondaryText);
    status_->setAlignment(Qt::AlignCenter);
    // Laid out on the table's viewport, so the spinner and the text stand in the middle of the
    // still empty table.
    auto* layout = new QVBoxLayout(tableView()->viewport());
    layout->addStretch();
    layout->addWidget(spinner_, 0, Qt::AlignHCenter);
    layout->addWidget(status_);
    layout->addStretch();
    // A missing answer is treated as an empty list, so both end in the notice that no printers
    // were found.
    VCFilePrinter::sharedInstance().getPrinters(
        this, [this](const auto& printers) { showPrinters(printers.value_or(QStringList())); });
  }

  void showPrinters(const QStringList& printers) {
    printerNames_ = printers;
    spinner_->stopAnimating();
    spinner_->hide();
    // The label that announced the search is reused for the empty result, and hidden when there
    // are printers to show.
    status_->setText(localized("FILE_BROWSER_NO_PRINTERS_FOUND"));
    status_->setVisible(printers.isEmpty());
    tableView()->reloadData();
    // Fits the popover to the rows. Without printers the first height of 156 stays, which leaves
    // room for the notice.
    if (!printers.isEmpty()) setPreferredContentSize({kPopoverWidth, tableView()->contentHeight()});
  }

  int numberOfRowsInSection(int) override { return static_cast<int>(printerNames_.size()); }

  std::unique_ptr<TableCell> cellForRow(ui::IndexPath path) override {
    return std::make_unique<TableCell>(TableCell::Style::Default, printerNames_.value(path.row));
  }

  void didSelectRow(ui::IndexPath path) override {
    tableView()->deselectRow();
    // The name is handed over before the pop, because the navigation controller may hold the last
    // reference to this screen, and the callback would go with it.
    selectPrinter_(printerNames_.value(path.row));
    navigationController()->popViewController();
  }

  std::function<void(const QString&)> selectPrinter_;
  QStringList printerNames_;
  ui::Spinner* spinner_ = nullptr;
  ui::Label* status_ = nullptr;
};

// Keeps the file's path and the chosen printer until the user prints or leaves. Printing is
// possible only once a printer has been chosen.
class RemotePrinterOptionsController : public ui::TableViewController {
 public:
  RemotePrinterOptionsController(QString filepathToPrint, ui::Action close)
      : TableViewController(TableView::Style::Grouped),
        filepathToPrint_(std::move(filepathToPrint)),
        close_(std::move(close)) {
    setTitle(localized("FILE_BROWSER_REMOTE_PRINTER_OPTIONS"));
    setPreferredContentSize({kPopoverWidth, kPopoverHeight});
    // Only the modal form gets a Cancel button; on a tablet the screen is shown in a popover.
    if (!platform::isTablet())
      navigationItem()->setLeftBarButtonItem(
          new ui::BarButtonItem(localized("LABEL_FOR_CANCEL"), this, close_));
  }

 private:
  void viewDidLoad() override {
    printButton_ = new ui::Button(localized("FILE_BROWSER_PRINT"));
    // No printer is chosen yet; selectPrinter enables the button.
    printButton_->setEnabled(false);
    connect(printButton_, &ui::Button::clicked, this, [this] {
      VCFilePrinter::sharedInstance().printFile(filepathToPrint_, selectedPrinter_);
      // Closes as soon as the job has been handed over, without waiting for a result.
      close_();
    });
    auto* footer = new QWidget;
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(ui::theme::kMargin, 0, ui::theme::kMargin, ui::theme::kMargin);
    layout->addWidget(printButton_);
    tableView()->setTableFooterView(footer);
  }

  int numberOfRowsInSection(int) override { return 1; }

  std::unique_ptr<TableCell> cellForRow(ui::IndexPath) override {
    auto cell = std::make_unique<TableCell>(
        TableCell::Style::Value, localized("FILE_BROWSER_PRINTER"),
        selectedPrinter_.isEmpty() ? localized("FILE_BROWSER_SELECT_PRINTER") : selectedPrinter_);
    cell->setAccessory(TableCell::Accessory::Disclosure);
    return cell;
  }

  void didSelectRow(ui::IndexPath) override {
    tableView()->deselectRow();
    // The callback may hold a bare pointer to this screen, because the screen stays beneath the
    // selector in the same navigation stack.
    navigationController()->pushViewController(std::make_shared<RemotePrinterSelectorController>(
        [this](const QString& name) { selectPrinter(name); }));
  }

  void selectPrinter(const QString& name) {
    // An empty name, which value() gives for a row outside the list, leaves an earlier choice in
    // place.
    if (!name.isEmpty()) selectedPrinter_ = name;
    printButton_->setEnabled(!selectedPrinter_.isEmpty());
    // Makes cellForRow run again, so that the row shows the new name.
    tableView()->reloadData();
  }

  QString filepathToPrint_;
  ui::Action close_;
  QString selectedPrinter_;
  ui::Button* printButton_ = nullptr;
};

}  // namespace

RemotePrintingNavController::RemotePrintingNavController(const QString& filepathToPrint) {
  // The options screen is part of this controller's own stack, so it can call back through a plain
  // pointer.
  pushViewController(
      std::make_shared<RemotePrinterOptionsController>(filepathToPrint, [this] { close(); }),
      false);
}

void RemotePrintingNavController::close() {
  // Looked up at the time of closing, because the popover is made after this controller and set on
  // it later. Without one, the screens were presented modally.
  if (popover_)
    popover_->dismiss();
  else
    dismissModalViewController();
}

}  // namespace zerb
