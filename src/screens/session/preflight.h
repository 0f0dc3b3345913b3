// The moment before a session: lets the screen settle, then checks that a network can be used.
#pragma once

#include <functional>

#include "model/data_network_preflight.h"
#include "platform/notifications.h"
#include "platform/timer.h"

namespace zerb {

// Destroying it calls the check off.
class Preflight {
 public:
  // `done` is called once, from the event loop, and may destroy this object.
  Preflight(QString host, std::function<void(bool networkOK)> done);

 private:
  void delayedPreflightStartRemoteView();
  void finish(bool networkOK);

  QString host_;
  std::function<void(bool)> done_;
  DataNetworkPreflight networkTest_;
  platform::Timer delay_;
  platform::Observation networkOK_;
  platform::Observation networkNotOK_;
};

}  // namespace zerb
