// The PDUs of RPC over HTTP (MS-RPCH, MS-RPCE) that the gateway tunnel sends and reads. Writers
// append one whole PDU to `out`; parsed views point into their input.
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"
#include "crypto/ntlm.h"

namespace zerb::gateway {

constexpr size_t kMaxPdu = 4096;
constexpr size_t kConnA3Size = 28;
constexpr size_t kConnC2Size = 44;

enum class PduType : uint8_t {
  Request = 0,
  Response = 2,
  Fault = 3,
  Bind = 11,
  BindAck = 12,
  Auth3 = 16,
  Rts = 20,
};

struct Pdu {
  PduType type = PduType::Rts;
  bool lastFragment = false;
  uint32_t callId = 0;
  size_t length = 0;
  ByteSpan stub = {};  // Of a response or fault, without padding.
  ByteSpan authValue = {};
};

struct FramedPdu {
  enum class State { Incomplete, Complete, Malformed };

  State state = State::Incomplete;
  Pdu pdu = {};
};

// Parses the PDU at the start of what has been received so far.
FramedPdu parsePdu(ByteReader received);

// The random names of a virtual connection and its channels.
struct Cookies {
  using Cookie = std::array<uint8_t, 16>;

  static Cookies draw();

  Cookie connection;
  Cookie inChannel;
  Cookie outChannel;
  Cookie associationGroup;
};

void writeConnB1(ByteWriter& out, const Cookies& cookies);
void writeConnA1(ByteWriter& out, const Cookies& cookies);
void writeFlowControlAck(ByteWriter& out, const Cookies& cookies, uint32_t bytesReceived);
void writeBind(ByteWriter& out, ByteSpan negotiate);
void writeAuth3(ByteWriter& out, ByteSpan authenticate);

// A signed request whose stub is the pieces joined. False, leaving `out` unfit to send, when it is
// too long for one fragment or cannot be signed.
[[nodiscard]] bool writeRequest(ByteWriter& out, uint32_t callId, uint16_t opnum, Pieces stub,
                                NtlmContext& ntlm);

}  // namespace zerb::gateway
