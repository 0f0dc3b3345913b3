// The security header of slow-path packets (MS-RDPBCGR 2.2.8.1.1.2). Under standard security every
// packet has one; otherwise only those that set the connection up.
#pragma once

#include <optional>

#include "rdp/standard_security.h"

namespace zerb::rdpcore {

inline constexpr uint16_t kSecExchangePacket = 0x0001;
inline constexpr uint16_t kSecEncrypt = 0x0008;
inline constexpr uint16_t kSecInfoPacket = 0x0040;
inline constexpr uint16_t kSecLicensePacket = 0x0080;
inline constexpr uint16_t kSecTakesEncryptedLicensing = 0x0200;
inline constexpr uint16_t kSecRedirectionPacket = 0x0400;
inline constexpr uint16_t kSecSaltedChecksum = 0x0800;

// Puts the header in front where there is to be one. With `security`, everything but the key
// exchange and licensing is encrypted, whether or not `flags` asks for it.
void sec_packer(rdp_pdu& pdu, uint16_t flags, StandardSecurity* security);

struct SecuredPacket {
  uint16_t flags = 0;
  ByteSpan data;
};

// Reads the header and decrypts in place. Nothing when the packet fails its check.
std::optional<SecuredPacket> openPacket(MutableByteSpan packet, StandardSecurity* security);

}  // namespace zerb::rdpcore
