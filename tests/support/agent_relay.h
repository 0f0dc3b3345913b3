// Gives a real RDP server an agent. The relay stands in front of a server that uses TLS and passes
// everything through, except the channels "ZERBB" and "VIDBST", which it joins to a scripted agent.
#pragma once

#include "support/certificates.h"
#include "support/scripted_agent.h"
#include "support/scripted_server.h"

namespace zerb::test {

class AgentRelay {
 public:
  // `certificate` is the one that clients are shown. The agent must outlive the relay, and should
  // announce itself once a session is up.
  AgentRelay(uint16_t serverPort, Certificate certificate, ScriptedAgent& agent);

  uint16_t port() const { return server_.port(); }

 private:
  ScriptedServer server_;
};

}  // namespace zerb::test
