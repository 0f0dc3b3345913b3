// The bytes from a VNC server. RFB messages carry no length, so parsers pull what they need.
#pragma once

#include <array>
#include <functional>

#include "base/bytes.h"

namespace zerb::rfb {

class ServerStream {
 public:
  // Waits for at least one byte and returns how many it stored; 0 when no more will come.
  using Source = std::function<size_t(MutableByteSpan)>;

  static constexpr size_t kCapacity = 64 * 1024;

  explicit ServerStream(Source source) : source_(std::move(source)) {}
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;
  // Reads `bytes`, which must outlive it.
  explicit ServerStream(ByteSpan bytes);

  // The next `count` bytes, at most kCapacity. The reader is valid until the next call, and has
  // failed when the stream ends first.
  ByteReader take(size_t count) {
    if (held_.remaining() < count) [[unlikely]]
      refill(count);
    return held_.nested(count);
  }
  // Between 1 and `limit` bytes, valid until the next call; empty when the stream has ended.
  ByteSpan takeSome(size_t limit);
  // These two take any number of bytes, and return false when the stream ends first.
  bool read(MutableByteSpan into);
  bool skip(uint64_t count);

  bool ok() const { return held_.ok(); }
  // Whether bytes have been received and not yet taken.
  bool hasBuffered() const { return !held_.empty(); }

 private:
  void refill(size_t count);

  Source source_;
  std::array<uint8_t, kCapacity> buffer_;
  ByteReader held_;
};

}  // namespace zerb::rfb
