#include "crypto/ntlm.h"

#include <algorithm>
#include <clocale>
#include <cwctype>

#include "base/clock.h"
#include "base/text.h"

namespace zerb {
namespace {

constexpr std::string_view kMagic{"NTLMSSP\0", 8};
constexpr uint32_t kNegotiateMessage = 1;
constexpr uint32_t kChallengeMessage = 2;
constexpr uint32_t kAuthenticateMessage = 3;

constexpr uint32_t kOemDomainSupplied = 0x00001000;
constexpr uint32_t kOemWorkstationSupplied = 0x00002000;
constexpr uint32_t kNegotiateVersion = 0x02000000;  // Also turns the MIC on.
constexpr uint32_t kKeyExchange = 0x40000000;

constexpr uint16_t kAvEnd = 0;
constexpr uint16_t kAvFlags = 6;
constexpr uint16_t kAvTimestamp = 7;
constexpr uint32_t kAvFlagMicPresent = 2;

constexpr uint8_t kVersion[] = {6, 1, 0xB0, 0x1D, 0, 0, 0, 15};
constexpr uint8_t kZeroLmResponse[24] = {};
constexpr size_t kMicOffset = 72;
constexpr size_t kChecksumOffset = 4;
constexpr size_t kChecksumSize = 8;
constexpr size_t kSequenceOffset = 12;

// Where each message keeps the length and offset of its payload items.
enum NegotiateField : size_t { kOemDomainField = 16, kOemWorkstationField = 24 };
enum AuthenticateField : size_t {
  kLmField = 12,
  kNtField = 20,
  kDomainField = 28,
  kUserField = 36,
  kWorkstationField = 44,
  kSessionKeyField = 52,
};

struct AvPair {
  uint16_t id;
  ByteSpan value;
};

struct Challenge {
  uint32_t flags = 0;
  ByteSpan serverChallenge;
  std::vector<AvPair> targetInfo;  // Without the end marker.
};

std::optional<Challenge> parseChallenge(ByteReader in) {
  if (in.text(kMagic.size()) != kMagic || in.u32le() != kChallengeMessage) return std::nullopt;
  Challenge challenge;
  in.skip(8);  // The target name's field.
  challenge.flags = in.u32le();
  challenge.serverChallenge = in.bytes(8);
  in.skip(8);
  const uint16_t length = in.u16le();
  in.skip(2);
  ByteReader pairs = in.at(in.u32le(), length);
  while (!pairs.empty()) {
    const uint16_t id = pairs.u16le();
    const ByteSpan value = pairs.bytes(pairs.u16le());
    if (id == kAvEnd) break;
    if (id == kAvTimestamp && value.size() != sizeof(uint64_t)) return std::nullopt;
    challenge.targetInfo.push_back({id, value});
  }
  if (!in.ok() || !pairs.ok()) return std::nullopt;
  return challenge;
}

// The server's time stamp, or else ours, in 100 ns since 1601.
uint64_t GetNTLMTime(const Challenge& challenge) {
  const auto stamp = std::ranges::find(challenge.targetInfo, kAvTimestamp, &AvPair::id);
  if (stamp != challenge.targetInfo.end()) return ByteReader(stamp->value).u64le();
  constexpr uint64_t kTicksAt1970 = 116444736000000000;
  return kTicksAt1970 + static_cast<uint64_t>(Clock::wallNow().time_since_epoch() / 1us) * 10;
}

void FillServerName(ByteWriter& out, const Challenge& challenge, bool withMic) {
  const auto announceMic = [&] { out.u16le(kAvFlags).u16le(4).u32le(kAvFlagMicPresent); };
  bool announced = false;
  for (const AvPair& pair : challenge.targetInfo) {
    if (withMic && pair.id == kAvFlags) {
      announceMic();
      announced = true;
    } else {
      out.u16le(pair.id).u16le(static_cast<uint16_t>(pair.value.size())).bytes(pair.value);
    }
  }
  if (withMic && !announced) announceMic();
  out.u16le(kAvEnd).u16le(0).zeros(4);
}

struct Response {
  Bytes ntResponse;
  Digest128 sessionBaseKey;
};

Response ComputeResponse(const Digest128& key, const Challenge& challenge, ByteSpan clientChallenge,
                         bool withMic) {
  ByteWriter blob;
  blob.u8(1).u8(1).zeros(6).u64le(GetNTLMTime(challenge)).bytes(clientChallenge).zeros(4);
  FillServerName(blob, challenge, withMic);
  blob.zeros(4);
  const Digest128 proof = hmacMd5(key, {challenge.serverChallenge, blob.span()});
  return {ByteWriter().bytes(proof).bytes(blob.span()).take(), hmacMd5(key, {proof})};
}

// Appends a payload item and fills in its field. False when it is too long for that.
bool addPayload(ByteWriter& message, size_t field, ByteSpan item) {
  if (item.size() > UINT16_MAX) return false;
  message.patchU16le(field, static_cast<uint16_t>(item.size()));
  message.patchU16le(field + 2, static_cast<uint16_t>(item.size()));
  message.patchU32le(field + 4, static_cast<uint32_t>(message.size()));
  message.bytes(item);
  return true;
}

// Servers fold the case of a user name one UTF-16 unit at a time, in every script.
Bytes upperCaseUtf16le(const std::string& text) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ByteWriter out;
  for (const char16_t unit : toUtf16(toUpper(text))) {
    const wint_t upper = unicode ? towupper_l(unit, unicode) : unit;
    // They never fold into ASCII, as Unicode does with the dotless i and the long s.
    out.u16le(upper < 0x80 ? static_cast<uint16_t>(unit) : static_cast<uint16_t>(upper));
  }
  return out.take();
}

}  // namespace

Digest128 NTOWFv2(const std::string& password, const std::string& user, const std::string& domain) {
  return hmacMd5(md4({toUtf16le(password)}), {upperCaseUtf16le(user), toUtf16le(domain)});
}

NtlmContext::NtlmContext(NtlmIdentity identity, std::function<void(MutableByteSpan)> nonce)
    : identity_(std::move(identity)), nonce_(std::move(nonce)) {
  if (identity_.workstation.empty() || identity_.domainTag.empty()) {
    identity_.workstation.clear();
    identity_.domainTag.clear();
  }
}

Bytes NtlmContext::ntlm_next_msg() {
  return state_ == State::Initial ? ntlm_g_negotiate(kNegotiateFlags)
                                  : ntlm_g_authen(kAuthenticateFlags);
}

Bytes NtlmContext::ntlm_g_negotiate(uint32_t flags) {
  ByteWriter message;
  message.text(kMagic).u32le(kNegotiateMessage).u32le(flags).zeros(16);
  if (flags & kNegotiateVersion) message.bytes(kVersion);
  const auto supply = [&](uint32_t flag, size_t field, const std::string& text) {
    return !(flags & flag) || text.empty() || addPayload(message, field, asBytes(text));
  };
  if (!supply(kOemWorkstationSupplied, kOemWorkstationField, identity_.workstation) ||
      !supply(kOemDomainSupplied, kOemDomainField, toUpper(identity_.domainTag))) {
    return {};
  }
  negotiate_ = message.take();
  state_ = State::Negotiated;
  return negotiate_;
}

bool NtlmContext::ntlm_parse(ByteSpan challenge) {
  if (state_ != State::Negotiated || !parseChallenge(challenge)) return false;
  challenge_ = toBytes(challenge);
  state_ = State::Challenged;
  return true;
}

Bytes NtlmContext::ntlm_g_authen(uint32_t flags) {
  if (state_ != State::Challenged) return {};
  const Challenge challenge = *parseChallenge(challenge_);
  const bool withMic = flags & kNegotiateVersion;
  std::array<uint8_t, 8> clientChallenge;
  nonce_(clientChallenge);
  const Digest128 responseKey = NTOWFv2(identity_.password, identity_.user, identity_.domain);
  const Response response = ComputeResponse(responseKey, challenge, clientChallenge, withMic);

  Digest128 sessionKey = response.sessionBaseKey;
  Bytes sealedSessionKey;
  if (challenge.flags & kKeyExchange) {
    nonce_(sessionKey);
    sealedSessionKey = toBytes(sessionKey);
    Rc4(response.sessionBaseKey).apply(sealedSessionKey);
  }

  ByteWriter message;
  message.text(kMagic).u32le(kAuthenticateMessage).zeros(48).u32le(flags);
  if (withMic) message.bytes(kVersion).zeros(sizeof(Digest128));
  const bool fits = addPayload(message, kDomainField, toUtf16le(identity_.domain)) &&
                    addPayload(message, kUserField, toUtf16le(identity_.user)) &&
                    (identity_.workstation.empty() ||
                     addPayload(message, kWorkstationField, toUtf16le(identity_.workstation))) &&
                    addPayload(message, kLmField, kZeroLmResponse) &&
                    addPayload(message, kNtField, response.ntResponse) &&
                    addPayload(message, kSessionKeyField, sealedSessionKey);
  if (!fits) return {};
  if (withMic) {
    const Digest128 mic = hmacMd5(sessionKey, {negotiate_, challenge_, message.span()});
    std::ranges::copy(mic, message.mutableSpan().subspan(kMicOffset).begin());
  }

  client_ = deriveKeys(sessionKey, "client-to-server");
  server_ = deriveKeys(sessionKey, "server-to-client");
  sealsChecksum_ = flags & kKeyExchange;
  state_ = State::Established;
  return message.take();
}

NtlmContext::Direction NtlmContext::deriveKeys(const Digest128& sessionKey,
                                               std::string_view direction) {
  const auto derive = [&](std::string_view purpose) {
    ByteWriter label;
    label.text("session key to ").text(direction).text(purpose).text("key magic constant").u8(0);
    return md5({sessionKey, label.span()});
  };
  return {derive(" signing "), Rc4(derive(" sealing "))};
}

// Signs `data`. `toSeal` goes through the key stream first, as the checksum comes after the data.
NtlmContext::Signature NtlmContext::sign(Direction& direction, uint32_t sequence, ByteSpan data,
                                         MutableByteSpan toSeal) {
  Signature signature{1};
  const auto checksum = std::span(signature).subspan<kChecksumOffset, kChecksumSize>();
  const auto number = std::span(signature).subspan<kSequenceOffset>();
  for (size_t i = 0; i < number.size(); ++i) number[i] = static_cast<uint8_t>(sequence >> (8 * i));
  const Digest128 mac = hmacMd5(direction.signingKey, {number, data});
  std::copy_n(mac.begin(), kChecksumSize, checksum.begin());
  direction.sealing.apply(toSeal);
  if (sealsChecksum_) direction.sealing.apply(checksum);
  return signature;
}

Bytes NtlmContext::ntlm_encrypt_msg(ByteSpan data) {
  if (!ntlm_is_last_msg()) return {};
  Bytes sealed = toBytes(data);
  const Signature signature = sign(*client_, sequence_++, data, sealed);
  return ByteWriter().bytes(signature).bytes(sealed).take();
}

std::optional<NtlmContext::Signature> NtlmContext::ntlm_get_mic(ByteSpan data) {
  if (!ntlm_is_last_msg()) return std::nullopt;
  return sign(*client_, sequence_++, data, {});
}

std::optional<Bytes> NtlmContext::ntlm_decrypt_msg(ByteSpan sealed) {
  ByteReader in(sealed);
  const ByteSpan signature = in.bytes(kSignatureSize);
  if (!ntlm_is_last_msg() || !in.ok()) return std::nullopt;
  Bytes plain = toBytes(in.rest());
  server_->sealing.apply(plain);
  const uint32_t sequence = in.at(kSequenceOffset, sizeof(uint32_t)).u32le();
  if (!constantTimeEqual(signature, sign(*server_, sequence, plain, {}))) return std::nullopt;
  return plain;
}

}  // namespace zerb
