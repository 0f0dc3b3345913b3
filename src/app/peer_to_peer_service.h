// The application's side of the peer-to-peer path: it owns the controller, connects it to the
// session screen and to the agent's channels, and keeps the user signed in.
#pragma once

#include "model/orvane_proxy_controller.h"
#include "platform/notifications.h"
#include "platform/timer.h"

namespace zerb {

class PeerToPeerService {
 public:
  // Signs in with the stored credentials, if there are any.
  PeerToPeerService();
  ~PeerToPeerService();

  // Checks that the sign-in has survived the time away.
  void applicationDidBecomeActive();
  // Signs out for good, and keeps the discovered computers.
  void applicationWillTerminate();

 private:
  void quennetSignOnStatus(const QVariant& status);
  void createAutoLoginTimer();

  OrvaneProxyController controller_;
  bool terminating_ = false;
  platform::Timer autoDiscoveryAutoLoginTimer_;
  platform::Observation signOnStatus_;
};

}  // namespace zerb
