#include "rdp/auth/kerberos_messages.h"

#include <algorithm>
#include <ctime>

#include "base/clock.h"
#include "crypto/ber.h"

namespace zerb::krb {
namespace {

using ber::field;
using ber::findField;
using ber::fixedInteger;
using ber::integer;
using ber::octetString;
using ber::sequence;

constexpr uint32_t kProtocolVersion = 5;
constexpr uint32_t kRc4Hmac = 23;
constexpr std::string_view kFarFuture = "20370913024805Z";

constexpr uint32_t kAsOptions = 0x40810010;   // Forwardable, renewable, canonicalize, renewable-ok.
constexpr uint32_t kTgsOptions = 0x40810000;  // The same without renewable-ok.
constexpr uint32_t kEncTicketInSessionKey = 0x00000008;
constexpr uint32_t kApOptions = 0x60000000;  // Use-session-key, mutual-required.
constexpr uint32_t kGssFlags = 0x3E;  // Mutual, replay, sequence, confidentiality, integrity.

enum NameType : uint32_t { kPrincipal = 1, kServiceInstance = 2 };
enum PaType : uint32_t { kPaTgsRequest = 1, kPaTimestamp = 2, kPaPacRequest = 128 };
enum AdType : uint32_t { kAdIfRelevant = 1, kAdEtypeNegotiation = 129, kAdApOptions = 143 };
enum ChecksumType : uint32_t { kRsaMd5 = 7, kGssChecksum = 0x8003 };
enum TokenId : uint16_t {
  kApRequestToken = 0x0100,
  kApReplyToken = 0x0200,
  kTgtRequestToken = 0x0400,
  kTgtReplyToken = 0x0401,
};
enum NegotiationState : uint32_t { kAcceptCompleted = 0, kAcceptIncomplete = 1 };

constexpr ber::Tag kGssFrame = ber::application(0);
constexpr ber::Tag kTicket = ber::application(1);
constexpr ber::Tag kAuthenticator = ber::application(2);
constexpr ber::Tag kAsReplyPart = ber::application(25);
constexpr ber::Tag kTgsReplyPart = ber::application(26);
constexpr ber::Tag kApReplyPart = ber::application(27);

// Object identifiers, with their tag and length.
constexpr uint8_t kSpnego[] = {0x06, 0x06, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x02};
constexpr uint8_t kUserToUser[] = {0x06, 0x0A, 0x2A, 0x86, 0x48, 0x86,
                                   0xF7, 0x12, 0x01, 0x02, 0x02, 0x03};
constexpr uint8_t kMechanismList[] = {
    0x30, 0x2E,                                                              //
    0x06, 0x09, 0x2A, 0x86, 0x48, 0x82, 0xF7, 0x12, 0x01, 0x02, 0x02,        // 1.2.840.48018.1.2.2
    0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x12, 0x01, 0x02, 0x02,        // 1.2.840.113554.1.2.2
    0x06, 0x0A, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x02, 0x1E,  // NEGOEX
    0x06, 0x0A, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x02, 0x0A,  // NTLM
};

constexpr ber::Tag tagOf(MessageType type) {
  return ber::application(static_cast<uint8_t>(type));
}

Bytes typeNumber(MessageType type) {
  return integer(static_cast<uint32_t>(type));
}

Bytes generalString(std::string_view text) {
  return ber::element(ber::kGeneralString, {asBytes(text)});
}

Bytes generalizedTime(std::string_view text) {
  return ber::element(ber::kGeneralizedTime, {asBytes(text)});
}

Bytes optionBits(uint32_t bits) {
  return ber::element(ber::kBitString, {ByteWriter().u8(0).u32be(bits).span()});
}

Bytes principalName(NameType type, std::initializer_list<ByteSpan> parts) {
  return sequence({field(0, integer(type)), field(1, sequence(parts))});
}

Bytes userName(const std::string& user) {
  return principalName(kPrincipal, {generalString(user)});
}

Bytes serviceName(std::string_view service, const std::string& instance) {
  return principalName(kServiceInstance, {generalString(service), generalString(instance)});
}

// The shape of a checksum, a key and an element of authorization data.
Bytes typedOctets(ByteSpan type, ByteSpan value) {
  return sequence({field(0, type), field(1, octetString(value))});
}

Bytes paData(PaType type, ByteSpan value) {
  return sequence({field(1, integer(type)), field(2, octetString(value))});
}

Bytes krb_inner_encyption(const Key& key, KeyUsage usage, ByteSpan plain) {
  return sequence(
      {field(0, integer(kRc4Hmac)), field(2, octetString(rc4_hmac_encrypt(key, usage, plain)))});
}

Bytes krb_kdc_req(MessageType type, ByteSpan padata, ByteSpan body) {
  return ber::element(tagOf(type),
                      {sequence({field(1, integer(kProtocolVersion)), field(2, typeNumber(type)),
                                 field(3, padata), field(4, body)})});
}

// The fields in which the two authenticators differ; the optional ones come with their tags.
struct AuthenticatorFields {
  Bytes checksum;
  std::string time;
  Bytes subkey = {};
  uint32_t sequence = 0;
  Bytes authorizationData = {};
};

Bytes krb_fill_ap_req(const Credential& credential, uint32_t options, KeyUsage usage,
                      const AuthenticatorFields& own) {
  const Bytes authenticator = ber::element(
      kAuthenticator,
      {sequence({field(0, integer(kProtocolVersion)), field(1, generalString(credential.realm)),
                 field(2, userName(credential.user)), field(3, own.checksum),
                 field(4, integer(kMicroseconds)), field(5, generalizedTime(own.time)), own.subkey,
                 field(7, fixedInteger(own.sequence, 4)), own.authorizationData})});
  const Bytes fields =
      sequence({field(0, integer(kProtocolVersion)), field(1, typeNumber(MessageType::ApRequest)),
                field(2, optionBits(options)), field(3, credential.ticket),
                field(4, krb_inner_encyption(credential.sessionKey, usage, authenticator))});
  return ber::element(tagOf(MessageType::ApRequest), {fields});
}

Bytes authorizationData() {
  constexpr uint8_t kChannelBindingsSupported[] = {0x00, 0x40, 0x00, 0x00};
  const Bytes relevant =
      sequence({typedOctets(integer(kAdEtypeNegotiation), sequence({integer(kRc4Hmac)})),
                typedOctets(integer(kAdApOptions), kChannelBindingsSupported)});
  return sequence({typedOctets(integer(kAdIfRelevant), relevant)});
}

Bytes mechanismToken(TokenId id, ByteSpan message) {
  return octetString(frameToken(ByteWriter().u16be(id).bytes(message).span()));
}

Bytes negTokenResp(NegotiationState state, ByteSpan token) {
  return field(1, sequence({field(0, integer(state, ber::kEnumerated)), token}));
}

std::optional<uint32_t> integerField(ByteReader fields, uint8_t number) {
  ByteReader in = findField(fields, number);
  const uint32_t value = ber::readInteger(in);
  return in.ok() ? std::optional(value) : std::nullopt;
}

std::optional<ByteSpan> bytesField(ByteReader fields, uint8_t number, ber::Tag tag) {
  ByteReader in = findField(fields, number);
  const ByteSpan value = ber::readBytes(in, tag);
  return in.ok() ? std::optional(value) : std::nullopt;
}

// The value of a key or of sealed data, which must be RC4-HMAC.
std::optional<ByteSpan> rc4Value(ByteReader in, uint8_t valueField) {
  const ByteReader fields = ber::enter(in, ber::kSequence);
  if (integerField(fields, 0) != kRc4Hmac) return std::nullopt;
  return bytesField(fields, valueField, ber::kOctetString);
}

std::optional<ByteSpan> readSealedData(ByteReader in) {
  return rc4Value(in, 2);
}

std::optional<Key> readKey(ByteReader in) {
  const std::optional<ByteSpan> value = rc4Value(in, 1);
  Key key;
  if (!value || value->size() != key.size()) return std::nullopt;
  std::ranges::copy(*value, key.begin());
  return key;
}

// The message inside a NegTokenResp; a failed reader unless it has the expected token id.
ByteReader responseToken(ByteReader in, TokenId expected) {
  const ByteReader response = findField(ber::descend(in, {ber::context(1), ber::kSequence}), 2);
  ByteReader token = unframeToken(ber::descend(response, {ber::kOctetString}));
  if (token.u16be() != expected) token.fail();
  return token;
}

}  // namespace

std::string krbGetTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::wallNow());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  return {text, std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc)};
}

Bytes asRequest(const std::string& user, const std::string& realm, uint32_t nonce,
                const std::optional<Key>& passwordKey) {
  Bytes timestamp;
  if (passwordKey) {
    const Bytes now =
        sequence({field(0, generalizedTime(krbGetTime())), field(1, integer(kMicroseconds))});
    timestamp = paData(kPaTimestamp, krb_inner_encyption(*passwordKey, KeyUsage::Timestamp, now));
  }
  const Bytes pacRequest = paData(kPaPacRequest, sequence({field(0, ber::boolean(true))}));
  const Bytes body =
      sequence({field(0, optionBits(kAsOptions)), field(1, userName(user)),
                field(2, generalString(realm)), field(3, serviceName("krbtgt", realm)),
                field(5, generalizedTime(kFarFuture)), field(6, generalizedTime(kFarFuture)),
                field(7, fixedInteger(nonce, 4)), field(8, sequence({integer(kRc4Hmac)}))});
  return krb_kdc_req(MessageType::AsRequest, sequence({timestamp, pacRequest}), body);
}

Bytes tgsRequest(const Credential& ticketGranting, const std::string& host, uint32_t nonce,
                 ByteSpan serverTicket) {
  const bool userToUser = !serverTicket.empty();
  const Bytes body =
      sequence({field(0, optionBits(kTgsOptions | (userToUser ? kEncTicketInSessionKey : 0))),
                field(2, generalString(ticketGranting.realm)),
                field(3, serviceName("TERMSRV", host)), field(5, generalizedTime(kFarFuture)),
                field(7, fixedInteger(nonce, 4)), field(8, sequence({integer(kRc4Hmac)})),
                userToUser ? field(11, sequence({serverTicket})) : Bytes()});
  const Bytes proof = krb_fill_ap_req(ticketGranting, 0, KeyUsage::TgsAuthenticator,
                                      {.checksum = typedOctets(integer(kRsaMd5), md5({body})),
                                       .time = krbGetTime(),
                                       .sequence = krb_nonce()});
  return krb_kdc_req(MessageType::TgsRequest, sequence({paData(kPaTgsRequest, proof)}), body);
}

std::optional<KdcReply> krb_kdc_rep_parser(ByteReader in) {
  const ber::Tag tag = ber::peekTag(in);
  const ByteReader fields = ber::descend(in, {tag, ber::kSequence});
  const uint32_t number = integerField(fields, 1).value_or(0);
  const auto type = static_cast<MessageType>(number);
  if (integerField(fields, 0) != kProtocolVersion || number > UINT8_MAX || tagOf(type) != tag) {
    return std::nullopt;
  }
  if (type == MessageType::Error) {
    const std::optional<uint32_t> code = integerField(fields, 6);
    if (!code) return std::nullopt;
    return KdcReply{.type = type, .errorCode = *code};
  }
  if (type != MessageType::AsReply && type != MessageType::TgsReply) return std::nullopt;
  const ByteReader ticket = findField(fields, 5);
  const auto realm =
      bytesField(ber::descend(ticket, {kTicket, ber::kSequence}), 1, ber::kGeneralString);
  const std::optional<ByteSpan> sealedPart = readSealedData(findField(fields, 6));
  if (!realm || !sealedPart) return std::nullopt;
  return KdcReply{.type = type,
                  .ticket = ticket.peek(),
                  .ticketRealm = std::string(asText(*realm)),
                  .sealedPart = *sealedPart};
}

std::optional<KdcReplyPart> rep_parser_enc_part(ByteReader in) {
  // Some centres label the part of an AS-REP as that of a TGS-REP.
  const ber::Tag tag = ber::peekTag(in) == kAsReplyPart ? kAsReplyPart : kTgsReplyPart;
  const ByteReader fields = ber::descend(in, {tag, ber::kSequence});
  const std::optional<Key> key = readKey(findField(fields, 0));
  const std::optional<uint32_t> nonce = integerField(fields, 2);
  if (!key || !nonce) return std::nullopt;
  return KdcReplyPart{*key, *nonce};
}

Bytes krb_extra_msg_auth(const std::string& host) {
  const Bytes request =
      sequence({field(0, integer(kProtocolVersion)), field(1, typeNumber(MessageType::TgtRequest)),
                field(2, serviceName("TERMSRV", host))});
  const Bytes negTokenInit =
      sequence({field(0, kMechanismList), field(2, mechanismToken(kTgtRequestToken, request))});
  return ber::element(kGssFrame, {kSpnego, field(0, negTokenInit)});
}

Bytes krb_ap_req(const Credential& service, const Authenticator& authenticator) {
  constexpr uint32_t kBindingsSize = 16;
  const Bytes checksum =
      ByteWriter().u32le(kBindingsSize).zeros(kBindingsSize).u32le(kGssFlags).take();
  const Bytes request =
      krb_fill_ap_req(service, kApOptions, KeyUsage::ApAuthenticator,
                      {.checksum = typedOctets(fixedInteger(kGssChecksum, 4), checksum),
                       .time = authenticator.time,
                       .subkey = field(6, typedOctets(integer(kRc4Hmac), authenticator.subkey)),
                       .sequence = authenticator.sequence,
                       .authorizationData = field(8, authorizationData())});
  return negTokenResp(kAcceptIncomplete, field(2, mechanismToken(kApRequestToken, request)));
}

Bytes krb_extra_msg(const Key& key, uint32_t sequence) {
  const Bytes mic = frameToken(KRB_GSS_GETMIC(key, sequence, kMechanismList));
  return negTokenResp(kAcceptCompleted, field(3, octetString(mic)));
}

std::optional<ByteSpan> parseTgtReplyToken(ByteReader in) {
  const ByteReader fields = ber::descend(responseToken(in, kTgtReplyToken), {ber::kSequence});
  const ByteReader ticket = findField(fields, 2);
  if (!ber::descend(ticket, {kTicket}).ok()) return std::nullopt;
  return ticket.peek();
}

std::optional<ByteSpan> parseApReplyToken(ByteReader in) {
  const ByteReader fields =
      ber::descend(responseToken(in, kApReplyToken), {tagOf(MessageType::ApReply), ber::kSequence});
  if (integerField(fields, 1) != static_cast<uint32_t>(MessageType::ApReply)) return std::nullopt;
  return readSealedData(findField(fields, 2));
}

std::optional<ApReplyPart> rep_parser_ap_rep_enc_part(ByteReader in) {
  const ByteReader fields = ber::descend(in, {kApReplyPart, ber::kSequence});
  const std::optional<ByteSpan> time = bytesField(fields, 0, ber::kGeneralizedTime);
  const std::optional<uint32_t> microseconds = integerField(fields, 1);
  const ByteReader subkeyField = findField(fields, 2);
  const std::optional<Key> subkey = readKey(subkeyField);
  if (!time || !microseconds || (subkeyField.ok() && !subkey)) return std::nullopt;
  return ApReplyPart{std::string(asText(*time)), *microseconds, subkey};
}

Bytes frameToken(ByteSpan token) {
  return ber::element(kGssFrame, {kUserToUser, token});
}

ByteReader unframeToken(ByteReader in) {
  ByteReader token = ber::enter(in, kGssFrame);
  ber::enter(token, ber::kObjectIdentifier);
  return token;
}

}  // namespace zerb::krb
