// The two RC4 key streams of an encrypted connection. Each side enciphers with a key of its own
// making and tells it to the other through the chat server.
#pragma once

#include <optional>

#include "crypto/primitives.h"

namespace zerb::p2p {

// The two directions may be used by different threads.
class CryptoInstance {
 public:
  static constexpr size_t kKeySize = 16;

  // Draws a fresh key.
  CryptoInstance() : ownKey_(randomBytes(kKeySize)), encryption_(ownKey_) {}

  ByteSpan GetEncryptionKey() const { return ownKey_; }

  // False, with nothing changed, unless the key has kKeySize bytes.
  [[nodiscard]] bool SetDecryptionKey(ByteSpan key) {
    if (key.size() != kKeySize) return false;
    decryption_.emplace(key);
    return true;
  }

  // Both work in place. Decrypting needs the peer's key.
  void EncryptData(MutableByteSpan data) { encryption_.apply(data); }
  void DecryptData(MutableByteSpan data) { decryption_.value().apply(data); }

 private:
  Bytes ownKey_;
  Rc4 encryption_;
  std::optional<Rc4> decryption_;
};

}  // namespace zerb::p2p
