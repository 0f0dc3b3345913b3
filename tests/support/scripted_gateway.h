// A remote desktop gateway, scripted because no real one runs here. It shares no code with the
// program: the system's GSSAPI checks the client's NTLM messages and signatures, and every other
// byte is compared with what the protocol prescribes.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/certificates.h"
#include "support/gss_acceptor.h"
#include "support/scripted_server.h"

namespace zerb::test {

struct GatewayOptions {
  std::string user = "user";
  std::string password = "secret";
  std::string domain = "WORK";
  // The one computer it connects to. It looks for it on loopback, at the port that the client
  // names.
  std::string host = "localhost";
  // Splits and joins its TLS records at random.
  bool shuffleRecords = true;
  bool checkSignatures = true;
  // What the receive pipe returns when that computer hangs up.
  uint32_t closingCode = 0;
};

// Its certificate is from `testAuthority()`. Only one may exist at a time, as it has an
// NtlmAccount.
class ScriptedGateway {
 public:
  explicit ScriptedGateway(GatewayOptions options = {});
  ~ScriptedGateway();

  uint16_t port() const { return server_.port(); }
  // "localhost:PORT".
  std::string address() const { return "localhost:" + std::to_string(port()); }
  int requestCount() const { return requestCount_; }
  int openConnections() const { return server_.openConnections(); }
  // Where the client departed from the protocol.
  std::vector<std::string> complaints() const;
  // Drops every connection, as a crash would.
  void die() { server_.hangUpAll(); }

 private:
  class Channel;
  class Tunnel;

  void serve(Peer& peer);
  bool authenticate(Channel& channel);
  std::string readRequest(Channel& channel);
  std::shared_ptr<Tunnel> tunnelFor(const std::string& cookie);
  bool expect(bool holds, const std::string& complaint);

  const GatewayOptions options_;
  const NtlmAccount account_;
  const Certificate certificate_;
  std::atomic<int> requestCount_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> complaints_;
  std::map<std::string, std::shared_ptr<Tunnel>> halfOpen_;
  ScriptedServer server_;
};

}  // namespace zerb::test
