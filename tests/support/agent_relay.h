// Gives a real RDP server an agent. The relay stands in front of a server that uses TLS and passes
// everything through, except the channels "ZERBB" and "VIDBST", which it joins to a scripted agent.
// It also keeps what passes on the other static channels.
#pragma once

#include <map>
#include <vector>

#include "support/certificates.h"
#include "support/scripted_agent.h"
#include "support/scripted_server.h"

namespace zerb::test {

// The messages on static channels, by name and direction. They are legible only when the server
// does not compress.
class ChannelTranscript {
 public:
  enum class From { Client, Server };

  // In the order in which the client announced them.
  std::vector<std::string> names() const;
  // The last may still be incomplete.
  std::vector<std::string> messages(const std::string& name, From from) const;

  void addName(const std::string& name);
  // `chunk` starts with its header.
  void addChunk(const std::string& name, From from, const std::string& chunk);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::map<std::pair<std::string, From>, std::vector<std::string>> messages_;
};

class AgentRelay {
 public:
  // `certificate` is the one that clients are shown. The agent must outlive the relay, and should
  // announce itself once a session is up.
  AgentRelay(uint16_t serverPort, Certificate certificate, ScriptedAgent& agent);

  uint16_t port() const { return server_.port(); }
  const ChannelTranscript& transcript() const { return transcript_; }

 private:
  ChannelTranscript transcript_;
  ScriptedServer server_;
};

}  // namespace zerb::test
