// A real relay for the peer-to-peer path, behind a link that a test can watch and spoil.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "base/thread.h"
#include "support/chat_servers.h"
#include "support/nginx.h"

namespace zerb::test {

// The same in each direction.
struct LinkQuality {
  double loss = 0;
  // The share of datagrams that others overtake.
  double reordering = 0;
  std::chrono::milliseconds delay{0};
};

// Passes datagrams between any number of senders and one local UDP port.
class DatagramLink {
 public:
  explicit DatagramLink(uint16_t targetPort);

  uint16_t port() const { return port_; }
  void setQuality(const LinkQuality& quality);
  // Every byte offered to it so far, from both directions.
  std::string traffic() const;

 private:
  void run(const StopSignal& stop);

  const uint16_t targetPort_;
  const uint16_t port_;
  UniqueFd socket_;
  mutable std::mutex mutex_;
  LinkQuality quality_;
  std::string traffic_;
  Thread thread_;
};

// A TURN server, and the HTTPS host that gives out its credentials for a token. Start the chat
// server with `{.jingleInfo = relay.jingleInfo()}`. When one side of a connection is relay-only,
// all of the connection's datagrams cross `link()`.
class RelayService {
 public:
  static constexpr char kToken[] = "relay-token-1";

  RelayService();

  std::string jingleInfo() const;
  DatagramLink& link() { return link_; }
  Nginx& credentialsHost() { return host_; }

 private:
  TurnServer turn_;
  DatagramLink link_;
  Nginx host_;
};

}  // namespace zerb::test
