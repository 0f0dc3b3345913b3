// Printing a remote file on a printer of the remote computer: a print screen, and behind it the
// list of printers.
#pragma once

#include <QPointer>

#include "ui/navigation_controller.h"
#include "ui/popover.h"

namespace zerb {

// Show it modally on a phone and in a popover on a tablet. It closes itself after Print or Cancel.
class RemotePrintingNavController : public ui::NavigationController {
 public:
  explicit RemotePrintingNavController(const QString& filepathToPrint);

  void setPopoverController(ui::Popover* popover) { popover_ = popover; }

 private:
  void close();

  QPointer<ui::Popover> popover_;
};

}  // namespace zerb
