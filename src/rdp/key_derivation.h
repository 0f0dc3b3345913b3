// The hash constructions that standard security and licensing share (MS-RDPBCGR 5.3.5 and 5.3.6).
#pragma once

#include <array>

#include "crypto/primitives.h"

namespace zerb::rdpcore {

inline constexpr size_t kRandomSize = 32;
inline constexpr size_t kSecretSize = 48;

using Secret = std::array<uint8_t, kSecretSize>;

// Stretches `secret` with the salts "A", "BB" and "CCC", or three that start at another letter.
Secret expandSecret(ByteSpan secret, char firstSalt, ByteSpan firstRandom, ByteSpan secondRandom);

// MD5 over SHA-1 of `data` and `suffix`, each keyed and padded. `prefix` goes before the data.
Digest128 paddedHash(ByteSpan key, ByteSpan prefix, ByteSpan data, ByteSpan suffix = {});

// The checksum of `data`: paddedHash over its length and itself.
Digest128 messageChecksum(ByteSpan key, ByteSpan data, ByteSpan salt = {});

constexpr std::array<uint8_t, 4> littleEndian(uint32_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

}  // namespace zerb::rdpcore
