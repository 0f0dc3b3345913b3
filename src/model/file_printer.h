// Prints files of the remote computer on that computer's own printers. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "agent/virtual_channel_handler.h"
#include "platform/timer.h"

namespace zerb {

class VCFilePrinter : public VCGetPrintersDelegate {
 public:
  // No list when the agent did not answer in time.
  using PrintersHandler = std::function<void(const std::optional<QStringList>& printers)>;

  static VCFilePrinter& sharedInstance();

  // Asks the agent and calls `handler` once, within five seconds, unless `context` is destroyed or
  // another call takes its place first.
  void getPrinters(QObject* context, PrintersHandler handler);
  // Sends nothing unless both are given. The outcome is not reported.
  void printFile(const QString& remotePath, const QString& printer);

  void receivePrinterNames(const std::vector<std::string>& names) override;
  void receivePrintingResult(int status) override;

 private:
  void answer(const std::optional<QStringList>& printers);

  QPointer<QObject> context_;
  PrintersHandler handler_;
  platform::Timer timeout_;
};

}  // namespace zerb
