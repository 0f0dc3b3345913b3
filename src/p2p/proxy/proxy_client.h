// The bridge between one local client's socket and a peer-to-peer connection of its own. The bytes
// pass unchanged. Each direction has a thread and pushes back on its sender, so a client that does
// not read holds up neither its own writes nor any other connection.
#pragma once

#include "base/thread.h"
#include "p2p/proxy/peer_channels.h"

namespace zerb::p2p {

class ProxyClient {
 public:
  // Starts at once. The references must outlive it.
  ProxyClient(UniqueFd socket, OrvaneConnInfo destination, const std::string& deviceName,
              PeerLinkTable& links, PeerChannels& channels);

  void requestStop() { thread_.requestStop(); }
  bool finished() const { return thread_.finished(); }

 private:
  void NewConnection(const StopSignal& stop);
  bool openConnection(const StopSignal& stop);
  bool hasClientLeft() const;
  void pumpToPeer(const StopSignal& stop);
  void takeFromPeer(ByteSpan data);
  void pumpToClient(const StopSignal& stop);
  Bytes takeBacklog();

  UniqueFd socket_;
  const OrvaneConnInfo destination_;
  const std::string& deviceName_;
  PeerLinkTable& links_;
  PeerChannels& channels_;
  const std::shared_ptr<PeerLink> link_;

  std::mutex mutex_;
  // What the socket would not take. The link is not read meanwhile, which bounds it.
  Bytes backlog_;
  bool behind_ = false;  // there is a backlog, or some of it is being written
  Thread thread_;
};

}  // namespace zerb::p2p
