/*
 * Builds and reads the outermost headers of the connection and cuts the received byte stream into
 * frames. Outgoing headers are prepended from the inside out, because each length must count what
 * already follows it. For incoming data, the caller fills the space that room() gives, reports it
 * with commit(), and calls next() until it returns nothing.
 */
#include "rdp/x224.h"

#include <algorithm>

#include "rdp/per.h"

namespace zerb::rdpcore {
namespace {

constexpr uint8_t kConnectionRequest = 0xE0;
constexpr uint8_t kConnectionConfirm = 0xD0;
constexpr uint8_t kDisconnectRequest = 0x80;
constexpr uint8_t kData = 0xF0;
constexpr uint8_t kEndOfTransmission = 0x80;

constexpr uint8_t kNegotiationRequest = 1;
constexpr uint8_t kNegotiationResponse = 2;
constexpr uint8_t kNegotiationFailure = 3;
constexpr uint16_t kNegotiationSize = 8;

// The cookie is only a routing hint, and load balancers expect it cut to this length.
constexpr size_t kCookieNameLength = 9;

void prependTpkt(rdp_pdu& pdu) {
  // The length counts the four header bytes too, and must fit 16 bits.
  const auto length = uint16_t(kTpktHeaderSize + pdu.size());
  pdu.prepend([&](ByteWriter& out) { out.u8(kTpktVersion).u8(0).u16be(length); });
}

}  // namespace

void writeConnectionRequest(rdp_pdu& pdu, std::string_view user, uint32_t requestedProtocols) {
  ByteWriter& out = pdu.pdu_init();
  out.u8(kConnectionRequest).zeros(5);  // references and class
  const std::string_view name = user.substr(0, kCookieNameLength);
  const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
  // One character outside printable ASCII drops the whole cookie; a line break in the name would
  // otherwise end the cookie early.
  if (!name.empty() && std::all_of(name.begin(), name.end(), printable)) {
    out.text("Cookie: mstshash=").text(name).text("\r\n");
  }
  out.u8(kNegotiationRequest).u8(0).u16le(kNegotiationSize).u32le(requestedProtocols);

  // Counts the bytes after the length byte itself. With a full cookie that is 6 + 17 + 9 + 2 + 8 =
  // 42, so one byte is enough.
  const auto length = uint8_t(pdu.size());
  pdu.prepend([&](ByteWriter& header) { header.u8(length); });
  prependTpkt(pdu);
}

std::optional<ConnectionConfirm> readConnectionConfirm(ByteReader frame) {
  frame.skip(kTpktHeaderSize + 1);
  if ((frame.u8() & 0xF0) != kConnectionConfirm) return std::nullopt;
  frame.skip(5);
  // A server from before the negotiation existed adds nothing, and speaks standard security.
  if (frame.ok() && frame.empty()) return ConnectionConfirm{};

  const uint8_t type = frame.u8();
  frame.skip(3);  // flags and length
  const uint32_t value = frame.u32le();
  if (!frame.ok()) return std::nullopt;
  if (type == kNegotiationResponse) return ConnectionConfirm{.selectedProtocol = value};
  if (type == kNegotiationFailure) return ConnectionConfirm{.failure = NegotiationFailure{value}};
  return std::nullopt;
}

void x224_packer(rdp_pdu& pdu) {
  pdu.prepend([](ByteWriter& out) { out.u8(2).u8(kData).u8(kEndOfTransmission); });
  prependTpkt(pdu);
}

X224Type readX224Header(ByteReader& frame) {
  if (frame.u8() != kTpktVersion) return X224Type::Other;
  frame.skip(kTpktHeaderSize - 1);
  switch (frame.nested(frame.u8()).u8()) {
    case kData: return X224Type::Data;
    case kDisconnectRequest: return X224Type::DisconnectRequest;
    default: return X224Type::Other;
  }
}

MutableByteSpan FrameBuffer::room() {
  // Moves unread bytes to the front only when needed. An unfinished frame holds fewer than 65,535
  // bytes and starts below that offset, so it always ends short of the buffer's 131,070 bytes and
  // leaves room.
  if (begin_ == end_ || begin_ >= kMaxFrameSize) {
    std::copy(buffer_.begin() + begin_, buffer_.begin() + end_, buffer_.begin());
    end_ -= std::exchange(begin_, 0);
  }
  return MutableByteSpan(buffer_).subspan(end_);
}

std::optional<MutableByteSpan> FrameBuffer::next() {
  const MutableByteSpan received = MutableByteSpan(buffer_).subspan(begin_, end_ - begin_);
  ByteReader header(received);
  const uint8_t first = header.u8();
  if (first == kTpktVersion) header.skip(1);
  const size_t length = first == kTpktVersion ? header.u16be() : readPerLength(header);
  // Too few bytes for the length yet: nothing is consumed, and the next call reads the header
  // again.
  if (!header.ok()) return std::nullopt;

  // In both forms the length counts the header, so one smaller than the bytes just read is
  // impossible. Refusing it also means that begin_ moves forward with every frame returned.
  damaged_ = (first != kTpktVersion && (first & 0x03) != 0) || length < header.position();
  if (damaged_ || length > received.size()) return std::nullopt;
  begin_ += length;
  return received.first(length);
}

}  // namespace zerb::rdpcore
