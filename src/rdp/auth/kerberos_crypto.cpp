#include "rdp/auth/kerberos_crypto.h"

#include "base/text.h"

namespace zerb::krb {
namespace {

constexpr size_t kConfounderSize = 8;
constexpr size_t kSequenceSize = 8;
constexpr size_t kChecksumSize = 8;
constexpr uint8_t kPadding = 0x01;
constexpr uint8_t kMicHeader[] = {0x01, 0x01, 0x11, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kWrapHeader[] = {0x02, 0x01, 0x11, 0x00, 0x10, 0x00, 0xFF, 0xFF};
constexpr uint8_t kZeroSalt[4] = {};

Bytes saltOf(KeyUsage usage) {
  return ByteWriter().u32le(static_cast<uint32_t>(usage)).take();
}

Bytes rc4(const Key& key, ByteSpan data) {
  Bytes result = toBytes(data);
  Rc4(key).apply(result);
  return result;
}

Bytes tokenChecksum(const Key& key, KeyUsage usage, ByteSpan header, ByteSpan data) {
  constexpr std::string_view kLabel{"signaturekey\0", 13};
  const Key signingKey = hmacMd5(key, {asBytes(kLabel)});
  const Digest128 mac = hmacMd5(signingKey, {md5({saltOf(usage), header, data})});
  return toBytes(std::span(mac).first(kChecksumSize));
}

Key sequenceKey(const Key& key, ByteSpan checksum) {
  return hmacMd5(hmacMd5(key, {kZeroSalt}), {checksum});
}

Key payloadKey(Key key, uint32_t sequence) {
  for (uint8_t& byte : key) byte ^= 0xF0;
  return hmacMd5(hmacMd5(key, {kZeroSalt}), {ByteWriter().u32be(sequence).span()});
}

// The 24 bytes that both kinds of token begin with.
Bytes signedHeader(const Key& key, KeyUsage usage, ByteSpan header, uint32_t sequence,
                   ByteSpan data) {
  const Bytes checksum = tokenChecksum(key, usage, header, data);
  const Bytes sealedSequence =
      rc4(sequenceKey(key, checksum), ByteWriter().u32be(sequence).zeros(4).span());
  return ByteWriter().bytes(header).bytes(sealedSequence).bytes(checksum).take();
}

}  // namespace

uint32_t krb_nonce() {
  return randomU32() >> 1;
}

Key krb_String2Key(const std::string& password) {
  return md4({toUtf16le(password)});
}

Bytes rc4_hmac_encrypt(const Key& key, KeyUsage usage, ByteSpan data) {
  const Key usageKey = hmacMd5(key, {saltOf(usage)});
  Bytes plain = randomBytes(kConfounderSize);
  append(plain, data);
  const Digest128 checksum = hmacMd5(usageKey, {plain});
  return ByteWriter().bytes(checksum).bytes(rc4(hmacMd5(usageKey, {checksum}), plain)).take();
}

std::optional<Bytes> rc4_hmac_decrypt(const Key& key, KeyUsage usage, ByteSpan sealed) {
  ByteReader in(sealed);
  const ByteSpan checksum = in.bytes(sizeof(Digest128));
  if (in.remaining() < kConfounderSize) return std::nullopt;
  const Key usageKey = hmacMd5(key, {saltOf(usage)});
  const Bytes plain = rc4(hmacMd5(usageKey, {checksum}), in.rest());
  if (!constantTimeEqual(checksum, hmacMd5(usageKey, {plain}))) return std::nullopt;
  return toBytes(std::span(plain).subspan(kConfounderSize));
}

Bytes KRB_GSS_GETMIC(const Key& key, uint32_t sequence, ByteSpan data) {
  return signedHeader(key, KeyUsage::Mic, kMicHeader, sequence, data);
}

Bytes KRB_GSS_WRAP(const Key& key, uint32_t sequence, ByteSpan data) {
  const Bytes plain =
      ByteWriter().bytes(randomBytes(kConfounderSize)).bytes(data).u8(kPadding).take();
  Bytes token = signedHeader(key, KeyUsage::Wrap, kWrapHeader, sequence, plain);
  append(token, rc4(payloadKey(key, sequence), plain));
  return token;
}

std::optional<Bytes> KRB_GSS_UNWRAP(const Key& key, ByteSpan token) {
  ByteReader in(token);
  const ByteSpan header = in.bytes(sizeof kWrapHeader);
  const ByteSpan sealedSequence = in.bytes(kSequenceSize);
  const ByteSpan checksum = in.bytes(kChecksumSize);
  if (in.remaining() < kConfounderSize + sizeof kPadding) return std::nullopt;

  // The number is followed by the direction: zeros from the initiator, ones from the acceptor.
  const Bytes sequence = rc4(sequenceKey(key, checksum), sealedSequence);
  if (sequence[4] != 0x00 && sequence[7] != 0xFF) return std::nullopt;

  const Bytes plain = rc4(payloadKey(key, ByteReader(sequence).u32be()), in.rest());
  if (!constantTimeEqual(checksum, tokenChecksum(key, KeyUsage::Wrap, header, plain))) {
    return std::nullopt;
  }
  return toBytes(std::span(plain).first(plain.size() - sizeof kPadding).subspan(kConfounderSize));
}

}  // namespace zerb::krb
