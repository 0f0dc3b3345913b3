// Hashes, ciphers and random numbers, all from OpenSSL.
//
// The old algorithms here (MD4, RC4, DES) exist because the wire protocols prescribe them. They
// run in a library context of their own, so TLS never sees them.
//
// An operation with no failure result cannot fail on any input. If OpenSSL itself is unusable the
// process ends with a message: carrying on would send secrets unprotected.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "base/bytes.h"
#include "crypto/openssl_ptr.h"

namespace zerb {

using Digest128 = std::array<uint8_t, 16>;
using Digest160 = std::array<uint8_t, 20>;
using Digest256 = std::array<uint8_t, 32>;

// Pieces that are processed as if joined: `md5({key, pad, data})`.
using Pieces = std::initializer_list<ByteSpan>;

Digest128 md4(Pieces data);
Digest128 md5(Pieces data);
Digest160 sha1(Pieces data);
Digest256 sha256(Pieces data);
Digest128 hmacMd5(ByteSpan key, Pieces data);
Digest160 hmacSha1(ByteSpan key, Pieces data);

// Fills `out` from OpenSSL's generator; fit for keys, nonces and cookies.
void fillRandom(MutableByteSpan out);
Bytes randomBytes(size_t count);
uint32_t randomU32();

// Compares in a time that does not depend on the contents. Different lengths are unequal.
bool constantTimeEqual(ByteSpan a, ByteSpan b);

// One RC4 key stream, which runs on from call to call. Assign a new object to change the key.
class Rc4 {
 public:
  // `key` is 1 to 256 bytes long.
  explicit Rc4(ByteSpan key);

  // Enciphers or deciphers in place.
  void apply(MutableByteSpan data);

 private:
  ssl::Ptr<evp_cipher_ctx_st> context_;
};

// One direction of triple DES in CBC mode without padding; the chain runs on from call to call.
class TripleDesCbc {
 public:
  enum class Direction { Decrypt, Encrypt };

  TripleDesCbc(Direction direction, std::span<const uint8_t, 24> key,
               std::span<const uint8_t, 8> iv);

  // Works in place. False, with nothing changed, unless the size is a multiple of 8.
  [[nodiscard]] bool apply(MutableByteSpan data);

 private:
  ssl::Ptr<evp_cipher_ctx_st> context_;
};

// Enciphers one block in place with single DES. The key's parity bits are ignored.
void DES_encipher(std::span<const uint8_t, 8> key, std::span<uint8_t, 8> block);

// AES-256-GCM under a fresh nonce. The result is nonce (12 bytes), cipher text, tag (16 bytes).
Bytes aesGcmSeal(std::span<const uint8_t, 32> key, ByteSpan plain, ByteSpan associated = {});

// The reverse of aesGcmSeal; nothing when the key is wrong or any byte was changed.
std::optional<Bytes> aesGcmOpen(std::span<const uint8_t, 32> key, ByteSpan sealed,
                                ByteSpan associated = {});

// Both numbers are big-endian.
struct RsaPublicKey {
  Bytes modulus;
  Bytes exponent;
};

// Raw RSA without padding: `value` (big-endian) to the exponent, modulo the modulus. The result is
// big-endian and as long as `key.modulus`. Nothing when the modulus is zero, when it or the
// exponent is beyond 16384 bits, or when the value is not below the modulus.
std::optional<Bytes> rsaModExp(const RsaPublicKey& key, ByteSpan value);

}  // namespace zerb
