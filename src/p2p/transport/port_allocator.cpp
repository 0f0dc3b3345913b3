#include "p2p/transport/port_allocator.h"

#include <nice/agent.h>
#include <nice/interfaces.h>

#include <algorithm>

namespace zerb::p2p {
namespace {

// Relay credentials are usually short-lived, and a relay host that failed may come back.
constexpr Duration kServersLifetime = 5min;
constexpr Duration kRetirementLimit = 500ms;

std::optional<SocketAddress> resolve(const SocketAddress& address, const StopSignal& stop) {
  const std::vector<ResolvedAddress> found = address.ResolveIP(&stop);
  if (found.empty() || address.port == 0) return std::nullopt;
  return SocketAddress::FromSockAddr(found.front());
}

// Of each list, the first that works.
IceServers lookUpServers(const std::vector<SocketAddress>& stunHosts,
                         const std::vector<RelayRequest>& relays, const StopSignal& stop) {
  IceServers servers;
  for (const SocketAddress& host : stunHosts)
    if (!servers.stun) servers.stun = resolve(host, stop);
  for (const RelayRequest& relay : relays) {
    const std::optional<RelayCredentials> granted = requestRelayCredentials(relay, stop);
    const auto address = granted ? resolve(granted->server, stop) : std::nullopt;
    if (!address) continue;
    servers.relay = {*address, granted->username, granted->password};
    break;
  }
  return servers;
}

}  // namespace

HttpPortAllocator::HttpPortAllocator(MessageLoop& loop, Settings settings)
    : loop_(loop),
      settings_(std::move(settings)),
      context_(loop.socketServer()),
      refresh_(loop, [this] { startLookup(); }) {}

HttpPortAllocator::~HttpPortAllocator() {
  const Deadline deadline = kRetirementLimit;
  while (retiring_ > 0 && !deadline.expired()) context_.runOnce(deadline);
}

void HttpPortAllocator::SetStunHosts(std::vector<SocketAddress> hosts) {
  stunHosts_ = std::move(hosts);
  invalidate();
}

void HttpPortAllocator::SetRelayHosts(std::vector<std::string> hosts) {
  relayHosts_ = std::move(hosts);
  invalidate();
}

void HttpPortAllocator::SetRelayToken(std::string token) {
  relayToken_ = std::move(token);
  invalidate();
}

void HttpPortAllocator::invalidate() {
  lookup_.reset();
  freshUntil_ = 0s;
  refresh_.fireWithin(0s);
}

bool HttpPortAllocator::awaitServers(Timer& waiter) {
  if (!freshUntil_.expired()) return true;
  waiters_.insert(&waiter);
  if (!lookup_) refresh_.fireWithin(0s);
  return false;
}

void HttpPortAllocator::startLookup() {
  std::vector<RelayRequest> relays;
  for (const std::string& host : relayHosts_)
    if (!relayToken_.empty()) relays.push_back({host, relayToken_, settings_.userAgent});
  lookup_ = std::make_unique<SignalThread<IceServers>>(
      loop_.socketServer(),
      [stunHosts = stunHosts_, relays](const StopSignal& stop) {
        return lookUpServers(stunHosts, relays, stop);
      },
      [this](IceServers servers) { onLookupDone(std::move(servers)); });
}

void HttpPortAllocator::onLookupDone(IceServers servers) {
  lookup_.reset();
  servers_ = std::move(servers);
  freshUntil_ = kServersLifetime;
  for (Timer* waiter : std::exchange(waiters_, {})) waiter->fireWithin(0s);
}

std::vector<std::string> HttpPortAllocator::localAddresses() const {
  if (!settings_.localAddresses.empty()) return settings_.localAddresses;
  std::vector<std::string> addresses;
  GList* found = nice_interfaces_get_local_ips(FALSE);
  for (const GList* entry = found; entry; entry = entry->next) {
    const std::string address = static_cast<const char*>(entry->data);
    // A link-local address is of no use without its interface, which a candidate cannot name.
    if (!address.starts_with("fe80:")) addresses.push_back(address);
  }
  g_list_free_full(found, g_free);
  if (std::count(addresses.begin(), addresses.end(), settings_.signallingAddress) == 0)
    addresses.push_back(settings_.signallingAddress);
  return addresses;
}

void HttpPortAllocator::retire(NiceAgent* agent) {
  ++retiring_;
  const auto onClosed = [](GObject*, GAsyncResult*, gpointer retiring) {
    --*static_cast<int*>(retiring);
  };
  nice_agent_close_async(agent, onClosed, &retiring_);
  g_object_unref(agent);
}

}  // namespace zerb::p2p
