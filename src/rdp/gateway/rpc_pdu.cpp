#include "rdp/gateway/rpc_pdu.h"

namespace zerb::gateway {
namespace {

constexpr uint8_t kVersion = 5;
constexpr uint32_t kLittleEndianAscii = 0x10;
constexpr size_t kHeaderSize = 16;
constexpr size_t kLengthOffset = 8;
constexpr size_t kCallHeaderSize = 8;
constexpr size_t kTrailerSize = 8;
constexpr size_t kTrailerAlignment = 8;
constexpr uint16_t kMaxFragment = 4088;

constexpr uint8_t kFirstFragment = 0x01;
constexpr uint8_t kLastFragment = 0x02;
constexpr uint8_t kConcurrentMultiplexing = 0x10;

constexpr uint8_t kAuthNtlm = 10;
constexpr uint8_t kPacketIntegrity = 5;
constexpr uint32_t kAuthContextId = 1;

constexpr uint32_t kReceiveWindow = 256 * 1024;
constexpr uint32_t kLifetimeBytes = 1024 * 1024 * 1024;
constexpr uint32_t kKeepaliveMs = 300000;
constexpr uint32_t kToOutProxy = 3;
constexpr uint16_t kRtsOtherCommand = 0x0002;

enum RtsCommand : uint32_t {
  kReceiveWindowSize = 0,
  kFlowControlAck = 1,
  kCookie = 3,
  kChannelLifetime = 4,
  kClientKeepalive = 5,
  kRtsVersion = 6,
  kAssociationGroupId = 12,
  kDestination = 13,
};

// 44e265dd-7daf-42cd-8560-3cdb6e7a2729 version 1.3
constexpr uint8_t kTsProxyInterface[] = {0xDD, 0x65, 0xE2, 0x44, 0xAF, 0x7D, 0xCD, 0x42, 0x85, 0x60,
                                         0x3C, 0xDB, 0x6E, 0x7A, 0x27, 0x29, 1,    0,    3,    0};
// 8a885d04-1ceb-11c9-9fe8-08002b104860 version 2
constexpr uint8_t kNdrSyntax[] = {0x04, 0x5D, 0x88, 0x8A, 0xEB, 0x1C, 0xC9, 0x11, 0x9F, 0xE8,
                                  0x08, 0x00, 0x2B, 0x10, 0x48, 0x60, 2,    0,    0,    0};

// Writes the common header with its lengths still open, and returns where it starts.
size_t beginPdu(ByteWriter& out, PduType type, uint32_t callId = 0) {
  const bool binding = type == PduType::Bind || type == PduType::Auth3;
  const size_t start = out.size();
  out.u8(kVersion).u8(0).u8(static_cast<uint8_t>(type));
  out.u8(kFirstFragment | kLastFragment | (binding ? kConcurrentMultiplexing : 0));
  out.u32le(kLittleEndianAscii).u16le(0).u16le(0).u32le(callId);
  return start;
}

// Fills in the lengths, counting an authentication value that is still to come.
void endPdu(ByteWriter& out, size_t start, size_t authLength = 0) {
  out.patchU16le(start + kLengthOffset, static_cast<uint16_t>(out.size() - start + authLength));
  out.patchU16le(start + kLengthOffset + 2, static_cast<uint16_t>(authLength));
}

void endWithTrailer(ByteWriter& out, size_t start, size_t authLength) {
  const auto padding = static_cast<uint8_t>((start - out.size()) % kTrailerAlignment);
  out.zeros(padding).u8(kAuthNtlm).u8(kPacketIntegrity).u8(padding).u8(0).u32le(kAuthContextId);
  endPdu(out, start, authLength);
}

size_t beginRts(ByteWriter& out, uint16_t flags, uint16_t commands) {
  const size_t start = beginPdu(out, PduType::Rts);
  out.u16le(flags).u16le(commands);
  return start;
}

// Splits what follows the common header. False when its lengths contradict one another.
bool parseBody(ByteReader in, size_t authLength, Pdu& pdu) {
  const size_t authSize = authLength == 0 ? 0 : kTrailerSize + authLength;
  if (authSize > in.remaining()) return false;
  ByteReader body = in.nested(in.remaining() - authSize);
  size_t padding = 0;
  if (authLength != 0) {
    ByteReader trailer = in.nested(kTrailerSize);
    trailer.skip(2);
    padding = trailer.u8();
    pdu.authValue = in.rest();
  }
  if (pdu.type != PduType::Response && pdu.type != PduType::Fault) return true;
  body.skip(kCallHeaderSize);
  if (!body.ok() || padding > body.remaining()) return false;
  pdu.stub = body.bytes(body.remaining() - padding);
  return true;
}

}  // namespace

FramedPdu parsePdu(ByteReader received) {
  using State = FramedPdu::State;
  const uint8_t version = received.u8();
  received.skip(1);
  Pdu pdu{.type = static_cast<PduType>(received.u8())};
  pdu.lastFragment = received.u8() & kLastFragment;
  received.skip(4);
  pdu.length = received.u16le();
  const size_t authLength = received.u16le();
  pdu.callId = received.u32le();
  if (!received.ok()) return {State::Incomplete};
  if (version != kVersion || pdu.length < kHeaderSize || pdu.length > kMaxPdu) {
    return {State::Malformed};
  }
  const ByteReader body = received.nested(pdu.length - kHeaderSize);
  if (!body.ok()) return {State::Incomplete};
  if (!parseBody(body, authLength, pdu)) return {State::Malformed};
  return {State::Complete, pdu};
}

Cookies Cookies::draw() {
  Cookies cookies;
  for (Cookie* cookie :
       {&cookies.connection, &cookies.inChannel, &cookies.outChannel, &cookies.associationGroup}) {
    fillRandom(*cookie);
  }
  return cookies;
}

void writeConnB1(ByteWriter& out, const Cookies& cookies) {
  const size_t start = beginRts(out, 0, 6);
  out.u32le(kRtsVersion).u32le(1);
  out.u32le(kCookie).bytes(cookies.connection);
  out.u32le(kCookie).bytes(cookies.inChannel);
  out.u32le(kChannelLifetime).u32le(kLifetimeBytes);
  out.u32le(kClientKeepalive).u32le(kKeepaliveMs);
  out.u32le(kAssociationGroupId).bytes(cookies.associationGroup);
  endPdu(out, start);
}

void writeConnA1(ByteWriter& out, const Cookies& cookies) {
  const size_t start = beginRts(out, 0, 4);
  out.u32le(kRtsVersion).u32le(1);
  out.u32le(kCookie).bytes(cookies.connection);
  out.u32le(kCookie).bytes(cookies.outChannel);
  out.u32le(kReceiveWindowSize).u32le(kReceiveWindow);
  endPdu(out, start);
}

void writeFlowControlAck(ByteWriter& out, const Cookies& cookies, uint32_t bytesReceived) {
  const size_t start = beginRts(out, kRtsOtherCommand, 2);
  out.u32le(kDestination).u32le(kToOutProxy);
  out.u32le(kFlowControlAck).u32le(bytesReceived).u32le(kReceiveWindow).bytes(cookies.outChannel);
  endPdu(out, start);
}

void writeBind(ByteWriter& out, ByteSpan negotiate) {
  const size_t start = beginPdu(out, PduType::Bind);
  out.u16le(kMaxFragment).u16le(kMaxFragment).u32le(0);
  // One presentation context, number 0, with one transfer syntax.
  out.u32le(1).u16le(0).u16le(1).bytes(kTsProxyInterface).bytes(kNdrSyntax);
  endWithTrailer(out, start, negotiate.size());
  out.bytes(negotiate);
}

void writeAuth3(ByteWriter& out, ByteSpan authenticate) {
  const size_t start = beginPdu(out, PduType::Auth3);
  out.zeros(4);
  endWithTrailer(out, start, authenticate.size());
  out.bytes(authenticate);
}

bool writeRequest(ByteWriter& out, uint32_t callId, uint16_t opnum, Pieces stub,
                  NtlmContext& ntlm) {
  size_t stubLength = 0;
  for (const ByteSpan piece : stub) stubLength += piece.size();
  const size_t start = beginPdu(out, PduType::Request, callId);
  out.u32le(static_cast<uint32_t>(stubLength)).u16le(0).u16le(opnum);
  for (const ByteSpan piece : stub) out.bytes(piece);
  endWithTrailer(out, start, NtlmContext::kSignatureSize);
  if (out.size() - start + NtlmContext::kSignatureSize > kMaxFragment) return false;
  const auto signature = ntlm.ntlm_get_mic(out.span().subspan(start));
  if (signature) out.bytes(*signature);
  return signature.has_value();
}

}  // namespace zerb::gateway
