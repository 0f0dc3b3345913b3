#include "p2p/base/sync_event.h"

namespace zerb {

void SyncEvent::ResetSyncEvent() {
  const std::lock_guard lock(mutex_);
  state_ = State::Armed;
}

void SyncEvent::SignalSyncEvent() {
  const std::lock_guard lock(mutex_);
  if (state_ != State::Armed) return;
  state_ = State::Signalled;
  changed_.notify_all();
}

bool SyncEvent::WaitForSignalEvent(Deadline deadline) {
  std::unique_lock lock(mutex_);
  const bool signalled =
      waitUntil(changed_, lock, deadline, [this] { return state_ == State::Signalled; });
  state_ = State::Idle;
  return signalled;
}

}  // namespace zerb
