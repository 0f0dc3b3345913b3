// Loopback ports for tests that run side by side.
#pragma once

#include <cstdint>

namespace zerb::test {

// A port, free for TCP and UDP, that no other test is given while this process lives. Until
// something listens on it, it serves as a port that refuses connections.
uint16_t freePort();

// Whether some process listens on the TCP port. It makes no connection to find out.
bool isListening(uint16_t port);

}  // namespace zerb::test
