#include "agent/message_framer.h"

#include <algorithm>

#include "agent/agent_protocol.h"

namespace zerb {
namespace {

// The size of the whole message that starts with `header`; none when the header is unusable.
std::optional<size_t> messageSize(ByteReader header) {
  const uint64_t firstWords = header.u64le();
  const int32_t length = header.i32le();
  if (length < 0 || length > kMaxChannelBodySize || (firstWords == 0 && length == 0))
    return std::nullopt;
  return kChannelHeaderSize + static_cast<size_t>(length);
}

}  // namespace

std::vector<Bytes> MessageFramer::feed(ByteSpan piece) {
  ByteReader in(piece);
  const auto fillTo = [&](size_t size) {
    if (partial_.size() < size)
      append(partial_, in.bytes(std::min(size - partial_.size(), in.remaining())));
    return partial_.size() >= size;
  };

  std::vector<Bytes> messages;
  while (!in.empty() && fillTo(kChannelHeaderSize)) {
    const std::optional<size_t> size = messageSize(partial_);
    if (!size) {
      reset();
      break;
    }
    partial_.reserve(*size);
    if (fillTo(*size)) messages.push_back(std::exchange(partial_, {}));
  }
  return messages;
}

}  // namespace zerb
