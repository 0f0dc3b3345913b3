// RC4-HMAC for Kerberos (RFC 4757): the key from a password, sealed message parts and GSS tokens.
#pragma once

#include <optional>
#include <string>

#include "crypto/primitives.h"

namespace zerb::krb {

using Key = Digest128;

enum class KeyUsage : uint32_t {
  Timestamp = 1,
  TgsAuthenticator = 7,
  KdcReply = 8,
  ApAuthenticator = 11,
  ApReply = 12,
  Wrap = 13,
  Mic = 15,
};

// A random nonce or first sequence number. It has 31 bits, so that no peer reads it as negative.
uint32_t krb_nonce();

Key krb_String2Key(const std::string& password);

// A checksum, a random confounder and the data: 24 bytes more than went in.
Bytes rc4_hmac_encrypt(const Key& key, KeyUsage usage, ByteSpan data);
// Nothing when the checksum is wrong.
std::optional<Bytes> rc4_hmac_decrypt(const Key& key, KeyUsage usage, ByteSpan sealed);

// GSS tokens without the frame that names the mechanism. Ours are the initiator's.
Bytes KRB_GSS_GETMIC(const Key& key, uint32_t sequence, ByteSpan data);
Bytes KRB_GSS_WRAP(const Key& key, uint32_t sequence, ByteSpan data);
// Nothing when the token fails a check.
std::optional<Bytes> KRB_GSS_UNWRAP(const Key& key, ByteSpan token);

}  // namespace zerb::krb
