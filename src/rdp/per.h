// Lengths in the short form of ASN.1 packed encoding, which MCS, GCC and the fast path all use.
#pragma once

#include "base/bytes.h"

namespace zerb::rdpcore {

// One byte below 128, otherwise two with the top bit set.
inline size_t readPerLength(ByteReader& in) {
  const size_t first = in.u8();
  return first & 0x80 ? (first & 0x7F) << 8 | in.u8() : first;
}

inline ByteWriter& writePerLength(ByteWriter& out, size_t length) {
  return length < 0x80 ? out.u8(uint8_t(length)) : out.u16be(uint16_t(0x8000 | length));
}

}  // namespace zerb::rdpcore
