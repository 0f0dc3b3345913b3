// The client information message: who logs on, and what the session is to be like
// (MS-RDPBCGR 2.2.1.11).
#pragma once

#include "base/bytes.h"
#include "rdp/client_settings.h"

namespace zerb::rdpcore {

// The longest text that the message carries, in UTF-16 units without the terminator.
inline constexpr size_t kMaxClientInfoText = 255;

// False, with a message in the error log, when a text is longer than the message can carry.
bool checkClientInfo(const ClientSettings& settings);

// `clientAddress` is our own IPv4 or IPv6 address in numbers.
void writeClientInfo(ByteWriter& out, const ClientSettings& settings,
                     const std::string& clientAddress);

}  // namespace zerb::rdpcore
