// What the local proxy (client_proxy.h) is started with, and where it leads.
#pragma once

#include <functional>
#include <string>

#include "p2p/orvane_types.h"

namespace zerb {

// Takes the byte stream of one virtual channel. The calls come from the proxy's threads.
class PeerChannelReceiver {
 public:
  virtual ~PeerChannelReceiver() = default;

  // Data may follow from now on. `setReading(false)` holds it back, and may be called at any time.
  virtual void willOpen(std::function<void(bool)> setReading) = 0;
  // From now on the channel can be sent on.
  virtual void didOpen(int connectionId) = 0;
  // Runs on the library's thread, and must not block.
  virtual void handleData(ByteSpan piece) = 0;
  // Follows every willOpen. No data comes after it.
  virtual void didClose() = 0;
};

// The callbacks run on the proxy's and the library's threads, and must not block.
struct connectionState_t {
  std::string user;
  std::string password;
  std::string deviceName;

  std::string chatHost = {};  // empty: the account's domain
  int chatPort = 5222;
  OrvaneOptions options = {};

  // Gets the reports SignOn, Established, Failed and Closed.
  OrvaneStatusCallback statusCallback = {};
  // Gets the presence of the account's own devices only.
  OrvanePresenceCallback presenceCallback = {};

  // They must outlive the proxy. A channel without a receiver is not opened.
  PeerChannelReceiver* zerbbReceiver = nullptr;
  PeerChannelReceiver* vidbstReceiver = nullptr;
};

// A desktop server behind a companion program.
struct OrvaneConnInfo {
  std::string jid;  // the companion's full chat address
  int port = 0;
  // VNC has no encryption and no channels of its own, so the peer-to-peer path adds both.
  bool isVNC = false;
  std::string companionVersion = "UNKNOWN";

  bool operator==(const OrvaneConnInfo&) const = default;
};

}  // namespace zerb
