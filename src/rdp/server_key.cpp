#include "rdp/server_key.h"

#include "crypto/certificate.h"

namespace zerb::rdpcore {
namespace {

// The version's top bit marks a temporary certificate.
constexpr uint32_t kVersionMask = 0x7FFFFFFF;
constexpr uint32_t kProprietary = 1;
constexpr uint32_t kX509Chain = 2;
constexpr size_t kPaddingSize = 8;

Bytes reversed(ByteSpan bytes) {
  return {bytes.rbegin(), bytes.rend()};
}

std::optional<RsaPublicKey> readProprietary(ByteReader in) {
  in.skip(10);  // signature algorithm, key algorithm and blob type, all fixed
  ByteReader blob = in.nested(in.u16le());
  if (blob.text(4) != "RSA1") return std::nullopt;
  const size_t paddedSize = blob.u32le();
  blob.skip(8);  // the size again, in bits and as the most it can encrypt
  RsaPublicKey key;
  key.exponent = reversed(blob.bytes(4));
  const ByteSpan modulus = blob.bytes(paddedSize);
  if (modulus.size() <= kPaddingSize) return std::nullopt;
  key.modulus = reversed(modulus.first(paddedSize - kPaddingSize));
  return key;
}

std::optional<RsaPublicKey> readChain(ByteReader in) {
  ByteSpan last;
  for (uint32_t count = in.u32le(); count > 0 && in.ok(); --count) last = in.bytes(in.u32le());
  return certificateRsaKey(last);
}

}  // namespace

std::optional<RsaPublicKey> readServerCertificate(ByteReader in) {
  switch (in.u32le() & kVersionMask) {
    case kProprietary: return readProprietary(in);
    case kX509Chain: return readChain(in);
    default: return std::nullopt;
  }
}

std::optional<Bytes> encryptForServer(const RsaPublicKey& key, ByteSpan secret) {
  const std::optional<Bytes> encrypted = rsaModExp(key, reversed(secret));
  if (!encrypted) return std::nullopt;
  return ByteWriter().bytes(reversed(*encrypted)).zeros(kPaddingSize).take();
}

}  // namespace zerb::rdpcore
