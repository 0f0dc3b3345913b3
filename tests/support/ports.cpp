#include "support/ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace zerb::test {
namespace {

// Below the kernel's range for outgoing connections, so that none of those takes the port between
// our check and the server's bind.
constexpr uint16_t kFirstPort = 12000;
constexpr uint16_t kLastPort = 32000;

// Claims the port among test processes with an abstract socket name. The descriptor stays open on
// purpose: the kernel frees the name when the process ends, however it ends.
bool claim(uint16_t port) {
  sockaddr_un name{.sun_family = AF_UNIX, .sun_path = {}};
  snprintf(&name.sun_path[1], sizeof name.sun_path - 1, "tessaravund-test-port-%u", port);
  const int holder = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (bind(holder, reinterpret_cast<sockaddr*>(&name), sizeof name) == 0) return true;
  close(holder);
  return false;
}

bool canBind(uint16_t port, int type) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int probe = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return bound;
}

}  // namespace

uint16_t freePort() {
  std::random_device random;
  std::uniform_int_distribution<uint16_t> pick(kFirstPort, kLastPort);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const uint16_t port = pick(random);
    if (claim(port) && canBind(port, SOCK_STREAM) && canBind(port, SOCK_DGRAM)) return port;
  }
  throw std::runtime_error("no free port");
}

bool isListening(uint16_t port) {
  constexpr unsigned kListenState = 0x0A;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
      unsigned localPort = 0;
      unsigned state = 0;
      const int fields = sscanf(line.c_str(), "%*d: %*[0-9A-F]:%x %*s %x", &localPort, &state);
      if (fields == 2 && localPort == port && state == kListenState) return true;
    }
  }
  return false;
}

}  // namespace zerb::test
