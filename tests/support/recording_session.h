// Takes the place of the remote view and its screen on the agent channel, and notes every call.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "agent/virtual_channel_handler.h"
#include "desktop/connection_flags.h"

namespace zerb::test {

// While one exists a session counts as connected.
class RecordingSession : public AgentRemoteView, public AgentSessionScreen {
 public:
  RecordingSession() {
    gConnectedFlag = true;
    gServerVCResponse = 0;
    channel().VC_setRemoteViewObj(this);
    channel().setSessionScreen(this);
    channel().VC_resetState();
  }
  ~RecordingSession() override {
    channel().VC_setRemoteViewObj(nullptr);
    channel().setSessionScreen(nullptr);
    gConnectedFlag = false;
  }

  static VirtualChannelHandler& channel() { return VirtualChannelHandler::sharedInstance(); }
  std::vector<std::string> takeCalls() { return std::exchange(calls_, {}); }

  int application = kDesktopApplication;
  bool agentDetected = false;
  bool mustUpgrade = false;

 private:
  int rv_applicationItemIndex() const override { return application; }
  void setZerbServerAgentDetected(bool detected) override { agentDetected = detected; }
  void setMustUpgradeAgent(bool must) override { mustUpgrade = must; }
  void toggleServerApplication0() override { calls_.push_back("toggle"); }
  void setupFrameMoverTimer() override { calls_.push_back("scrolled"); }
  void performContentSizeReset() override { calls_.push_back("reset size"); }
  void performContentSizeUpdate(int width, int height) override {
    calls_.push_back("page " + std::to_string(width) + "x" + std::to_string(height));
  }
  void remoteTextFocusChanged(bool focused) override {
    calls_.push_back(focused ? "focus" : "blur");
  }
  void zoomToWindow(const AgentWindowRect& window) override {
    calls_.push_back("zoom " + std::to_string(window.left) + ".." + std::to_string(window.bottom));
  }
  void resetUserActivityTimeout() override {}
  void setDelayedGoAppIndex(int) override {}
  void refreshToolBar() override { calls_.push_back("toolbar"); }
  void updateURL0(const std::string& url) override { calls_.push_back("url " + url); }
  void updateWebSiteTitle(const std::string& title) override { calls_.push_back("title " + title); }

  std::vector<std::string> calls_;
};

}  // namespace zerb::test
