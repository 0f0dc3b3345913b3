// The reasons that a server gives for ending a session (MS-RDPBCGR 2.2.5.1.1).
#pragma once

#include <cstdint>
#include <string>

namespace zerb::rdpcore {

// A sentence for the user. One for a code without a text of its own includes the number.
std::string describeErrorInfo(uint32_t code);

}  // namespace zerb::rdpcore
