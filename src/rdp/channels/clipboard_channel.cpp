#include "rdp/channels/clipboard_channel.h"

#include "desktop/error_log.h"

namespace zerb::channels {
namespace {

enum MessageType : uint16_t {
  kMonitorReady = 1,
  kFormatList = 2,
  kFormatListResponse = 3,
  kFormatDataRequest = 4,
  kFormatDataResponse = 5,
  kCapabilities = 7,
};

constexpr uint16_t kResponseOk = 1;
constexpr uint16_t kResponseFailed = 2;
constexpr uint16_t kAsciiNames = 4;

constexpr size_t kEntrySize = 36;
// What fits one chunk.
constexpr size_t kMaxOwnEntries = 44;

struct Header {
  explicit Header(ByteReader& in) : type(in.u16le()), flags(in.u16le()), length(in.u32le()) {}

  uint16_t type;
  uint16_t flags;
  uint32_t length;
};

ByteSpan wholeEntries(ByteSpan list, size_t maxCount = SIZE_MAX) {
  return list.first(std::min(list.size() / kEntrySize, maxCount) * kEntrySize);
}

}  // namespace

ClipboardChannel::ClipboardChannel(ChannelTable& table, ChannelHooks& hooks)
    : StaticChannel(table,
                    {.name = "cliprdr",
                     .options = kOptionInitialized | kOptionEncryptToServer | kOptionMediumPriority,
                     .outFlags = kChunkShowProtocol,
                     .rawChunks = true,
                     .handler = [this](auto& chunk) { return clip_handler(chunk); }}),
      hooks_(hooks) {}

int ClipboardChannel::clip_handler(const ChannelMessage& chunk) {
  if (chunk.chunkFlags & kChunkFirst) {
    ByteReader in(chunk.data);
    inFormatData_ = Header(in).type == kFormatDataResponse && in.ok();
    gathered_.begin(chunk.totalLength);
  }
  if (inFormatData_) return receiveFormatData(chunk);
  if (!gathered_.append(chunk.data)) return -1;
  return chunk.chunkFlags & kChunkLast ? receiveMessage(gathered_.finish()) : 0;
}

int ClipboardChannel::receiveFormatData(const ChannelMessage& chunk) {
  ByteReader in(chunk.data);
  uint32_t totalLength = chunk.totalLength;
  if (chunk.chunkFlags & kChunkFirst) {
    gathered_.finish();
    const Header header(in);
    if (header.flags == kResponseFailed)
      client_err_printf("Cliprdr: format data response failed \n");
    totalLength = header.length;
  }
  inFormatData_ = !(chunk.chunkFlags & kChunkLast);
  hooks_.client_clip_set_format_data(in.rest(), chunk.chunkFlags, totalLength);
  return 0;
}

int ClipboardChannel::receiveMessage(ByteReader in) {
  const Header header(in);
  const uint32_t formatId = header.type == kFormatDataRequest ? in.u32le() : 0;
  if (!in.ok()) return -1;

  switch (header.type) {
    case kMonitorReady: send_client_format_list(); break;
    case kFormatList: send_client_format_list_response(wholeEntries(in.rest())); break;
    case kFormatListResponse:
      if (header.flags == kResponseFailed)
        client_err_printf("Cliprdr: format list response failed \n");
      break;
    case kFormatDataRequest: send_client_format_data_response(formatId); break;
    // We announce none of our own, so the server's change nothing.
    case kCapabilities: break;
    default: client_err_printf("ERROR: Cliprdr: unimplemented type %d\n", header.type); return -1;
  }
  return 0;
}

void ClipboardChannel::send_client_format_list() {
  if (const std::optional<Bytes> list = hooks_.client_clip_get_format_list())
    sendMessage(kFormatList, kAsciiNames, wholeEntries(*list, kMaxOwnEntries));
}

void ClipboardChannel::send_client_format_list_response(ByteSpan entries) {
  const bool taken = hooks_.client_clip_set_format_list(entries);
  sendMessage(kFormatListResponse, taken ? kResponseOk : kResponseFailed);
}

void ClipboardChannel::send_client_format_data_response(uint32_t formatId) {
  const auto data = hooks_.client_clip_get_format_data(hooks_.clip_map_format(formatId));
  if (!data) return sendMessage(kFormatDataResponse, kResponseFailed);
  sendMessage(kFormatDataResponse, kResponseOk, *data);
}

void ClipboardChannel::sendMessage(uint16_t type, uint16_t flags, ByteSpan data) {
  send(compose().u16le(type).u16le(flags).u32le(uint32_t(data.size())).bytes(data));
}

}  // namespace zerb::channels
