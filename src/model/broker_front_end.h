// What the computer list and the editor ask of the desktop broker's front end, and what it answers.
// Every call, in either direction, is made on the main thread and returns at once.
#pragma once

#include <QStringList>

#include "model/connection_login_info.h"
#include "model/user_connection_entry.h"

namespace zerb {

enum class BrokerTransaction { DomainList = 1, DesktopList = 2, DesktopConnection = 3 };

// A transaction ends in one list, one login info, a failure or a refused certificate. Before that
// it may ask for a passcode and for a next token.
class VDMControllerDelegate {
 public:
  virtual ~VDMControllerDelegate() = default;

  virtual void vdmControllerDidReceiveDomainList(const QStringList& /*names*/) {}
  virtual void vdmControllerDidReceiveDesktopList(const QStringList& /*names*/) {}
  virtual void vdmControllerDidRetrieveLoginInfo(const ConnectionLoginInfo& /*info*/) {}
  virtual void vdmControllerNeedsRSAPasscode() {}
  virtual void vdmControllerNeedsRSANextToken() {}
  // The message may be empty.
  virtual void vdmControllerConnectionFailed(const QString& /*message*/) {}
  // The user has been asked about the broker's certificate, and did not trust it.
  virtual void vdmControllerDidFindInvalidCertificate() {}
};

class BrokerFrontEnd {
 public:
  virtual ~BrokerFrontEnd() = default;

  // There is one delegate, not owned: whoever starts a transaction claims the role first.
  VDMControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(VDMControllerDelegate* delegate) { delegate_ = delegate; }

  // Abandons any earlier transaction. An empty password stands for the entry's own.
  virtual void initiateVMWareViewTransaction(const UserConnectionEntry& entry,
                                             BrokerTransaction type, const QString& password) = 0;
  virtual void supplyRSAPasscode(const QString& passcode) = 0;
  virtual void supplyRSANextToken(const QString& token) = 0;
  // The delegate hears no more of the transaction.
  virtual void cancelViewOperation() = 0;
  // Logs out of the broker.
  virtual void viewShutdown() = 0;

 private:
  VDMControllerDelegate* delegate_ = nullptr;
};

}  // namespace zerb
