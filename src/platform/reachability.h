// Whether there is a network. The queries read the kernel's tables: they send nothing, never
// block, and may be made from any thread.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/timer.h"

namespace zerb::platform {

enum class NetworkStatus {
  NotReachable = 0,
  WiFi = 1,  // Any wired or wireless link.
  Cellular = 2
};

// The best link that is up and has an address, not counting loopback.
NetworkStatus networkStatus();

// As networkStatus, except that this machine itself is always reachable, as by Wi-Fi. No name is
// looked up.
NetworkStatus networkStatusForHost(const QString& host);

// Makes networkStatus give a fixed answer, for tests; nullopt goes back to the real one.
void overrideNetworkStatus(std::optional<NetworkStatus> status);

// Reports changes of networkStatusForHost (of networkStatus when the host is empty) within a
// couple of seconds, for as long as it exists. Main thread only.
class ReachabilityMonitor {
 public:
  using Handler = std::function<void(NetworkStatus)>;

  ReachabilityMonitor(QString host, Handler onChange);

  NetworkStatus status() const { return status_; }

 private:
  QString host_;
  NetworkStatus status_;
  Timer timer_;
};

}  // namespace zerb::platform
