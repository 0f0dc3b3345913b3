// A broker's secure tunnel: one long chunked POST that carries the connections which local programs
// make to the tunnel's loopback listeners. It runs on one thread of its own.
//
// It ends when the server stops it, when its connection fails, when a local program closes its
// channel, and when this object goes.
#pragma once

#include <map>
#include <mutex>

#include "base/thread.h"
#include "broker/url.h"

namespace zerb::broker {

class Tunnel {
 public:
  // Starts connecting at once.
  Tunnel(Url server, std::string connectionId, bool acceptAnyCertificate);

  // Waits until the server has called the tunnel ready, or it has ended, or `stop` is requested.
  // The message of a failure may be empty.
  SslOutcome waitUntilReady(const StopSignal& stop) const;
  bool hasEnded() const { return thread_.finished(); }

  // The "host:port" to which the listener on this port leads; empty when there has been none.
  std::string destinationOf(uint16_t localPort) const;

 private:
  class Connection;

  SslOutcome view_tunnel(const StopSignal& stop);
  void reportStart(SslOutcome outcome);

  const Url server_;
  const std::string connectionId_;
  const bool acceptAnyCertificate_;
  mutable std::mutex mutex_;
  std::optional<SslOutcome> startOutcome_;
  std::map<uint16_t, std::string> destinations_;
  Wakeup startReported_;
  Thread thread_;
};

}  // namespace zerb::broker
