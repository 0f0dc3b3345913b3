// The static virtual channels of one session: their table, and the way of a chunk from the server
// to its channel's handler. For the session thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "rdp/channel_layer.h"
#include "rdp/channels/reassembly.h"
#include "rdp/channels/send_queue.h"
#include "rdp/graphics/bulk.h"

namespace zerb::channels {

// The options with which a channel is announced.
inline constexpr uint32_t kOptionInitialized = 0x80000000;
inline constexpr uint32_t kOptionEncryptRdp = 0x40000000;
inline constexpr uint32_t kOptionEncryptToServer = 0x10000000;
inline constexpr uint32_t kOptionHighPriority = 0x08000000;
inline constexpr uint32_t kOptionMediumPriority = 0x04000000;
inline constexpr uint32_t kOptionLowPriority = 0x02000000;
inline constexpr uint32_t kOptionCompressRdp = 0x00800000;

// A whole message or, for a channel with `rawChunks`, one chunk. Valid until the handler returns.
struct ChannelMessage {
  ByteSpan data;
  uint32_t totalLength = 0;
  uint32_t chunkFlags = 0;
};

struct vchannel_entry {
  std::string name;
  uint32_t options = 0;
  // Merged into the header of every outgoing chunk.
  uint32_t outFlags = 0;
  bool rawChunks = false;
  // Returns 0, or -1 for a message that it dropped.
  std::function<int(const ChannelMessage&)> handler;
  // Optional. Called once the server has given the channel an id.
  std::function<void(ChannelRoute)> joined = {};

  // Kept by the table. The id is 0 until the channel is joined.
  ChannelRoute route = {};
  Reassembly reassembly = {};
};

class ChannelTable {
 public:
  // `bulk` is the session's one compression history and must outlive the table.
  explicit ChannelTable(BulkContext& bulk) : bulk_(bulk) {}
  ~ChannelTable() { sendQueue_->close(); }

  // The entry lives as long as the table. Null when the table is full.
  const vchannel_entry* vchannel_add(vchannel_entry entry);

  std::vector<ChannelDefinition> definitions() const;
  // Surplus ids are ignored; a channel that gets none stays closed.
  void setChannelIds(std::span<const uint16_t> ids);

  // Takes one chunk, from its header on. Returns the handler's result, 0 while the message is
  // incomplete, or -1 when the chunk is dropped.
  int vchannel_handler(ByteReader pdu, uint16_t channelId);

  // Queues a message without waiting. 0, or -1 when the channel is closed or has no room.
  int vchannel_write(const vchannel_entry* entry, ByteSpan message);

  // Other threads may share the queue beyond the table's life; it then refuses their messages.
  const std::shared_ptr<SendQueue>& sendQueue() const { return sendQueue_; }

 private:
  vchannel_entry* vchannel_find_id(uint16_t channelId);

  BulkContext& bulk_;
  std::deque<vchannel_entry> entries_;
  const std::shared_ptr<SendQueue> sendQueue_ = std::make_shared<SendQueue>();
};

// What the channels with a protocol of their own have in common: an entry, and a way to answer.
class StaticChannel {
 public:
  StaticChannel(const StaticChannel&) = delete;
  StaticChannel& operator=(const StaticChannel&) = delete;

 protected:
  StaticChannel(ChannelTable& table, vchannel_entry entry)
      : table_(table), entry_(table.vchannel_add(std::move(entry))) {}
  ~StaticChannel() = default;

  // The channel's one outgoing buffer, emptied.
  ByteWriter& compose() {
    out_.clear();
    return out_;
  }
  int send(const ByteWriter& message) { return table_.vchannel_write(entry_, message.span()); }

 private:
  ChannelTable& table_;
  const vchannel_entry* entry_;
  ByteWriter out_;
};

}  // namespace zerb::channels
