#include "rdp/security_header.h"

namespace zerb::rdpcore {

void sec_packer(rdp_pdu& pdu, uint16_t flags, StandardSecurity* security) {
  flags &= ~kSecEncrypt;
  if (security && !(flags & (kSecExchangePacket | kSecLicensePacket))) {
    security->seal(pdu);
    flags |= kSecEncrypt;
  }
  if (flags != 0) pdu.prepend([&](ByteWriter& out) { out.u16le(flags).u16le(0); });
}

std::optional<SecuredPacket> openPacket(MutableByteSpan packet, StandardSecurity* security) {
  ByteReader in(packet);
  const uint16_t flags = in.u16le();
  in.skip(2);  // servers leave the high flags uninitialised
  if (!in.ok()) return std::nullopt;
  if (!(flags & kSecEncrypt)) return SecuredPacket{flags, in.rest()};

  if (!security) return std::nullopt;
  const auto data = security->open(packet.last(in.remaining()), flags & kSecSaltedChecksum);
  if (!data) return std::nullopt;
  return SecuredPacket{flags, *data};
}

}  // namespace zerb::rdpcore
