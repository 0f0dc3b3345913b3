/*
 * Installs the functions through which both channels reach their transports and the agent's
 * messages reach the main thread.
 */
#include "app/agent_wiring.h"

#include "agent/video_boost_data_handler.h"
#include "agent/virtual_channel_handler.h"
#include "model/current_host.h"
#include "model/orvane_proxy_controller.h"
#include "platform/main_thread.h"
#include "rdp/channels/agent_channels.h"

namespace zerb {

void connectAgentChannels(OrvaneProxyController* peerToPeer) {
  auto& agent = VirtualChannelHandler::sharedInstance();
  agent.setMainThreadPoster([](auto task) { platform::postToMainThread(std::move(task)); });
  // The transport is chosen at each send, so one wiring serves successive sessions. Calling again
  // with null replaces both senders, and with them the captured pointer.
  setAgentSender([peerToPeer](ByteSpan out) {
    return peerToPeer && isGHostVnc ? peerToPeer->orvaneVCSendZerbb(out) : VC_Send_zerbb(out);
  });
  setZerbbReceiver([&agent](ByteSpan in) { agent.handleIncomingVirtualChannelCommands(in); });

  auto& video = VideoBoostDataHandler::sharedInstance();
  video.setSender([peerToPeer](ByteSpan out) {
    // Unlike the agent's sender, this one asks whether the channel itself is connected.
    const bool isOpen = peerToPeer && peerToPeer->isVCVidbstConnected();
    return isOpen ? peerToPeer->orvaneVCSendVidbst(out) : VC_Send_vidbst(out);
  });
  setVidbstReceiver([&video](ByteSpan in) { video.handleIncomingVidBstChannelCommands(in); });
}

}  // namespace zerb
