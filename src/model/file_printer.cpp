/*
 * Fetches the printer list of the remote computer over the virtual channel and passes print
 * requests to it. getPrinters() keeps one pending handler, and answer() settles it from the
 * agent's reply or the timer, whichever comes first.
 */
#include "model/file_printer.h"

#include "base/log.h"

namespace zerb {
namespace {

constexpr auto MAX_WAITING_TIME_INTERVAL = 5s;

}  // namespace

VCFilePrinter& VCFilePrinter::sharedInstance() {
  static auto* const instance = new VCFilePrinter;
  return *instance;
}

void VCFilePrinter::getPrinters(QObject* context, PrintersHandler handler) {
  context_ = context;
  handler_ = std::move(handler);
  timeout_.start(MAX_WAITING_TIME_INTERVAL, [this] { answer(std::nullopt); });
  VirtualChannelHandler::sharedInstance().setDelegateForVCType(this, CLIENT_GETPRINTERS);
  VC_getPrinters();
}

void VCFilePrinter::printFile(const QString& remotePath, const QString& printer) {
  if (remotePath.isEmpty() || printer.isEmpty()) return;
  VC_requestPrintFile(printer.toStdString(), remotePath.toStdString());
}

void VCFilePrinter::receivePrinterNames(const std::vector<std::string>& names) {
  QStringList printers;
  for (const std::string& name : names) printers << QString::fromStdString(name);
  answer(printers);
}

void VCFilePrinter::receivePrintingResult(int status) {
  logInfo("Remote printing ended with status %d", status);
}

// The handler is taken out before it is called, so a reply after the timeout finds none, and a
// handler may itself call getPrinters() without its new request being wiped.
void VCFilePrinter::answer(const std::optional<QStringList>& printers) {
  timeout_.stop();
  const PrintersHandler handler = std::exchange(handler_, nullptr);
  if (handler && context_) handler(printers);
}

}  // namespace zerb
