// The server's RSA key in standard security and in licensing (MS-RDPBCGR 2.2.1.4.3.1 and 5.3.4).
//
// Neither form of its certificate proves who the server is: one is signed with a published key and
// the other by the server itself. So only the key is taken from it.
#pragma once

#include <optional>

#include "crypto/primitives.h"

namespace zerb::rdpcore {

// From a proprietary certificate or the last of an X.509 chain. Nothing when it is damaged.
std::optional<RsaPublicKey> readServerCertificate(ByteReader in);

// Encrypts `secret` as RDP does: little-endian, unpadded, and followed by eight zero bytes.
// Nothing when the key is unusable.
std::optional<Bytes> encryptForServer(const RsaPublicKey& key, ByteSpan secret);

}  // namespace zerb::rdpcore
