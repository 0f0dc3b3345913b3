#include "rdp/mcs.h"

#include <array>

#include "crypto/ber.h"
#include "rdp/per.h"

namespace zerb::rdpcore {
namespace {

constexpr ber::Tag kConnectInitial = ber::application(101);
constexpr ber::Tag kConnectResponse = ber::application(102);

// These take the top six bits of a message's first byte.
enum class DomainPdu : uint8_t {
  ErectDomainRequest = 1,
  DisconnectUltimatum = 8,
  AttachUserRequest = 10,
  AttachUserConfirm = 11,
  ChannelJoinRequest = 14,
  ChannelJoinConfirm = 15,
  SendDataRequest = 25,
  SendDataIndication = 26,
};

// User ids travel as their distance from the lowest one.
constexpr uint16_t kFirstUserId = 1001;
constexpr uint8_t kHighPriorityUnsegmented = 0x70;

constexpr uint8_t choice(DomainPdu type) {
  return uint8_t(uint8_t(type) << 2);
}
DomainPdu readChoice(ByteReader& in) {
  return DomainPdu(in.u8() >> 2);
}

// Channels, users, tokens, priorities, throughput, height, PDU size and protocol version.
using DomainParameters = std::array<uint16_t, 8>;
constexpr DomainParameters kTarget{34, 2, 0, 1, 0, 1, 65535, 2};
constexpr DomainParameters kMinimum{1, 1, 1, 1, 0, 1, 1056, 2};
constexpr DomainParameters kMaximum{65535, 64535, 65535, 1, 0, 1, 65535, 2};

Bytes encode(const DomainParameters& parameters) {
  Bytes fields;
  for (const uint16_t value : parameters) {
    append(fields, ber::fixedInteger(value, value > 0xFF ? 2 : 1));
  }
  return ber::sequence({fields});
}

}  // namespace

void mcs_write_connect_initial(rdp_pdu& pdu, ByteSpan conferenceRequest) {
  const Bytes domainSelector = ber::octetString(Bytes{1});
  pdu.pdu_init().bytes(ber::element(
      kConnectInitial, {domainSelector, domainSelector, ber::boolean(true), encode(kTarget),
                        encode(kMinimum), encode(kMaximum), ber::octetString(conferenceRequest)}));
}

void writeErectDomainRequest(rdp_pdu& pdu) {
  // Height and interval, each a one-byte integer of zero.
  pdu.pdu_init().u8(choice(DomainPdu::ErectDomainRequest)).u8(1).u8(0).u8(1).u8(0);
}

void writeAttachUserRequest(rdp_pdu& pdu) {
  pdu.pdu_init().u8(choice(DomainPdu::AttachUserRequest));
}

void writeChannelJoinRequest(rdp_pdu& pdu, uint16_t userChannelId, uint16_t channelId) {
  ByteWriter& out = pdu.pdu_init();
  out.u8(choice(DomainPdu::ChannelJoinRequest));
  out.u16be(userChannelId - kFirstUserId).u16be(channelId);
}

void writeDisconnectUltimatum(rdp_pdu& pdu) {
  // The reason "user requested" is three bits that straddle the two bytes.
  pdu.pdu_init().u8(choice(DomainPdu::DisconnectUltimatum) | 0x01).u8(0x80);
}

void mcs_packer(rdp_pdu& pdu, uint16_t userChannelId, uint16_t channelId) {
  const size_t length = pdu.size();
  pdu.prepend([&](ByteWriter& out) {
    out.u8(choice(DomainPdu::SendDataRequest));
    out.u16be(userChannelId - kFirstUserId).u16be(channelId).u8(kHighPriorityUnsegmented);
    writePerLength(out, length);
  });
}

std::optional<ByteSpan> readConnectResponse(ByteReader in) {
  ByteReader response = ber::enter(in, kConnectResponse);
  const uint32_t result = ber::readInteger(response, ber::kEnumerated);
  ber::skip(response);  // connect id
  ber::skip(response);  // domain parameters
  const ByteSpan userData = ber::readBytes(response);
  if (!response.ok() || result != 0) return std::nullopt;
  return userData;
}

std::optional<uint16_t> readAttachUserConfirm(ByteReader in) {
  if (readChoice(in) != DomainPdu::AttachUserConfirm || in.u8() != 0) return std::nullopt;
  const uint16_t userChannelId = in.u16be() + kFirstUserId;
  return in.ok() ? std::optional(userChannelId) : std::nullopt;
}

std::optional<uint16_t> readChannelJoinConfirm(ByteReader in) {
  if (readChoice(in) != DomainPdu::ChannelJoinConfirm || in.u8() != 0) return std::nullopt;
  in.skip(2);  // our user id
  const uint16_t channelId = in.u16be();
  return in.ok() ? std::optional(channelId) : std::nullopt;
}

std::optional<uint16_t> readSendDataIndication(ByteReader& in) {
  if (readChoice(in) != DomainPdu::SendDataIndication) return std::nullopt;
  in.skip(2);  // sender
  const uint16_t channelId = in.u16be();
  in.skip(1);  // priority and segmentation
  // The data always runs to the end of the frame.
  readPerLength(in);
  return in.ok() ? std::optional(channelId) : std::nullopt;
}

bool isDisconnectUltimatum(ByteReader in) {
  return readChoice(in) == DomainPdu::DisconnectUltimatum;
}

}  // namespace zerb::rdpcore
