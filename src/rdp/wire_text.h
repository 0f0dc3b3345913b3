// Text in the forms that RDP messages hold it.
#pragma once

#include <algorithm>

#include "base/text.h"

namespace zerb::rdpcore {

// Writes UTF-16LE into a field of `size` bytes, cut if need be and padded with at least one zero.
inline ByteWriter& writeFixedUnicode(ByteWriter& out, std::string_view text, size_t size) {
  Bytes units = toUtf16le(text);
  units.resize(std::min(units.size(), size - 2));
  return out.bytes(units).zeros(size - units.size());
}

// Writes UTF-16LE and a terminator.
inline ByteWriter& write_pdu_unicode(ByteWriter& out, std::string_view text) {
  return out.bytes(toUtf16le(text)).u16le(0);
}

}  // namespace zerb::rdpcore
