#include "p2p/transport/ice_channel.h"

#include <nice/agent.h>

namespace zerb::p2p {
namespace {

constexpr guint kComponent = 1;
// A relay host that is slow or down must not keep a direct path from being tried.
constexpr Duration kServersPatience = 3s;

static_assert(static_cast<int>(IceCandidate::Type::Relayed) == NICE_CANDIDATE_TYPE_RELAYED &&
              static_cast<int>(IceCandidate::Type::PeerReflexive) ==
                  NICE_CANDIDATE_TYPE_PEER_REFLEXIVE);

SocketAddress fromNice(const NiceAddress& address) {
  char host[NICE_ADDRESS_STRING_LEN] = "";
  nice_address_to_string(&address, host);
  return {host, static_cast<uint16_t>(nice_address_get_port(&address))};
}

bool toNice(const SocketAddress& address, NiceAddress& result) {
  nice_address_init(&result);
  if (address.IsUnresolved() || !nice_address_set_from_string(&result, address.host.c_str()))
    return false;
  nice_address_set_port(&result, address.port);
  return true;
}

IceChannel& self(gpointer data) {
  return *static_cast<IceChannel*>(data);
}

}  // namespace

IceChannel::IceChannel(HttpPortAllocator& allocator, bool controlling)
    : allocator_(allocator),
      agent_(nice_agent_new(allocator.context(), NICE_COMPATIBILITY_RFC5245)),
      gatherTimer_(allocator.loop(), [this] { gatherWhenReady(); }),
      stopWaitingForServers_(kServersPatience),
      announceTimer_(allocator.loop(), [this] { announce(); }) {
  g_object_set(agent_, "controlling-mode", gboolean{controlling}, "upnp", FALSE, "ice-tcp", FALSE,
               "force-relay", gboolean{allocator.relayOnly()}, nullptr);
  // Keep-alives that want an answer are what notices a peer that has vanished from an idle path.
  // The agent's consent option would too, but gives up after an outage of only a few seconds.
  g_object_set(agent_, "keepalive-conncheck", TRUE, nullptr);
  stream_ = nice_agent_add_stream(agent_, 1);
  connectAgentSignals();
  gatherTimer_.fireWithin(0s);
}

IceChannel::~IceChannel() {
  allocator_.forget(gatherTimer_);
  g_signal_handlers_disconnect_by_data(agent_, this);
  if (!usesRelay_) {
    g_object_unref(agent_);
    return;
  }
  // The agent must go on reading in order to see the relay's last answers.
  const auto discard = [](NiceAgent*, guint, guint, guint, gchar*, gpointer) {};
  nice_agent_attach_recv(agent_, stream_, kComponent, allocator_.context(), discard, nullptr);
  allocator_.retire(agent_);
}

void IceChannel::connectAgentSignals() {
  const auto onCandidate = +[](NiceAgent*, NiceCandidate* candidate, gpointer data) {
    self(data).onLocalCandidate(*candidate);
  };
  const auto onGathered = +[](NiceAgent*, guint, gpointer data) {
    if (!self(data).hasCandidates_) self(data).fail();
  };
  const auto onState = +[](NiceAgent*, guint, guint, guint state, gpointer data) {
    self(data).onStateChanged(state);
  };
  const auto onDatagram = [](NiceAgent*, guint, guint, guint length, gchar* bytes, gpointer data) {
    // Our loop never nests. Guarding a source against that costs GLib four system calls a datagram.
    if (GSource* source = g_main_current_source()) g_source_set_can_recurse(source, TRUE);
    self(data).SignalReadPacket(asBytes({bytes, length}));
  };
  g_signal_connect(agent_, "new-candidate-full", G_CALLBACK(onCandidate), this);
  g_signal_connect(agent_, "candidate-gathering-done", G_CALLBACK(onGathered), this);
  g_signal_connect(agent_, "component-state-changed", G_CALLBACK(onState), this);
  nice_agent_attach_recv(agent_, stream_, kComponent, allocator_.context(), onDatagram, this);
}

void IceChannel::gatherWhenReady() {
  if (!stopWaitingForServers_.expired() && !allocator_.awaitServers(gatherTimer_))
    return gatherTimer_.fireWithin(stopWaitingForServers_.remaining());
  allocator_.forget(gatherTimer_);
  gather();
}

void IceChannel::gather() {
  for (const std::string& host : allocator_.localAddresses())
    if (NiceAddress address; toNice({host, 0}, address))
      nice_agent_add_local_address(agent_, &address);

  const auto& [stun, relay] = allocator_.servers();
  if (stun)
    g_object_set(agent_, "stun-server", stun->host.c_str(), "stun-server-port", guint{stun->port},
                 nullptr);
  if (relay)
    usesRelay_ = nice_agent_set_relay_info(agent_, stream_, kComponent, relay->server.host.c_str(),
                                           relay->server.port, relay->username.c_str(),
                                           relay->password.c_str(), NICE_RELAY_TYPE_TURN_UDP);

  gathering_ = true;
  if (!nice_agent_gather_candidates(agent_, stream_)) return fail();
  for (const IceOffer& offer : std::exchange(earlyOffers_, {})) addRemoteCandidates(offer);
}

void IceChannel::addRemoteCandidates(const IceOffer& offer) {
  if (!gathering_) return earlyOffers_.push_back(offer);
  nice_agent_set_remote_credentials(agent_, stream_, offer.ufrag.c_str(), offer.password.c_str());
  for (const IceCandidate& remote : offer.candidates) {
    NiceCandidate* candidate = nice_candidate_new(static_cast<NiceCandidateType>(remote.type));
    candidate->stream_id = stream_;
    candidate->component_id = kComponent;
    candidate->transport = NICE_CANDIDATE_TRANSPORT_UDP;
    candidate->priority = remote.priority;
    g_strlcpy(candidate->foundation, remote.foundation.c_str(), sizeof candidate->foundation);
    const GSList single{candidate, nullptr};
    if (toNice(remote.address, candidate->addr))
      nice_agent_set_remote_candidates(agent_, stream_, kComponent, &single);
    nice_candidate_free(candidate);
  }
}

void IceChannel::onLocalCandidate(const NiceCandidate& found) {
  IceCandidate candidate{.type = static_cast<IceCandidate::Type>(found.type),
                         .address = fromNice(found.addr),
                         .foundation = found.foundation,
                         .priority = found.priority};
  // The peer learns these from the checks themselves.
  if (candidate.type == IceCandidate::Type::PeerReflexive) return;
  if (candidate.type != IceCandidate::Type::Host) candidate.related = fromNice(found.base_addr);
  unannounced_.push_back(std::move(candidate));
  hasCandidates_ = true;
  announceTimer_.fireWithin(0s);
}

void IceChannel::onStateChanged(unsigned state) {
  if (state == NICE_COMPONENT_STATE_FAILED) return fail();
  if (state != NICE_COMPONENT_STATE_CONNECTED && state != NICE_COMPONENT_STATE_READY) return;
  connected_ = true;
  announceTimer_.fireWithin(0s);
}

void IceChannel::fail() {
  failed_ = true;
  announceTimer_.fireWithin(0s);
}

void IceChannel::announce() {
  if (failed_) return SignalFailed();
  if (!unannounced_.empty()) {
    gchar* ufrag = nullptr;
    gchar* password = nullptr;
    nice_agent_get_local_credentials(agent_, stream_, &ufrag, &password);
    const IceOffer offer{ufrag, password, std::exchange(unannounced_, {})};
    g_free(ufrag);
    g_free(password);
    SignalCandidatesReady(offer);
  }
  if (connected_ && !std::exchange(writable_, true)) SignalWritable();
}

void IceChannel::SendPacket(ByteSpan datagram) {
  nice_agent_send(agent_, stream_, kComponent, static_cast<guint>(datagram.size()),
                  asText(datagram).data());
}

SocketAddress IceChannel::remoteAddress() const {
  NiceCandidate* local = nullptr;
  NiceCandidate* remote = nullptr;
  if (!nice_agent_get_selected_pair(agent_, stream_, kComponent, &local, &remote)) return {};
  return fromNice(remote->addr);
}

}  // namespace zerb::p2p
