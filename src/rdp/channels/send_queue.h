// Outgoing channel data, cut into chunks, on its way from any thread to the session thread.
#pragma once

#include <array>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>

#include "base/fd.h"
#include "rdp/channel_layer.h"
#include "rdp/pdu.h"

namespace zerb::channels {

inline constexpr size_t kChunkSize = 1600;

// Flags of the header in front of every chunk.
inline constexpr uint32_t kChunkFirst = 0x01;
inline constexpr uint32_t kChunkLast = 0x02;
inline constexpr uint32_t kChunkShowProtocol = 0x10;

enum class Priority : uint8_t { High, Medium, Low };

// How one channel's chunks are marked and queued.
struct ChannelRoute {
  size_t index = 0;  // in the channel table
  uint16_t channelId = 0;
  Priority priority = Priority::Low;
  uint32_t outFlags = 0;
};

// Puts the lower layers' headers in front of a chunk and sends it.
using ChunkSender = std::function<void(rdp_pdu& chunk, uint16_t channelId)>;

class SendQueue {
 public:
  // A channel with this many chunks waiting takes no further message.
  static constexpr size_t kMaxWaitingChunks = 4096;

  // Queues all chunks of `message`, with no other between them. False, with nothing queued, once
  // the queue is closed or when the channel still has no room at the deadline.
  bool vchannel_pdu_queue(const ChannelRoute& route, ByteSpan message, Deadline deadline = 0s);

  // Hands the oldest chunk of the highest priority to `send`. False when there is none.
  bool sendNext(const ChunkSender& send);

  bool empty() const;

  // Signalled when the queue stops being empty.
  const Wakeup& wakeup() const { return wakeup_; }

  // Refuses all further messages and releases those who wait for room.
  void close();

 private:
  struct vchannel_pdu {
    rdp_pdu stream;
    ChannelRoute route;
  };
  // Nodes move between these lists with their buffers, so steady traffic allocates nothing.
  using Nodes = std::list<vchannel_pdu>;

  static constexpr size_t kMaxCachedNodes = 64;

  vchannel_pdu& vchannel_pdu_malloc(Nodes& queue);
  void vchannel_pdu_free(Nodes& node);
  Nodes vchannel_pdu_dequeue();
  bool allEmpty() const;

  mutable std::mutex mutex_;
  std::condition_variable roomMade_;
  std::array<Nodes, 3> queues_;
  Nodes cache_;
  std::array<size_t, kMaxStaticChannels> waiting_{};
  bool closed_ = false;
  Wakeup wakeup_;
};

}  // namespace zerb::channels
