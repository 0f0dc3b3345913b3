// The agent channel and the video-boost channel of a VNC session. RDP carries both inside its own
// session; beside a bridged VNC connection they are two more connections to the companion program.
#pragma once

#include <string_view>

#include "base/thread.h"
#include "p2p/proxy/peer_link.h"
#include "p2p/proxy/proxy_types.h"

namespace zerb {

// Whether a companion of this version, such as "WIN-2.1.8", offers the channels.
bool isOrvaneVCAvailable(std::string_view companionVersion);

namespace p2p {

// There is at most one pair of channels, because each has one receiver. Any thread may call it, and
// only `send` and the destructor wait.
class PeerChannels {
 public:
  enum Channel { kAgent, kVideo, kChannelCount };

  PeerChannels(const connectionState_t& state, PeerLinkTable& links);
  ~PeerChannels();

  // Closes the present pair, and opens one that belongs to the bridged connection `owner`.
  void open(const PeerLink& owner, const std::string& peer);
  // Closes the pair if it belongs to `owner`.
  void drop(const PeerLink& owner);
  void dropAll();
  // Also waits until the receivers have been told.
  void dropAllAndWait();

  bool isConnected(Channel channel);
  // 0 when sent, else -1.
  int send(Channel channel, ByteSpan data);

 private:
  struct Pair;

  void NewConnectionVCInit(Pair& pair, const std::string& peer, const StopSignal& stop);
  void createvirtualchannel(Pair& pair, Channel channel, const std::string& peer,
                            const StopSignal& stop);
  std::shared_ptr<PeerLink> connectedLink(Channel channel);
  PeerChannelReceiver* receiverOf(Channel channel) const;

  const connectionState_t& state_;
  PeerLinkTable& links_;
  std::mutex mutex_;
  const PeerLink* owner_ = nullptr;  // null once the pair has been dropped
  std::unique_ptr<Pair> pair_;
};

}  // namespace p2p
}  // namespace zerb
