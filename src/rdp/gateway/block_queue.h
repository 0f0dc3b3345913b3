// One direction of the gateway relay: a fixed ring of blocks between one producer and one consumer.
// Nothing is allocated after construction, and a full ring holds the producer back.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "base/fd.h"
#include "rdp/gateway/rpc_pdu.h"

namespace zerb::gateway {

struct tsgw_block {
  // Set when the block stands for an acknowledgement of that many bytes and holds no data.
  std::optional<uint32_t> acknowledges;
  size_t length = 0;
  std::array<uint8_t, kMaxPdu> payload;

  ByteSpan data() const { return std::span(payload).first(length); }
};

class BlockQueue {
 public:
  static constexpr size_t kBlocks = 50;
  // Half the ring, so that the producer fills one half while the other is being sent.
  static constexpr size_t kMaxBatch = kBlocks / 2;

  // `room` is signalled when a full ring has room again.
  explicit BlockQueue(const Wakeup& room) : room_(room) {}

  // Producer: the block to fill next, or null while the ring is full or closed. enQueueTSGW
  // queues it, and wakeConsumer ends a run of those.
  tsgw_block* TSGW_malloc();
  void enQueueTSGW();
  void wakeConsumer();

  // Consumer: waits for blocks and returns how many to take, which is 0 once the ring is closed
  // and empty. They are at(0) onwards until TSGW_free gives them back.
  size_t deQueueTSGW();
  const tsgw_block& at(size_t index) const { return blocks_[(head_ + index) % kBlocks]; }
  void TSGW_free(size_t count);

  // From any thread. What is queued can still be taken.
  void close();

 private:
  const Wakeup& room_;
  std::vector<tsgw_block> blocks_{kBlocks};
  std::mutex mutex_;
  std::condition_variable filled_;
  size_t head_ = 0;  // Changed by the consumer only.
  size_t queued_ = 0;
  bool closed_ = false;
};

}  // namespace zerb::gateway
