#include "agent/channel_reassembler.h"

#include "base/thread.h"

namespace zerb {

ChannelReassembler::ChannelReassembler(std::function<void(ByteSpan)> receiver)
    : receiver_(std::move(receiver)) {}

ChannelReassembler::~ChannelReassembler() {
  setFlowControl(nullptr);
  reset();
}

void ChannelReassembler::handleData(ByteSpan piece) {
  std::unique_lock lock(mutex_);
  const unsigned resets = resetCount_;
  for (Bytes& message : framer_.feed(piece)) {
    changed_.wait(
        lock, [&] { return queue_.size() < kCapacity || setReading_ || resets != resetCount_; });
    if (resets != resetCount_) return;
    queue_.push_back(std::move(message));
    changed_.notify_all();
  }
  if (queue_.size() >= kCapacity) requestReading(false);
}

void ChannelReassembler::setFlowControl(std::function<void(bool)> setReading) {
  const std::lock_guard lock(mutex_);
  setReading_ = std::move(setReading);
  reading_ = true;
  changed_.notify_all();
}

void ChannelReassembler::setConnectionId(int id) {
  const std::lock_guard threadLock(threadMutex_);
  const std::lock_guard lock(mutex_);
  connectionId_ = id;
  changed_.notify_all();
  if (id >= 0 && !thread_.joinable())
    thread_ = std::thread([this, resets = resetCount_] { deliverMessages(resets); });
}

int ChannelReassembler::connectionId() const {
  const std::lock_guard lock(mutex_);
  return connectionId_;
}

void ChannelReassembler::reset() {
  const std::lock_guard threadLock(threadMutex_);
  {
    const std::lock_guard lock(mutex_);
    ++resetCount_;
    connectionId_ = -1;
    framer_.reset();
    queue_.clear();
    requestReading(true);
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void ChannelReassembler::deliverMessages(unsigned resets) {
  setThreadName("peer-channel");
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock,
                  [&] { return resets != resetCount_ || (connectionId_ >= 0 && !queue_.empty()); });
    if (resets != resetCount_) return;
    const Bytes message = std::move(queue_.front());
    queue_.pop_front();
    if (queue_.size() <= kCapacity / 2) requestReading(true);
    changed_.notify_all();

    lock.unlock();
    receiver_(message);
    lock.lock();
  }
}

// Runs under the lock, so that a "go on" can never overtake the "stop" that it answers.
void ChannelReassembler::requestReading(bool reading) {
  if (!setReading_ || reading_ == reading) return;
  reading_ = reading;
  setReading_(reading);
}

}  // namespace zerb
