#include "app/agent_wiring.h"

#include "agent/video_boost_data_handler.h"
#include "agent/virtual_channel_handler.h"
#include "platform/main_thread.h"

namespace zerb {

void connectAgentChannels() {
  auto& agent = VirtualChannelHandler::sharedInstance();
  agent.setMainThreadPoster([](auto task) { platform::postToMainThread(std::move(task)); });
}

}  // namespace zerb
