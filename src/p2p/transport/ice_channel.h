// A datagram path to a peer, found with ICE: direct where one exists, otherwise through a relay.
#pragma once

#include "p2p/base/signal.h"
#include "p2p/transport/ice_candidate.h"
#include "p2p/transport/port_allocator.h"

using NiceCandidate = struct _NiceCandidate;

namespace zerb::p2p {

// Starts gathering candidates by itself. No slot may destroy the channel.
class IceChannel {
 public:
  // The side that started the session is the controlling one.
  IceChannel(HttpPortAllocator& allocator, bool controlling);
  ~IceChannel();
  IceChannel(const IceChannel&) = delete;
  IceChannel& operator=(const IceChannel&) = delete;

  Signal<const IceOffer&> SignalCandidatesReady;  // as they are found; pass them to the peer
  Signal<> SignalWritable;                        // once
  Signal<> SignalFailed;                          // no path was found, or the peer fell silent
  // Comes from inside the agent: the slot may send, and should put off anything else.
  Signal<ByteSpan> SignalReadPacket;

  void addRemoteCandidates(const IceOffer& offer);

  bool writable() const { return writable_; }
  // A datagram that cannot be sent is lost, like any other.
  void SendPacket(ByteSpan datagram);
  // Where datagrams go; empty until writable.
  SocketAddress remoteAddress() const;

 private:
  void gatherWhenReady();
  void gather();
  void connectAgentSignals();
  void onLocalCandidate(const NiceCandidate& candidate);
  void onStateChanged(unsigned state);
  void fail();
  void announce();

  HttpPortAllocator& allocator_;
  NiceAgent* agent_;
  unsigned stream_ = 0;
  Timer gatherTimer_;
  Deadline stopWaitingForServers_;
  // The agent's news waits for this timer, so that slots never run inside a call to the agent.
  Timer announceTimer_;
  std::vector<IceCandidate> unannounced_;
  std::vector<IceOffer> earlyOffers_;
  bool gathering_ = false;
  bool usesRelay_ = false;
  bool hasCandidates_ = false;
  bool connected_ = false;
  bool writable_ = false;
  bool failed_ = false;
};

}  // namespace zerb::p2p
