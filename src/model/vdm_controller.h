// The desktop broker's front end: runs each transaction of the list or the editor on a worker
// thread and reports to the delegate on the main thread.
#pragma once

#include <functional>
#include <list>
#include <memory>

#include "model/broker_front_end.h"

namespace zerb {

class StopSignal;

namespace broker {
class ViewBrokerSession;
enum class ViewResult;
}  // namespace broker

class VDMController : public BrokerFrontEnd {
 public:
  VDMController();
  // Stops and joins every worker and the tunnel.
  ~VDMController() override;

  void initiateVMWareViewTransaction(const UserConnectionEntry& entry, BrokerTransaction type,
                                     const QString& password) override;
  void supplyRSAPasscode(const QString& passcode) override;
  void supplyRSANextToken(const QString& token) override;
  void cancelViewOperation() override;
  // Logs out of the broker whose desktop was opened last, in the background, and ends its tunnel.
  void viewShutdown() override;

 private:
  struct Transaction;
  struct Logout;
  // Takes the sign-in as far as the password.
  using Opening = std::function<broker::ViewResult(broker::ViewBrokerSession&, const StopSignal&)>;

  void startWorker(Opening opening);
  void report(broker::ViewResult result);
  void reportSuccess(Transaction& done, VDMControllerDelegate& listener);

  std::unique_ptr<Transaction> transaction_;
  // Its tunnel carries the open desktop, so it outlives later lookups.
  std::unique_ptr<broker::ViewBrokerSession> desktopSession_;
  std::list<Logout> logouts_;
};

}  // namespace zerb
