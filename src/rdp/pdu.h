// The stream in which an outgoing message is built.
#pragma once

#include "base/bytes.h"

namespace zerb {

// The payload is written first; each lower layer then puts its header in front, into room that was
// left for it. A stream that is reused stops allocating.
class rdp_pdu {
 public:
  // Enough for the headers of all layers together.
  static constexpr size_t kHeadRoom = 64;

  rdp_pdu() { pdu_init(); }

  // Empties the stream and returns the writer of its payload.
  ByteWriter& pdu_init();

  // Appends to the stream. The writer's offsets and size include the head room.
  ByteWriter& writer() { return buffer_; }

  // Puts what `write(ByteWriter&)` writes in front of the stream.
  template <typename WriteHeader>
  void prepend(WriteHeader write) {
    header_.clear();
    write(header_);
    prependHeader();
  }

  // The message so far: the headers that were prepended, then the payload.
  MutableByteSpan bytes() { return buffer_.mutableSpan().subspan(cursor_); }
  size_t size() const { return buffer_.size() - cursor_; }

 private:
  void prependHeader();

  ByteWriter buffer_;
  ByteWriter header_;
  size_t cursor_ = 0;
};

}  // namespace zerb
