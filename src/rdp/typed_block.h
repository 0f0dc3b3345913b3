// The form that conference data blocks and capability sets share: a 16-bit type, a 16-bit length
// that counts these four bytes too, and a body.
#pragma once

#include "base/bytes.h"

namespace zerb::rdpcore {

inline constexpr size_t kBlockHeaderSize = 4;

struct TypedBlock {
  uint16_t type = 0;
  ByteReader body;
};

// Fails `in` when the length is impossible.
inline TypedBlock readTypedBlock(ByteReader& in) {
  const uint16_t type = in.u16le();
  const size_t length = in.u16le();
  if (length < kBlockHeaderSize) in.fail();
  return {type, in.nested(in.ok() ? length - kBlockHeaderSize : 0)};
}

inline void writeTypedBlock(ByteWriter& out, uint16_t type, ByteSpan body) {
  out.u16le(type).u16le(uint16_t(kBlockHeaderSize + body.size())).bytes(body);
}

}  // namespace zerb::rdpcore
