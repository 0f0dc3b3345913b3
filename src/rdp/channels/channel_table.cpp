#include "rdp/channels/channel_table.h"

#include "desktop/error_log.h"

namespace zerb::channels {
namespace {

constexpr uint32_t kWholeMessage = kChunkFirst | kChunkLast;
constexpr int kCompressionFlagsShift = 16;

Priority priorityOf(uint32_t options) {
  if (options & kOptionHighPriority) return Priority::High;
  return options & kOptionMediumPriority ? Priority::Medium : Priority::Low;
}

int deliver(vchannel_entry& entry, const ChannelMessage& chunk) {
  Reassembly& gathered = entry.reassembly;
  if (entry.rawChunks || (chunk.chunkFlags & kWholeMessage) == kWholeMessage) {
    gathered.finish();
    return entry.handler(chunk);
  }
  if (chunk.chunkFlags & kChunkFirst) gathered.begin(chunk.totalLength);
  if (!gathered.append(chunk.data)) return -1;
  if (!(chunk.chunkFlags & kChunkLast)) return 0;

  const ByteSpan message = gathered.finish();
  return entry.handler({message, uint32_t(message.size()), chunk.chunkFlags | kWholeMessage});
}

}  // namespace

const vchannel_entry* ChannelTable::vchannel_add(vchannel_entry entry) {
  if (entries_.size() == kMaxStaticChannels) {
    client_err_printf("vchannel_add: virtual channel table is full!\n");
    return nullptr;
  }
  entry.route = {entries_.size(), 0, priorityOf(entry.options), entry.outFlags};
  return &entries_.emplace_back(std::move(entry));
}

std::vector<ChannelDefinition> ChannelTable::definitions() const {
  std::vector<ChannelDefinition> definitions;
  for (const vchannel_entry& entry : entries_) definitions.push_back({entry.name, entry.options});
  return definitions;
}

void ChannelTable::setChannelIds(std::span<const uint16_t> ids) {
  for (size_t i = 0; i < std::min(ids.size(), entries_.size()); ++i) {
    vchannel_entry& entry = entries_[i];
    entry.route.channelId = ids[i];
    if (ids[i] != 0 && entry.joined) entry.joined(entry.route);
  }
}

int ChannelTable::vchannel_handler(ByteReader pdu, uint16_t channelId) {
  const uint32_t totalLength = pdu.u32le();
  const uint32_t flags = pdu.u32le();
  // Graphics share the history, so even a chunk that nobody wants must pass through it.
  const std::optional<ByteSpan> data =
      bulk_.ZbComprDecompress(pdu.rest(), uint8_t(flags >> kCompressionFlagsShift));

  vchannel_entry* entry = vchannel_find_id(channelId);
  if (!entry) {
    client_err_printf("vchannel_handler error\n");
    return -1;
  }
  if (!entry->handler) return -1;
  if (!data) client_err_printf("vchannel_handler: MPPC decompress error!\n");
  if (data && pdu.ok()) return deliver(*entry, {*data, totalLength, flags});
  // A message must not be delivered with a hole in it.
  entry->reassembly.finish();
  return -1;
}

int ChannelTable::vchannel_write(const vchannel_entry* entry, ByteSpan message) {
  const bool isJoined = entry && entry->route.channelId != 0;
  if (isJoined && sendQueue_->vchannel_pdu_queue(entry->route, message)) return 0;
  client_err_printf("vchannel_write error\n");
  return -1;
}

vchannel_entry* ChannelTable::vchannel_find_id(uint16_t channelId) {
  for (vchannel_entry& entry : entries_) {
    if (channelId != 0 && entry.route.channelId == channelId) return &entry;
  }
  client_err_printf("Invalid channel Id %d\n", channelId);
  return nullptr;
}

}  // namespace zerb::channels
