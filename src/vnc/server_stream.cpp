/*
 * Serves parsers from one buffer, refilled from the source when it holds too little; read() drains
 * the buffer and then receives straight into its target. A failed `held_` marks the end of the
 * stream for good.
 */
#include "vnc/server_stream.h"

#include <algorithm>

namespace zerb::rfb {

ServerStream::ServerStream(ByteSpan bytes)
    : ServerStream([in = ByteReader(bytes)](MutableByteSpan into) mutable {
        const ByteSpan piece = in.bytes(std::min(into.size(), in.remaining()));
        copyBytes(piece, into);
        return piece.size();
      }) {}

void ServerStream::refill(size_t count) {
  if (!ok() || count > kCapacity) return;
  const ByteSpan left = held_.peek();
  copyBytes(left, buffer_);
  size_t size = left.size();
  while (size < count) {
    // Offers all the free space, not just what is missing, so one receive can bring in many small
    // fields.
    const size_t received = source_(std::span(buffer_).subspan(size));
    if (received == 0) break;
    size += received;
  }
  held_ = ByteReader(ByteSpan(buffer_).first(size));
}

ByteSpan ServerStream::takeSome(size_t limit) {
  if (held_.empty()) refill(1);
  // Asking an empty reader for 1 byte fails it, which records the end. `limit` must be at least 1
  // for std::clamp.
  return held_.bytes(std::clamp<size_t>(held_.remaining(), 1, limit));
}

bool ServerStream::read(MutableByteSpan into) {
  const ByteSpan buffered = held_.bytes(std::min(into.size(), held_.remaining()));
  copyBytes(buffered, into);
  for (into = into.subspan(buffered.size()); ok() && !into.empty();) {
    const size_t received = source_(into);
    if (received == 0) held_.fail();
    into = into.subspan(received);
  }
  return ok();
}

bool ServerStream::skip(uint64_t count) {
  while (ok() && count > 0) count -= takeSome(std::min<uint64_t>(count, kCapacity)).size();
  return ok();
}

}  // namespace zerb::rfb
