/*
 * Carries out a chosen option on a remote file. Each option is first counted and checked against
 * what the remote computer permits. Printing over there opens the printer screens; everything else
 * is a download into the documents folder, where an observer may continue with the saved file by
 * printing or e-mailing it here.
 */
#include "screens/files/remote_file_actions.h"

#include <QFileInfo>
#include <map>

#include "model/local_file_manager.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "screens/files/file_actions.h"
#include "screens/files/local_printing.h"
#include "screens/files/remote_printer_screens.h"
#include "ui/alert.h"

namespace zerb {
namespace {

// Also decides which options perform accepts: one without an entry here is ignored, so a new
// option needs a line in this table.
const std::map<FileOption, const char*> kUsageNames = {
    {FileOption::Save, "application.stats.remote.option.save"},
    {FileOption::SaveOriginal, "application.stats.remote.option.saveoriginal"},
    {FileOption::LocalEmail, "application.stats.remote.option.localemail"},
    {FileOption::LocalPrint, "application.stats.remote.option.localprint"},
    {FileOption::RemotePrint, "application.stats.remote.option.print"},
};

void download(const QString& remotePath, VCRawFileDownloadDelegate* observer = nullptr) {
  VCRawFileDownloader::sharedInstance().addDownloadItem(
      remotePath, LocalFileManager::getDocumentPath(), observer);
}

}  // namespace

RemotePrintController& RemotePrintController::sharedInstance() {
  // Lives as long as the program, so a download can still report to it after the list that started
  // it has closed.
  static RemotePrintController instance;
  return instance;
}

void RemotePrintController::downloadCompleted(const QString&, const QString& savedTo) {
  LocalFileManager::printFile(savedTo, QFileInfo(savedTo).fileName());
}

RemoteEmailController& RemoteEmailController::sharedInstance() {
  static RemoteEmailController instance;
  return instance;
}

void RemoteEmailController::downloadCompleted(const QString&, const QString& savedTo) {
  files::emailOrExplain(savedTo);
}

void RemoteFileActions::perform(FileOption option, const QString& remotePath, const QRect& anchor) {
  if (!kUsageNames.contains(option)) return;
  // Counted before the permission is checked, so refused attempts are in the figures too.
  files::countFileEvent(kUsageNames.at(option), remotePath);
  // LocalPrint falls under the download permission, since the file has to be fetched; only
  // RemotePrint needs the one for printing.
  const bool allowed = option == FileOption::RemotePrint ? isGHostSupportPrint.load()
                                                         : isGHostSupportDownload.load();
  if (!allowed) return files::showNotice("ERROR_ACCESS", "FILE_BROWSER_FEATURE_DISABLED");

  switch (option) {
    case FileOption::RemotePrint: return showPrinterScreens(remotePath, anchor);
    case FileOption::LocalEmail:
      return download(remotePath, &RemoteEmailController::sharedInstance());
    case FileOption::LocalPrint:
      return download(remotePath, &RemotePrintController::sharedInstance());
    case FileOption::SaveOriginal:
      // Only an original that is not a supported video needs the user's consent. A supported one
      // falls through to the plain download that Save gets.
      if (!LocalFileManager::isSupportedVideoExtension(remotePath))
        return confirmUnplayableDownload(remotePath);
      [[fallthrough]];
    default: return download(remotePath);
  }
}

void RemoteFileActions::confirmUnplayableDownload(const QString& remotePath) {
  auto* alert = new ui::Alert(localized("DOWNLOAD_FILE"), localized("DOWNLOAD_MEDIA_NOT_SUPPORTED"),
                              {localized("LABEL_FOR_CANCEL"), localized("LABEL_FOR_OK")}, this);
  // The path is captured by value, because the caller's string may be gone when the user answers.
  // Buttons count from 0 in the order given, so 1 is OK.
  alert->onClicked([remotePath](int button) {
    if (button == 1) download(remotePath);
  });
  alert->show();
}

void RemoteFileActions::showPrinterScreens(const QString& remotePath, const QRect& anchor) {
  const auto screens = std::make_shared<RemotePrintingNavController>(remotePath);
  if (!platform::isTablet()) return list_.presentModalViewController(screens);
  // At most one popover exists at a time. The QPointer turns null when a popover has been deleted
  // elsewhere, and deleting null does nothing.
  delete printPopover_;
  printPopover_ = new ui::Popover(screens, this);
  // Tells the screens that they sit in a popover, so that their close dismisses it rather than a
  // modal screen.
  screens->setPopoverController(printPopover_);
  printPopover_->presentFromRect(anchor, list_.view());
}

void RemoteFileActions::dismissPopover() {
  if (printPopover_) printPopover_->dismiss();
}

}  // namespace zerb
