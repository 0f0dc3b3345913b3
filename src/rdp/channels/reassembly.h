// Gathers a message that arrives in pieces.
#pragma once

#include "base/bytes.h"

namespace zerb::channels {

inline constexpr size_t kMaxChannelMessage = 16 << 20;

// Memory grows with what has arrived, not with what was announced, and is kept for the next one.
class Reassembly {
 public:
  // Drops any unfinished message. One that is too long is refused piece by piece.
  void begin(size_t totalLength) {
    data_.clear();
    missing_ = totalLength;
    inProgress_ = totalLength <= kMaxChannelMessage;
  }

  // False when no message is in progress, or when the piece does not fit: that drops the message.
  bool append(ByteSpan piece) {
    inProgress_ = inProgress_ && piece.size() <= missing_;
    if (!inProgress_) return false;
    zerb::append(data_, piece);
    missing_ -= piece.size();
    return true;
  }

  bool inProgress() const { return inProgress_; }
  bool isFull() const { return missing_ == 0; }

  // Ends the message. What was gathered stays valid until the next one begins.
  ByteSpan finish() {
    inProgress_ = false;
    return data_;
  }

 private:
  Bytes data_;
  size_t missing_ = 0;
  bool inProgress_ = false;
};

}  // namespace zerb::channels
