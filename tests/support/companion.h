// A stand-in for the companion program, as a process of its own (tests/tools/companion.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/chat_servers.h"

namespace zerb::test {

struct CompanionOptions {
  std::string user = "u@example.test";
  std::string password = "secret";
  std::string name = "Study PC";
  std::string mac = "02:00:00:00:00:01";
  std::string version = "WIN-2.1.8";
  // Local ports, announced as they are; 0 announces none. A connection to any other port, or to
  // one on which nothing listens, is refused with the "server is not running" text.
  uint16_t rdpPort = 0;
  uint16_t vncPort = 0;
  // Each opening of a named virtual channel becomes one TCP connection to its local port. A
  // channel that is not listed opens too, and its data is dropped.
  std::map<std::string, uint16_t> channels = {};
  // The compression flag of its presence.
  bool compression = false;
  // Makes all of its datagrams pass the relay; see `RelayService`.
  bool relayOnly = false;
};

// Signed in and announced when the constructor returns. It trusts `testAuthority()`, and exits
// when it loses the chat server.
class Companion {
 public:
  explicit Companion(const XmppServer& server, const CompanionOptions& options = {});

  // Its full chat address, which is new with every start.
  const std::string& address() const { return address_; }
  // The ports of the RDP and VNC connections, and the names of the channels, accepted so far.
  std::vector<std::string> desktopsOpened() const { return reports("desktop"); }
  std::vector<std::string> channelsOpened() const { return reports("channel"); }
  // Of both kinds.
  int openConnections() const;

  // Closes its connections, signs out and exits.
  void leave();
  // Ends it as a crash would.
  void kill() { process_.kill(); }
  std::string log() const { return process_.output(); }

 private:
  std::vector<std::string> reports(const std::string& kind) const;

  Process process_;
  std::string address_;
};

}  // namespace zerb::test
