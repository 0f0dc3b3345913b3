#include "rdp/key_derivation.h"

#include <algorithm>

namespace zerb::rdpcore {
namespace {

template <size_t Size>
constexpr std::array<uint8_t, Size> repeated(uint8_t value) {
  std::array<uint8_t, Size> bytes{};
  bytes.fill(value);
  return bytes;
}

constexpr auto kInnerPad = repeated<40>(0x36);
constexpr auto kOuterPad = repeated<48>(0x5C);

}  // namespace

Secret expandSecret(ByteSpan secret, char firstSalt, ByteSpan firstRandom, ByteSpan secondRandom) {
  Secret expanded;
  for (size_t i = 0; i < 3; ++i) {
    const Bytes salt(i + 1, uint8_t(firstSalt + i));
    const Digest128 third = md5({secret, sha1({salt, secret, firstRandom, secondRandom})});
    std::copy(third.begin(), third.end(), expanded.begin() + i * third.size());
  }
  return expanded;
}

Digest128 paddedHash(ByteSpan key, ByteSpan prefix, ByteSpan data, ByteSpan suffix) {
  return md5({key, kOuterPad, sha1({key, kInnerPad, prefix, data, suffix})});
}

Digest128 messageChecksum(ByteSpan key, ByteSpan data, ByteSpan salt) {
  return paddedHash(key, littleEndian(uint32_t(data.size())), data, salt);
}

}  // namespace zerb::rdpcore
