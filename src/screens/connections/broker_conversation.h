// A screen's side of a transaction with the desktop broker: the progress box, the prompts for a
// token's codes, and the report of a failure.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "model/broker_front_end.h"
#include "ui/alert.h"

namespace zerb {

class CustomProgressIndicator;

// Asks for an entry's password, which is not written into the entry.
ui::Alert* promptForPassword(QObject* owner, std::function<void(const QString&)> accepted);

// One transaction at a time. A cancelled one is never heard of again.
class BrokerConversation : public QObject, private VDMControllerDelegate {
  Q_OBJECT

 public:
  explicit BrokerConversation(QObject* owner);
  ~BrokerConversation() override;

  // An empty password stands for the entry's own.
  void start(const UserConnectionEntry& entry, BrokerTransaction type, const QString& password);
  void cancel();

 signals:
  // Sent however the transaction ends, and before its result if it has one.
  void ended();
  void receivedNames(const QStringList& names);
  void receivedLoginInfo(const zerb::ConnectionLoginInfo& info);

 private:
  using Supply = void (BrokerFrontEnd::*)(const QString&);

  void vdmControllerDidReceiveDomainList(const QStringList& names) override;
  void vdmControllerDidReceiveDesktopList(const QStringList& names) override;
  void vdmControllerDidRetrieveLoginInfo(const ConnectionLoginInfo& info) override;
  void vdmControllerNeedsRSAPasscode() override;
  void vdmControllerNeedsRSANextToken() override;
  void vdmControllerConnectionFailed(const QString& message) override;
  void vdmControllerDidFindInvalidCertificate() override;

  void askForCode(const char* titleKey, const char* placeholderKey, int tag, Supply supply);
  // The front end, if this is its delegate.
  BrokerFrontEnd* claimedBroker();
  void end();

  CustomProgressIndicator* progress_;
  QPointer<ui::Alert> prompt_;
};

}  // namespace zerb
