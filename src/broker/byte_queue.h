// Bytes that wait to be parsed or sent. Once it has grown to its working size it stops allocating.
#pragma once

#include "base/bytes.h"

namespace zerb::broker {

class ByteQueue {
 public:
  bool empty() const { return start_ == end_; }
  size_t size() const { return end_ - start_; }
  // These views stay valid until something is added.
  ByteSpan bytes() const { return ByteSpan(storage_).subspan(start_, size()); }
  std::string_view text() const { return asText(bytes()); }

  void add(ByteSpan bytes);
  void add(std::string_view text) { add(asBytes(text)); }
  // Room at the back to receive into; `commit` then says how much of it was used.
  MutableByteSpan reserve(size_t count);
  void commit(size_t count) { end_ += count; }

  void drop(size_t count) { start_ += count; }

 private:
  Bytes storage_;
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace zerb::broker
