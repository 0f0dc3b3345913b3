// Base64 with the standard alphabet.
#pragma once

#include "base/bytes.h"

namespace zerb {

// Padded, on one line.
std::string base64Encode(ByteSpan bytes);
// Strict: empty on a foreign character or wrong padding.
std::optional<Bytes> base64Decode(std::string_view text);
// Skips foreign characters, stops at the first '=' and needs no padding.
Bytes base64DecodeLenient(std::string_view text);

}  // namespace zerb
