// The multipoint communication service (T.125), as much of it as RDP uses: one domain, one user,
// and channels to join and send on (MS-RDPBCGR 2.2.1.3 to 2.2.1.9).
#pragma once

#include <optional>

#include "rdp/pdu.h"

namespace zerb::rdpcore {

// Each of these starts `pdu` afresh and leaves it ready for x224_packer.
void mcs_write_connect_initial(rdp_pdu& pdu, ByteSpan conferenceRequest);
void writeErectDomainRequest(rdp_pdu& pdu);
void writeAttachUserRequest(rdp_pdu& pdu);
void writeChannelJoinRequest(rdp_pdu& pdu, uint16_t userChannelId, uint16_t channelId);
void writeDisconnectUltimatum(rdp_pdu& pdu);

// Puts the header of a send data request in front.
void mcs_packer(rdp_pdu& pdu, uint16_t userChannelId, uint16_t channelId);

// The readers start behind the X.224 header, and give nothing for a refusal or another message.

// The conference response inside.
std::optional<ByteSpan> readConnectResponse(ByteReader in);
// The user's channel id.
std::optional<uint16_t> readAttachUserConfirm(ByteReader in);
// The channel that was joined.
std::optional<uint16_t> readChannelJoinConfirm(ByteReader in);
// The channel id; `in` is left at the data.
std::optional<uint16_t> readSendDataIndication(ByteReader& in);

bool isDisconnectUltimatum(ByteReader in);

}  // namespace zerb::rdpcore
