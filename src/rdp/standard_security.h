// Standard RDP security: signing and encrypting packets with RC4 or, at the FIPS level, with triple
// DES (MS-RDPBCGR 5.3).
#pragma once

#include <memory>
#include <optional>

#include "rdp/pdu.h"

namespace zerb::rdpcore {

enum class EncryptionMethod : uint32_t {
  None = 0x00,
  Rc4Bits40 = 0x01,
  Rc4Bits128 = 0x02,
  Rc4Bits56 = 0x08,
  Fips = 0x10,
};

// Both directions run on from packet to packet, so every packet passes once, in wire order.
class StandardSecurity {
 public:
  // Null for an unknown method, or randoms that are not 32 bytes long.
  static std::unique_ptr<StandardSecurity> create(EncryptionMethod method, ByteSpan clientRandom,
                                                  ByteSpan serverRandom);
  virtual ~StandardSecurity() = default;

  // Encrypts `pdu` and puts its signature in front.
  virtual void seal(rdp_pdu& pdu) = 0;

  // The reverse, in place. `salted` says that the signature covers the packet's number too.
  // Nothing when the signature is wrong.
  virtual std::optional<ByteSpan> open(MutableByteSpan sealed, bool salted) = 0;
};

}  // namespace zerb::rdpcore
