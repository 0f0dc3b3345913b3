// RDP through a remote desktop gateway. The connection core gets one end of a local socket pair and
// uses it like a TCP connection; three threads carry bytes between the other end and the tunnel.
//
// Why the tunnel could not be opened, or why it broke, goes to the error log.
#pragma once

#include <atomic>
#include <optional>

#include "base/thread.h"
#include "rdp/gateway/block_queue.h"
#include "rdp/gateway/tunnel.h"

namespace zerb::gateway {

class tsgw_session {
 public:
  explicit tsgw_session(GatewaySettings settings) : tunnel_(std::move(settings)) {}
  ~tsgw_session() { tsgw_destroy(); }

  // Opens the tunnel and starts the relay; call it once. The result is the core's socket, or empty
  // on failure. `stop` is optional, must outlive this object, and ends the set-up or the relay.
  UniqueFd open_tsgw(const StopSignal* stop);

  // From any thread, any number of times: stops a running relay, and the core reads end of stream.
  void tsgw_trigger_destroy();

  // Stops the relay and joins its threads.
  void tsgw_destroy();

 private:
  // What a turn of the relay thread did with one of its two sources.
  enum class Progress { Moved, Idle, NoRoom, Ended };

  void tsgw();
  void send2tsgw();
  void send2rdp();
  Progress takeFromRdp();
  Progress takeFromGateway();
  void queueOwedAck();
  void waitForWork(Progress rdp, Progress gateway);

  tsgw_tunnel tunnel_;
  UniqueFd local_;
  std::atomic<bool> running_ = false;
  std::atomic<bool> sendFailed_ = false;
  Wakeup room_;
  BlockQueue toGateway_{room_};
  BlockQueue toRdp_{room_};

  // The relay thread's own.
  uint32_t bytesReceived_ = 0;
  bool ackOwed_ = false;

  std::optional<Thread> relay_;
  std::optional<Thread> gatewaySender_;
  std::optional<Thread> rdpSender_;
};

}  // namespace zerb::gateway
