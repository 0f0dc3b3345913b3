#include "p2p/proxy/peer_channels.h"

#include "base/text.h"
#include "p2p/base/orvane_platform.h"
#include "p2p/orvane_comm_lib.h"

namespace zerb {
namespace {

constexpr const char* kChannelNames[] = {"ZERBB", "VIDBST"};
constexpr std::array kFirstVersionWithChannels = {2, 1, 8};
constexpr size_t kLongestVersionPart = 7;

bool isOrvaneVCAvailableForVersion(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, '.');
  auto version = kFirstVersionWithChannels;
  if (parts.size() < version.size()) return false;
  for (size_t i = 0; i < version.size(); ++i) {
    if (parts[i].empty() || parts[i].size() > kLongestVersionPart) return false;
    version[i] = p2p::leadingNumber(parts[i]).value_or(0);
  }
  return version >= kFirstVersionWithChannels;
}

}  // namespace

bool isOrvaneVCAvailable(std::string_view companionVersion) {
  std::vector<std::string_view> parts = split(companionVersion, '-');
  std::erase(parts, "");
  return parts.size() >= 2 && equalsIgnoreCase(parts[0], "WIN") &&
         isOrvaneVCAvailableForVersion(parts[1]);
}

namespace p2p {

struct PeerChannels::Pair {
  std::unique_ptr<Pair> previous;  // still closing; this pair's thread waits for it first
  std::array<std::shared_ptr<PeerLink>, kChannelCount> links;
  std::unique_ptr<Thread> thread;
};

PeerChannels::PeerChannels(const connectionState_t& state, PeerLinkTable& links)
    : state_(state), links_(links) {}

PeerChannels::~PeerChannels() = default;

PeerChannelReceiver* PeerChannels::receiverOf(Channel channel) const {
  return channel == kAgent ? state_.zerbbReceiver : state_.vidbstReceiver;
}

void PeerChannels::open(const PeerLink& owner, const std::string& peer) {
  auto pair = std::make_unique<Pair>();
  for (const Channel channel : {kAgent, kVideo}) {
    if (PeerChannelReceiver* receiver = receiverOf(channel))
      pair->links[channel] =
          std::make_shared<PeerLink>(std::bind_front(&PeerChannelReceiver::handleData, receiver));
  }
  const std::lock_guard lock(mutex_);
  pair->previous = std::move(pair_);
  pair->thread = std::make_unique<Thread>(
      "peer-channels",
      [this, &own = *pair, peer](const StopSignal& stop) { NewConnectionVCInit(own, peer, stop); });
  pair_ = std::move(pair);
  owner_ = &owner;
}

void PeerChannels::NewConnectionVCInit(Pair& pair, const std::string& peer,
                                       const StopSignal& stop) {
  pair.previous.reset();
  for (const Channel channel : {kAgent, kVideo})
    if (pair.links[channel]) createvirtualchannel(pair, channel, peer, stop);

  stop.sleepUntil(Deadline::never());
  for (const Channel channel : {kAgent, kVideo}) {
    if (!pair.links[channel]) continue;
    pair.links[channel]->close();
    receiverOf(channel)->didClose();
  }
}

void PeerChannels::createvirtualchannel(Pair& pair, Channel channel, const std::string& peer,
                                        const StopSignal& stop) {
  const std::shared_ptr<PeerLink>& link = pair.links[channel];
  receiverOf(channel)->willOpen([link](bool reading) { link->setReading(reading); });
  links_.open(link, [&](int* id) {
    if (stop.requested()) return -1;
    return orvane_createvirtualchannel(peer, kChannelNames[channel], id, state_.user,
                                       state_.password, /*encrypt=*/true, /*compress=*/false);
  });
  if (link->awaitOpen(kPeerOpenLimit, stop))
    receiverOf(channel)->didOpen(link->id());
  else
    link->close();
}

void PeerChannels::drop(const PeerLink& owner) {
  const std::lock_guard lock(mutex_);
  if (owner_ != &owner) return;
  owner_ = nullptr;
  pair_->thread->requestStop();
}

void PeerChannels::dropAll() {
  const std::lock_guard lock(mutex_);
  if (std::exchange(owner_, nullptr)) pair_->thread->requestStop();
}

void PeerChannels::dropAllAndWait() {
  std::unique_ptr<Pair> closing;  // joined after the lock is released, since receivers send
  const std::lock_guard lock(mutex_);
  owner_ = nullptr;
  closing = std::move(pair_);
}

std::shared_ptr<PeerLink> PeerChannels::connectedLink(Channel channel) {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<PeerLink> link = owner_ ? pair_->links[channel] : nullptr;
  return link && link->isConnected() ? link : nullptr;
}

bool PeerChannels::isConnected(Channel channel) {
  return connectedLink(channel) != nullptr;
}

int PeerChannels::send(Channel channel, ByteSpan data) {
  const std::shared_ptr<PeerLink> link = connectedLink(channel);
  return link && link->send(data) ? 0 : -1;
}

}  // namespace p2p
}  // namespace zerb
