// A scripted agent joined straight to the client's two channels, with no session around it. Its
// replies arrive on a thread of its own and need the event loop, as those of a real session do.
#pragma once

#include <QCoreApplication>

#include "agent/video_boost_data_handler.h"
#include "platform/main_thread.h"
#include "support/recording_session.h"
#include "support/scripted_agent.h"

namespace zerb::test {

class DirectAgent : public ScriptedAgent {
 public:
  DirectAgent() {
    auto& channel = VirtualChannelHandler::sharedInstance();
    auto& video = VideoBoostDataHandler::sharedInstance();
    channel.setMainThreadPoster([](auto task) { platform::postToMainThread(std::move(task)); });
    setAgentSender(senderTo(Channel::Agent));
    video.setSender(senderTo(Channel::Video));
    setOutput(Channel::Agent, [&channel](const std::string& message) {
      channel.handleIncomingVirtualChannelCommands(asBytes(message));
    });
    setOutput(Channel::Video, [&video](const std::string& frame) {
      video.handleIncomingVidBstChannelCommands(asBytes(frame));
    });
    isGHostSupportDownload = true;
    isGHostSupportPrint = true;
  }

  ~DirectAgent() {
    setAgentSender(nullptr);
    VideoBoostDataHandler::sharedInstance().setSender(nullptr);
  }

  // Returns once the client has acted on everything that the agent has sent so far.
  void catchUp() {
    gIsRebootAllowed = false;
    send(33, "\1\1\1");
    while (!gIsRebootAllowed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

 private:
  ChannelSender senderTo(Channel channel) {
    return [this, channel](ByteSpan bytes) {
      feed(channel, asText(bytes));
      return 0;
    };
  }

  RecordingSession session_;
};

}  // namespace zerb::test
