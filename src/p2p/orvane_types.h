// The reports, callbacks and options of the peer-to-peer library (p2p/orvane_comm_lib.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace zerb {

// Connection ids run from 0 to this, exclusive, and are handed out in rotation.
constexpr int kMaxOrvaneConnections = 64;

enum class ControlId {
  SignOn = 0,           // connection id -1; `value` is one of the kSignOn statuses
  Established = 1,      // a connection that this side opened; `value` is 0
  IncomingDesktop = 2,  // a peer has connected for RDP or VNC; `value` is the port it wants
  Closed = 3,           // may come twice; the id is freed right after the last
  IncomingChannel = 4,  // a peer has opened a virtual channel; `text` is its name
  Failed = 5,           // `text` is the peer's explanation; Closed follows
};

constexpr int kSignOnOk = 0;
constexpr int kSignOnFailed = -1;  // also an unusable account name, and an ordinary sign-out
constexpr int kSignOnUnauthorized = -2;
constexpr int kSignOnServerUnreachable = 3;
constexpr int kSignOnNoInternet = 7;

struct ControlDetail {
  int value = 0;
  std::string text;
  // With kSignOnFailed: the chat server's certificate was not trusted. Trying again asks again.
  bool certificateRefused = false;
};

using OrvaneStatusCallback =
    std::function<void(int connectionId, ControlId control, const ControlDetail& detail)>;
// `address` is a full chat address, the client's own too. `text` is "offline", or "online," with
// the peer's client information, a comma and its version.
using OrvanePresenceCallback =
    std::function<void(const std::string& address, const std::string& text)>;
using OrvaneMessageCallback =
    std::function<void(const std::string& address, const std::string& body)>;
// `data` is never empty, is at most 1 MiB, and is valid only during the call.
using OrvaneReceiveCallback = std::function<void(int connectionId, ByteSpan data)>;

struct OrvaneOptions {
  // Tried on port 80 after the chat connection is lost, to tell "no internet" from "server down".
  // Empty: nothing is tried, and the internet counts as present.
  std::string webProbeHost;
  // The local addresses to offer to peers. Empty: those of every interface but loopback, and the
  // one from which the chat server was reached.
  std::vector<std::string> localAddresses;
  // Offers relayed paths only, as if no direct one existed.
  bool relayOnly = false;
};

}  // namespace zerb
