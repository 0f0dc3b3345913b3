// The window of earlier output that every bulk format copies from.
#pragma once

#include <algorithm>
#include <cstring>

#include "base/bytes.h"

namespace zerb::gdi {

// Writes into a history from a given position on. No call writes outside it.
class HistoryWriter {
 public:
  HistoryWriter(MutableByteSpan history, size_t position)
      : history_(history), start_(position), position_(position) {}

  size_t position() const { return position_; }
  size_t room() const { return history_.size() - position_; }
  ByteSpan written() const { return history_.subspan(start_, position_ - start_); }

  [[nodiscard]] bool put(uint8_t byte) {
    if (room() == 0) return false;
    history_[position_++] = byte;
    return true;
  }

  [[nodiscard]] bool put(ByteSpan bytes) {
    if (bytes.size() > room()) return false;
    std::copy(bytes.begin(), bytes.end(), history_.begin() + position_);
    position_ += bytes.size();
    return true;
  }

  // Copies from `distance` bytes back. Before the start of the history comes its end.
  [[nodiscard]] bool copyBack(size_t distance, size_t length) {
    if (distance <= position_) [[likely]]
      return copyFrom(position_ - distance, length);
    if (distance > history_.size()) return false;
    const size_t beforeStart = distance - position_;
    const size_t tail = std::min(length, beforeStart);
    return copyFrom(history_.size() - beforeStart, tail) && copyFrom(0, length - tail);
  }

  // Copies as if byte by byte, so a source that reaches the write position repeats itself.
  [[nodiscard]] bool copyFrom(size_t source, size_t length) {
    if (length > room() || source > history_.size() - length) return false;
    if (source + length <= position_ || source >= position_) {
      move(source, position_, length);
    } else {
      repeat(source, length);
    }
    position_ += length;
    return true;
  }

 private:
  // What lies behind the copy is still history, so not one byte too many may be written.
  void move(size_t from, size_t to, size_t length) {
    if (length > 16) {
      std::memmove(&history_[to], &history_[from], length);
    } else if (length >= 8) {
      moveEnds<uint64_t>(from, to, length);
    } else if (length >= 4) {
      moveEnds<uint32_t>(from, to, length);
    } else if (length >= 2) {
      moveEnds<uint16_t>(from, to, length);
    } else if (length == 1) {
      history_[to] = history_[from];
    }
  }

  // Moves one to two words' worth as a first and a last word, which may overlap.
  template <typename Word>
  void moveEnds(size_t from, size_t to, size_t length) {
    const size_t lastOffset = length - sizeof(Word);
    Word first, last;
    std::memcpy(&first, &history_[from], sizeof(Word));
    std::memcpy(&last, &history_[from + lastOffset], sizeof(Word));
    std::memcpy(&history_[to], &first, sizeof(Word));
    std::memcpy(&history_[to + lastOffset], &last, sizeof(Word));
  }

  // Each round doubles the stretch that can be copied without overlap.
  void repeat(size_t source, size_t length) {
    for (size_t done = 0; done < length;) {
      const size_t count = std::min(length - done, position_ + done - source);
      move(source, position_ + done, count);
      done += count;
    }
  }

  MutableByteSpan history_;
  size_t start_;
  size_t position_;
};

}  // namespace zerb::gdi
