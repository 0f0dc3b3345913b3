// Bounded reading of bit streams, for the bulk decompressors.
#pragma once

#include <bit>

#include "base/bytes.h"

namespace zerb::gdi {

enum class BitOrder { HighFirst, LowFirst };

// Bits past the end read as zero and make remaining() negative, which a decoder checks once a
// token.
template <BitOrder Order>
class BitReader {
 public:
  explicit BitReader(ByteSpan data) : in_(data), remaining_(int64_t(data.size()) * 8) {}

  int64_t remaining() const { return remaining_; }

  // Loads the window: at least 56 bits may be taken before the next call.
  void refill() {
    ByteReader ahead = in_;
    if (ahead.remaining() >= 8) [[likely]] {
      window_ |= kHighFirst ? ahead.u64be() >> loaded_ : ahead.u64le() << loaded_;
      in_.skip((63 - loaded_) / 8);
      loaded_ |= 56;
      return;
    }
    for (; loaded_ < 56; loaded_ += 8) {
      const uint64_t byte = in_.u8();
      window_ |= byte << (kHighFirst ? 56 - loaded_ : loaded_);
    }
  }

  // `count` is at most 31, and at least 1 when the high bit comes first.
  uint32_t peek(unsigned count) const {
    return uint32_t(kHighFirst ? window_ >> (64 - count) : window_ & ((1u << count) - 1));
  }

  void skip(unsigned count) {
    window_ = kHighFirst ? window_ << count : window_ >> count;
    loaded_ -= count;
    remaining_ -= count;
  }

  uint32_t take(unsigned count) {
    const uint32_t bits = peek(count);
    skip(count);
    return bits;
  }

  // How many of the next bits are set before the first clear one.
  unsigned leadingOnes() const {
    return kHighFirst ? std::countl_one(window_) : std::countr_one(window_);
  }

 private:
  static constexpr bool kHighFirst = Order == BitOrder::HighFirst;

  ByteReader in_;
  uint64_t window_ = 0;
  unsigned loaded_ = 0;
  int64_t remaining_;
};

}  // namespace zerb::gdi
