#include "rdp/gateway/block_queue.h"

#include <algorithm>

namespace zerb::gateway {

tsgw_block* BlockQueue::TSGW_malloc() {
  const std::lock_guard lock(mutex_);
  return closed_ || queued_ == kBlocks ? nullptr : &blocks_[(head_ + queued_) % kBlocks];
}

void BlockQueue::enQueueTSGW() {
  const std::lock_guard lock(mutex_);
  if (++queued_ == kMaxBatch) filled_.notify_one();
}

void BlockQueue::wakeConsumer() {
  const std::lock_guard lock(mutex_);
  if (queued_ > 0) filled_.notify_one();
}

size_t BlockQueue::deQueueTSGW() {
  std::unique_lock lock(mutex_);
  filled_.wait(lock, [this] { return closed_ || queued_ > 0; });
  return std::min(queued_, kMaxBatch);
}

void BlockQueue::TSGW_free(size_t count) {
  const std::lock_guard lock(mutex_);
  if (queued_ == kBlocks) room_.signal();
  head_ = (head_ + count) % kBlocks;
  queued_ -= count;
}

void BlockQueue::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  filled_.notify_all();
}

}  // namespace zerb::gateway
