// The lowest layer: TPKT framing, X.224, and the negotiation of the security protocol
// (MS-RDPBCGR 2.2.1.1 and 2.2.1.2).
#pragma once

#include <optional>
#include <string_view>

#include "rdp/pdu.h"

namespace zerb::rdpcore {

// The first byte of a slow-path frame. That of a fast-path frame has its low two bits clear.
inline constexpr uint8_t kTpktVersion = 3;
inline constexpr size_t kTpktHeaderSize = 4;

enum class NegotiationFailure : uint32_t {
  TlsRequired = 1,
  TlsNotAllowed = 2,
  NoCertificate = 3,
  InconsistentFlags = 4,
  CredsspRequired = 5,
  ClientCertificateRequired = 6,
};

struct ConnectionConfirm {
  uint32_t selectedProtocol = 0;
  std::optional<NegotiationFailure> failure;
};

// Writes the whole frame. `user` goes into the cookie by which load balancers route.
void writeConnectionRequest(rdp_pdu& pdu, std::string_view user, uint32_t requestedProtocols);

// Nothing unless `frame` is a connection confirm.
std::optional<ConnectionConfirm> readConnectionConfirm(ByteReader frame);

// Puts the TPKT and X.224 data headers in front.
void x224_packer(rdp_pdu& pdu);

enum class X224Type { Data, DisconnectRequest, Other };

// Reads the TPKT and X.224 headers of a slow-path frame.
X224Type readX224Header(ByteReader& frame);

// Gathers the server's byte stream into whole slow-path and fast-path frames.
class FrameBuffer {
 public:
  // Where to receive to; never empty once next() has returned nothing. Ends the last frame's life.
  MutableByteSpan room();
  void commit(size_t count) { end_ += count; }

  // The next whole frame, which may be decrypted in place.
  std::optional<MutableByteSpan> next();

  // The bytes are no frames at all.
  bool damaged() const { return damaged_; }

 private:
  static constexpr size_t kMaxFrameSize = 0xFFFF;

  Bytes buffer_ = Bytes(2 * kMaxFrameSize);
  size_t begin_ = 0;
  size_t end_ = 0;
  bool damaged_ = false;
};

}  // namespace zerb::rdpcore
