// Records what the peer-to-peer library reports, and runs further clients of it inside a test.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "p2p/orvane_p2p_client.h"
#include "support/chat_servers.h"

namespace zerb::test {

// Its waits give nothing, or what has come so far, after `kPatience`.
class P2PRecorder {
 public:
  struct Report {
    int connectionId = -1;
    ControlId control = ControlId::SignOn;
    ControlDetail detail;
  };

  p2p::OrvaneP2PClient::Callbacks callbacks();

  // Takes the oldest such report that has not been taken yet.
  std::optional<Report> awaitReport(ControlId control, std::optional<int> connectionId = {});
  // The status of the next sign-on report.
  std::optional<int> awaitSignOn();
  // Takes `count` bytes of a connection's data.
  Bytes awaitData(int connectionId, size_t count);

  // The reports that have not been taken.
  size_t count(ControlId control) const;
  size_t dataWaiting(int connectionId);
  // The latest presence text of each address.
  std::map<std::string, std::string> presences() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> reports_;
  std::map<int, Bytes> data_;
  std::map<std::string, std::string> presences_;
};

struct ChatDeviceOptions {
  std::string user = "u@example.test";
  // What it announces; unique among the devices of a test.
  std::string name = "far";
  bool relayOnly = false;
};

// A client that accepts every connection. It is signed in when the constructor returns, for which
// the test must hold a `TrustedAuthority`.
class ChatDevice : public P2PRecorder {
 public:
  explicit ChatDevice(uint16_t chatPort, const ChatDeviceOptions& options = {});

  const std::string& address() const { return address_; }
  p2p::ConnectionTable& connections() { return client_.connections(); }

 private:
  p2p::OrvaneP2PClient client_;
  std::string address_;
};

}  // namespace zerb::test
