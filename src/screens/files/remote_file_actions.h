// What the lists do to a file of the remote computer: save it, print it there, or fetch it in
// order to print or e-mail it here. All of it is subject to the remote computer's policy.
#pragma once

#include <QPointer>

#include "model/file_browser_helper.h"
#include "model/raw_file_downloader.h"
#include "ui/popover.h"

namespace zerb {

// Prints a download on this device once it has arrived.
class RemotePrintController : public VCRawFileDownloadDelegate {
 public:
  static RemotePrintController& sharedInstance();
  void downloadCompleted(const QString& remotePath, const QString& savedTo) override;
};

// Attaches a download to a new e-mail once it has arrived.
class RemoteEmailController : public VCRawFileDownloadDelegate {
 public:
  static RemoteEmailController& sharedInstance();
  void downloadCompleted(const QString& remotePath, const QString& savedTo) override;
};

// A member of the list that it acts for.
class RemoteFileActions : private QObject {
 public:
  explicit RemoteFileActions(ui::ViewController& list) : list_(list) {}

  // On a tablet the printer screens point at `anchor` of the list's view.
  void perform(FileOption option, const QString& remotePath, const QRect& anchor);
  void dismissPopover();

 private:
  void confirmUnplayableDownload(const QString& remotePath);
  void showPrinterScreens(const QString& remotePath, const QRect& anchor);

  ui::ViewController& list_;
  QPointer<ui::Popover> printPopover_;
};

}  // namespace zerb
