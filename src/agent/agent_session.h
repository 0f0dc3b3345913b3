// The session as the agent channel drives it. The remote view and the session's screen implement
// these and register with `VirtualChannelHandler`. Every call comes on the main thread.
#pragma once

#include <cstdint>
#include <string>

namespace zerb {

// A window on the remote desktop, exactly as the agent gave it: it may be empty or off screen.
struct AgentWindowRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const AgentWindowRect&) const = default;
};

class AgentRemoteView {
 public:
  virtual ~AgentRemoteView() = default;

  // kBrowserApplication or kDesktopApplication.
  virtual int rv_applicationItemIndex() const = 0;
  virtual void setZerbServerAgentDetected(bool detected) = 0;
  virtual void setMustUpgradeAgent(bool mustUpgrade) = 0;
  // The agent has started: apply the chosen application again and ask for the capabilities.
  virtual void toggleServerApplication0() = 0;
  // The agent's browser has scrolled as asked.
  virtual void setupFrameMoverTimer() = 0;
  // The desktop is back: the content takes the remote screen's size again.
  virtual void performContentSizeReset() = 0;
  // The browser's page has this size, both above 0. The content becomes that large, though never
  // smaller than the remote screen; a size that it has already changes nothing.
  virtual void performContentSizeUpdate(int pageWidth, int pageHeight) = 0;
  // A text field of the remote computer gained or lost the focus. Gaining it raises the keyboard,
  // if that is down and "keyboard_detection_enabled_preference" is on; losing it lowers it.
  virtual void remoteTextFocusChanged(bool focused) = 0;
  virtual void zoomToWindow(const AgentWindowRect& window) = 0;
  // A request went to the agent, which counts as activity of the user.
  virtual void resetUserActivityTimeout() = 0;
};

class AgentSessionScreen {
 public:
  virtual ~AgentSessionScreen() = default;

  virtual void setDelayedGoAppIndex(int application) = 0;
  // `gDeskAppShowing` may have changed.
  virtual void refreshToolBar() = 0;
  // The address and the title of the browser's page, as UTF-8.
  virtual void updateURL0(const std::string& url) = 0;
  virtual void updateWebSiteTitle(const std::string& title) = 0;
};

}  // namespace zerb
