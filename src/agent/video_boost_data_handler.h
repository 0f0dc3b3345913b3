// The client's end of the video-boost channel "VIDBST", which carries media streams beside the
// desktop's picture. It stands between the session's transport and the local video proxy, which
// exists only while a movie player does. All of it may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "agent/agent_requests.h"
#include "agent/channel_reassembler.h"

namespace zerb {

class VideoBoostDataHandler {
 public:
  static VideoBoostDataHandler& sharedInstance();

  // For the transports.

  // Names the way to the agent: the peer-to-peer channel while that is connected, else RDP's.
  void setSender(ChannelSender sender);
  // Hands one whole frame to the receiver, on the calling thread; without a receiver it is dropped.
  void handleIncomingVidBstChannelCommands(ByteSpan frame);
  // Where the peer-to-peer channel's stream goes in.
  ChannelReassembler& peerChannel() { return peerChannel_; }
  // Drops what an earlier session left half received. An open channel is left alone.
  void resetOrvaneVirtualChannel();

  // For the video proxy.

  // Replaces the receiver of frames; none is allowed. A frame that is being delivered may still
  // reach the old one, so the function must keep alive whatever it uses.
  void setReceiver(std::function<void(ByteSpan)> receiver);
  // Sends a frame's header or its body. Negative when it did not go out.
  int VC_Send_vidbst_adaptor(ByteSpan bytes);

 private:
  VideoBoostDataHandler();

  std::mutex mutex_;
  ChannelSender sender_;
  std::function<void(ByteSpan)> receiver_;
  ChannelReassembler peerChannel_;
};

}  // namespace zerb
