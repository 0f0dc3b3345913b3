#include "app/agent_wiring.h"

#include "agent/video_boost_data_handler.h"
#include "agent/virtual_channel_handler.h"
#include "platform/main_thread.h"
#include "rdp/channels/agent_channels.h"

namespace zerb {

void connectAgentChannels() {
  auto& agent = VirtualChannelHandler::sharedInstance();
  agent.setMainThreadPoster([](auto task) { platform::postToMainThread(std::move(task)); });
  setAgentSender(VC_Send_zerbb);
  setZerbbReceiver([&agent](ByteSpan in) { agent.handleIncomingVirtualChannelCommands(in); });

  auto& video = VideoBoostDataHandler::sharedInstance();
  video.setSender(VC_Send_vidbst);
  setVidbstReceiver([&video](ByteSpan in) { video.handleIncomingVidBstChannelCommands(in); });
}

}  // namespace zerb
