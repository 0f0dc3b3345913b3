/*
 * Signs and encrypts packets behind one interface, with RC4 or with triple DES. The factory
 * derives the keys from the two randoms and picks the class by method. Both classes sign the
 * plaintext, encrypt it, then put the signature in front unencrypted; opening has to decrypt
 * before it can verify. Each direction keeps its own cipher and packet count, which move on with
 * the packets, so sealing never disturbs opening.
 */
#include "rdp/standard_security.h"

#include <algorithm>

#include "rdp/key_derivation.h"

namespace zerb::rdpcore {
namespace {

constexpr size_t kSignatureSize = 8;

// Keeps the first 8 bytes, whether of a 16-byte or a 20-byte digest. Rc4Security::open also uses
// it to take the signature off a sealed packet.
ByteSpan signatureOf(ByteSpan digest) {
  return digest.first(kSignatureSize);
}

// The export-grade methods use half of a key, and fix its first bytes.
Bytes weakened(ByteSpan key, EncryptionMethod method) {
  // Rc4Bits40 fixes three of the eight bytes, which leaves 40 secret bits; Rc4Bits56 fixes one,
  // which leaves 56.
  constexpr std::array<uint8_t, 3> kFixed{0xD1, 0x26, 0x9E};
  if (method == EncryptionMethod::Rc4Bits128) return toBytes(key.first(16));
  Bytes half = toBytes(key.first(8));
  std::copy_n(kFixed.begin(), method == EncryptionMethod::Rc4Bits40 ? 3 : 1, half.begin());
  return half;
}

// One direction of RC4, which takes a new key after every 4,096 packets.
class Rc4Direction {
 public:
  // Each member is built from the one before it, so the order of declaration below matters.
  Rc4Direction(ByteSpan key, EncryptionMethod method)
      : method_(method), firstKey_(weakened(key, method)), key_(firstKey_), cipher_(key_) {}

  uint32_t packetCount() const { return packetCount_; }

  void apply(MutableByteSpan packet) {
    cipher_.apply(packet);
    // The count rises after the packet is done, so packet 4,096 still uses the old key and the
    // next one the new key.
    if (++packetCount_ % kPacketsPerKey == 0) updateKey();
  }

 private:
  static constexpr uint32_t kPacketsPerKey = 4096;

  // Hashes the first key with the current one, encrypts the result with itself and weakens it
  // again. `used` is a view of `next`, cut to the key's length of 8 or 16 bytes, so RC4 works in
  // place. The cipher then starts afresh, but the packet count runs on.
  void updateKey() {
    Digest128 next = paddedHash(firstKey_, {}, key_);
    const MutableByteSpan used = std::span(next).first(key_.size());
    Rc4(used).apply(used);
    key_ = weakened(used, method_);
    cipher_ = Rc4(key_);
  }

  const EncryptionMethod method_;
  const Bytes firstKey_;
  Bytes key_;
  Rc4 cipher_;
  uint32_t packetCount_ = 0;
};

class Rc4Security final : public StandardSecurity {
 public:
  // The key blob must hold 48 bytes: the first 16 give the signing key, the next 16 the incoming
  // key and the last 16 the outgoing key.
  Rc4Security(EncryptionMethod method, ByteSpan keyBlob, ByteSpan client, ByteSpan server)
      : signingKey_(weakened(keyBlob, method)),
        incoming_(md5({keyBlob.subspan(16, 16), client, server}), method),
        outgoing_(md5({keyBlob.subspan(32, 16), client, server}), method) {}

  void seal(rdp_pdu& pdu) override {
    const Digest128 checksum = messageChecksum(signingKey_, pdu.bytes());
    outgoing_.apply(pdu.bytes());
    pdu.prepend([&](ByteWriter& out) { out.bytes(signatureOf(checksum)); });
  }

  std::optional<ByteSpan> open(MutableByteSpan sealed, bool salted) override {
    if (sealed.size() < kSignatureSize) return std::nullopt;
    const MutableByteSpan data = sealed.subspan(kSignatureSize);
    // Taken before apply() raises the count, so the first packet has number 0.
    const auto number = littleEndian(incoming_.packetCount());
    incoming_.apply(data);
    const Digest128 checksum = messageChecksum(signingKey_, data, salted ? number : ByteSpan());
    if (!constantTimeEqual(signatureOf(checksum), signatureOf(sealed))) return std::nullopt;
    return data;
  }

 private:
  const Bytes signingKey_;
  Rc4Direction incoming_;
  Rc4Direction outgoing_;
};

// Spreads 168 bits, the digest and its first byte again, over 24 bytes, lowest bit first.
std::array<uint8_t, 24> tripleDesKey(const Digest160& digest) {
  std::array<uint8_t, 24> key;
  for (size_t i = 0; i < key.size(); ++i) {
    const size_t byte = i * 7 / 8;
    const unsigned pair = digest[byte % digest.size()] | digest[(byte + 1) % digest.size()] << 8;
    // Entry i takes the seven bits from bit 7i on. Entry 1 starts at bit 7: the top bit of byte 0
    // and the low six of byte 1. Entry 23 starts at bit 161, in byte 20, which wraps round to byte
    // 0.
    key[i] = pair >> (i * 7 % 8) & 0x7F;
  }
  return key;
}

class FipsSecurity final : public StandardSecurity {
 public:
  FipsSecurity(const Digest160& incomingKey, const Digest160& outgoingKey)
      : signingKey_(sha1({incomingKey, outgoingKey})),
        incoming_(TripleDesCbc::Direction::Decrypt, tripleDesKey(incomingKey), kInitialVector),
        outgoing_(TripleDesCbc::Direction::Encrypt, tripleDesKey(outgoingKey), kInitialVector) {}

  void seal(rdp_pdu& pdu) override {
    const Digest160 checksum = hmacSha1(signingKey_, {pdu.bytes(), littleEndian(sent_++)});
    // Fills up to whole blocks: 13 bytes get 3 more, 16 get none. The checksum above leaves the
    // padding out, so open() must strip it before verifying.
    const auto padding = uint8_t(-pdu.size() % kBlockSize);
    pdu.writer().zeros(padding);
    ssl::require(outgoing_.apply(pdu.bytes()), "encrypting whole blocks");
    pdu.prepend([&](ByteWriter& out) {
      out.u16le(kHeaderLength).u8(kVersion).u8(padding).bytes(signatureOf(checksum));
    });
  }

  // The flag is ignored because the signature covers the packet number in every case.
  std::optional<ByteSpan> open(MutableByteSpan sealed, bool) override {
    ByteReader header(sealed);
    header.skip(3);  // length and version
    const size_t padding = header.u8();
    const ByteSpan signature = header.bytes(kSignatureSize);
    const MutableByteSpan padded = sealed.last(header.remaining());
    // The checks run from left to right, so a packet with a short header or too large a padding
    // count never reaches the cipher.
    if (!header.ok() || padding > padded.size() || !incoming_.apply(padded)) return std::nullopt;

    const ByteSpan data = padded.first(padded.size() - padding);
    const Digest160 checksum = hmacSha1(signingKey_, {data, littleEndian(received_++)});
    if (!constantTimeEqual(signatureOf(checksum), signature)) return std::nullopt;
    return data;
  }

 private:
  static constexpr size_t kBlockSize = 8;
  static constexpr uint16_t kHeaderLength = 0x10;
  static constexpr uint8_t kVersion = 1;
  static constexpr std::array<uint8_t, kBlockSize> kInitialVector{0x12, 0x34, 0x56, 0x78,
                                                                  0x90, 0xAB, 0xCD, 0xEF};

  const Digest160 signingKey_;
  TripleDesCbc incoming_;
  TripleDesCbc outgoing_;
  uint32_t sent_ = 0;
  uint32_t received_ = 0;
};

}  // namespace

std::unique_ptr<StandardSecurity> StandardSecurity::create(EncryptionMethod method, ByteSpan client,
                                                           ByteSpan server) {
  // The slices below rely on this length, as they take up to 24 bytes of each random.
  if (client.size() != kRandomSize || server.size() != kRandomSize) return nullptr;
  switch (method) {
    case EncryptionMethod::Rc4Bits40:
    case EncryptionMethod::Rc4Bits56:
    case EncryptionMethod::Rc4Bits128: {
      const Bytes premaster = ByteWriter().bytes(client.first(24)).bytes(server.first(24)).take();
      const Secret master = expandSecret(premaster, 'A', client, server);
      const Secret keyBlob = expandSecret(master, 'X', client, server);
      return std::make_unique<Rc4Security>(method, keyBlob, client, server);
    }
    case EncryptionMethod::Fips:
      return std::make_unique<FipsSecurity>(sha1({client.first(16), server.first(16)}),
                                            sha1({client.last(16), server.last(16)}));
    case EncryptionMethod::None: break;
  }
  return nullptr;
}

}  // namespace zerb::rdpcore
