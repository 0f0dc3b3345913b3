// The conference request and response (T.124), in which client and server exchange their basic
// settings (MS-RDPBCGR 2.2.1.3 and 2.2.1.4).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "rdp/channel_layer.h"
#include "rdp/client_settings.h"
#include "rdp/standard_security.h"

namespace zerb::rdpcore {

struct ServerData {
  EncryptionMethod encryptionMethod = EncryptionMethod::None;
  Bytes serverRandom;
  Bytes certificate;
  uint16_t ioChannelId = 1003;
  // In the order announced, but not necessarily as many.
  std::vector<uint16_t> channelIds;
};

Bytes writeConferenceRequest(const ClientSettings& settings, uint32_t selectedProtocol,
                             std::span<const ChannelDefinition> channels);

// Data blocks of unknown types are skipped. Nothing for a refusal or damaged data.
std::optional<ServerData> readConferenceResponse(ByteReader in);

}  // namespace zerb::rdpcore
