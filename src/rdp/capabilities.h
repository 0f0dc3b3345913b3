// The capability exchange, which activates a session (MS-RDPBCGR 2.2.1.13 and 2.2.7).
#pragma once

#include <optional>

#include "base/bytes.h"
#include "rdp/client_settings.h"

namespace zerb::rdpcore {

// The channel that stands for the server itself.
inline constexpr uint16_t kServerChannelId = 1002;

struct ServerCapabilities {
  uint32_t shareId = 0;
  uint16_t desktopWidth = 0;
  uint16_t desktopHeight = 0;
  uint16_t bitsPerPixel = 0;
  bool fastPathInput = false;
  bool refreshRect = false;
};

// Both start behind the share control header.

// Capability sets of unknown types are skipped. Nothing when the message is damaged.
std::optional<ServerCapabilities> readDemandActive(ByteReader in);

// Accepts the server's size and depth, and offers only what the graphics pipeline can draw.
void writeConfirmActive(ByteWriter& out, const ClientSettings& settings,
                        const ServerCapabilities& server);

}  // namespace zerb::rdpcore
