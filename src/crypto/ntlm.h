// The client side of NTLM version 2 (MS-NLMP): the three handshake messages, then signing and
// sealing. It knows no transport; CredSSP, the gateway and the broker each carry its messages.
//
// One thread at a time may use a context.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "crypto/primitives.h"

namespace zerb {

// Texts are UTF-8 of any length that the messages' 16-bit fields can hold.
struct NtlmIdentity {
  std::string user;
  std::string password;
  std::string domain;
  // These two count only when both are given.
  std::string workstation = {};
  std::string domainTag = {};
};

// The key from which the response to a challenge is made.
Digest128 NTOWFv2(const std::string& password, const std::string& user, const std::string& domain);

class NtlmContext {
 public:
  static constexpr uint32_t kNegotiateFlags = 0xE20882B7;
  static constexpr uint32_t kAuthenticateFlags = 0xE2888235;
  static constexpr size_t kSignatureSize = 16;
  using Signature = std::array<uint8_t, kSignatureSize>;

  // `nonce` draws the client challenge and the session key; tests replace it.
  explicit NtlmContext(NtlmIdentity identity,
                       std::function<void(MutableByteSpan)> nonce = fillRandom);

  // The usual handshake: the NEGOTIATE at first, and the AUTHENTICATE once ntlm_parse has accepted
  // the CHALLENGE. Empty at any other time, or when a name is too long for the message.
  Bytes ntlm_next_msg();

  // Takes the server's CHALLENGE. False, with nothing changed, when it is malformed or not due.
  bool ntlm_parse(ByteSpan challenge);

  // Whether the handshake is complete.
  bool ntlm_is_last_msg() const { return state_ == State::Established; }

  // The same two messages with flags of the caller's. A NEGOTIATE starts a new handshake at any
  // time; only the sequence number runs on.
  Bytes ntlm_g_negotiate(uint32_t flags);
  Bytes ntlm_g_authen(uint32_t flags);

  // These three give nothing before the handshake is complete. Sealing gives the signature followed
  // by the enciphered data; unsealing also gives nothing when the signature is wrong.
  Bytes ntlm_encrypt_msg(ByteSpan data);
  std::optional<Bytes> ntlm_decrypt_msg(ByteSpan sealed);
  std::optional<Signature> ntlm_get_mic(ByteSpan data);

 private:
  enum class State { Initial, Negotiated, Challenged, Established };

  // The keys of one direction.
  struct Direction {
    Digest128 signingKey;
    Rc4 sealing;
  };

  static Direction deriveKeys(const Digest128& sessionKey, std::string_view direction);
  Signature sign(Direction& direction, uint32_t sequence, ByteSpan data, MutableByteSpan toSeal);

  NtlmIdentity identity_;
  std::function<void(MutableByteSpan)> nonce_;
  State state_ = State::Initial;
  Bytes negotiate_;
  Bytes challenge_;
  bool sealsChecksum_ = false;
  uint32_t sequence_ = 0;
  std::optional<Direction> client_;
  std::optional<Direction> server_;
};

}  // namespace zerb
