// Cuts a byte stream into the messages of the agent channel or the video-boost channel: a 12-byte
// header whose third word is the length of the body that follows.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace zerb {

class MessageFramer {
 public:
  // Takes the next piece of the stream and returns the messages that it completes, each with its
  // header. A header that is all zero, or whose length is negative or above kMaxChannelBodySize,
  // is dropped with the rest of its piece, and the next piece is read as a new message.
  std::vector<Bytes> feed(ByteSpan piece);

  // Forgets the half-received message.
  void reset() { partial_.clear(); }

 private:
  Bytes partial_;
};

}  // namespace zerb
