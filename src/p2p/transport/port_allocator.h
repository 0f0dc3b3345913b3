// What the ICE channels of one sign-in share: the local addresses to offer, the STUN and relay
// servers, and the context on which their agents run.
#pragma once

#include <set>

#include "p2p/base/message_loop.h"
#include "p2p/base/signal_thread.h"
#include "p2p/transport/glib_context.h"
#include "p2p/transport/relay_request.h"

using NiceAgent = struct _NiceAgent;

namespace zerb::p2p {

// All hosts are in numbers.
struct IceServers {
  std::optional<SocketAddress> stun;
  std::optional<RelayCredentials> relay;
};

class HttpPortAllocator {
 public:
  struct Settings {
    std::string userAgent;
    // Empty: those of every interface but loopback, and `signallingAddress`.
    std::vector<std::string> localAddresses;
    std::string signallingAddress;
    bool relayOnly = false;
  };

  HttpPortAllocator(MessageLoop& loop, Settings settings);
  // Gives relays a moment to hear that their allocations are no longer needed.
  ~HttpPortAllocator();

  // Each replaces what was known, and has the servers looked up afresh in the background.
  void SetStunHosts(std::vector<SocketAddress> hosts);
  void SetRelayHosts(std::vector<std::string> hosts);
  void SetRelayToken(std::string token);

  // Whether servers() is up to date. If not, it is being looked up, and `waiter` fires when that
  // has ended. A waiter must be forgotten before it is destroyed.
  bool awaitServers(Timer& waiter);
  void forget(Timer& waiter) { waiters_.erase(&waiter); }
  const IceServers& servers() const { return servers_; }

  // As they are now.
  std::vector<std::string> localAddresses() const;
  bool relayOnly() const { return settings_.relayOnly; }
  MessageLoop& loop() { return loop_; }
  GMainContext* context() const { return context_.get(); }

  // Takes over an agent that holds a relay allocation, and keeps it until that is given back.
  void retire(NiceAgent* agent);

 private:
  void invalidate();
  void startLookup();
  void onLookupDone(IceServers servers);

  MessageLoop& loop_;
  const Settings settings_;
  GlibContext context_;
  std::vector<SocketAddress> stunHosts_;
  std::vector<std::string> relayHosts_;
  std::string relayToken_;
  IceServers servers_;
  Deadline freshUntil_ = Deadline::never();
  Timer refresh_;
  std::unique_ptr<SignalThread<IceServers>> lookup_;
  std::set<Timer*> waiters_;
  int retiring_ = 0;
};

}  // namespace zerb::p2p
