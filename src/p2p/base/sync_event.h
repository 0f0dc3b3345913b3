// An event that one thread arms and waits on, and another signals.
#pragma once

#include <condition_variable>
#include <mutex>

#include "base/clock.h"

namespace zerb {

// Arm the event, start whatever leads to the signal, then wait. A signal that comes between the
// arming and the wait is kept; one that comes while the event is not armed is lost.
class SyncEvent {
 public:
  void ResetSyncEvent();
  void SignalSyncEvent();
  // True when signalled, false at the deadline. Either way the event is no longer armed.
  bool WaitForSignalEvent(Deadline deadline);

 private:
  enum class State { Idle, Armed, Signalled };

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Idle;
};

}  // namespace zerb
