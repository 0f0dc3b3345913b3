// The receiving side's store: bytes in order that wait to be read, and after them those that came
// ahead of a gap.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace zerb::p2p {

class ReceiveBuffer {
 public:
  static constexpr uint32_t kCapacity = 61440;

  uint32_t readable() const { return readable_; }
  uint32_t room() const { return kCapacity - readable_; }

  // Stores bytes that belong `gap` bytes after the last readable one, as far as there is room.
  // Returns how many more bytes are readable now.
  uint32_t store(uint32_t gap, ByteSpan bytes);
  // Returns the number of bytes copied.
  uint32_t read(MutableByteSpan into);

 private:
  struct RSegment {
    uint32_t begin;
    uint32_t end;
  };

  Bytes data_ = Bytes(kCapacity);
  uint32_t readable_ = 0;
  std::vector<RSegment> ahead_;  // ranges of data_, ascending, with a gap before each
};

}  // namespace zerb::p2p
