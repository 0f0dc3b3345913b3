// What the agent has reported about the running session, and the flags that the agent channel
// shares with the session's screen.
#pragma once

#include <atomic>
#include <cstdint>

namespace zerb {

// The two applications that a session can show.
inline constexpr int kBrowserApplication = 3;
inline constexpr int kDesktopApplication = 4;

// The application that the agent last reported in front; 0 before it has reported one.
inline std::atomic<int> gServerVCResponse = 0;

// The application for which the session's screen is laid out.
inline std::atomic<int> gDeskAppShowing = 0;

// From the agent's capabilities.
inline std::atomic<bool> gIsLogoffAllowed = false;
inline std::atomic<bool> gIsRebootAllowed = false;

// From the remote computer's policy.
inline std::atomic<bool> isGHostSupportPrint = false;
inline std::atomic<bool> isGHostSupportDownload = false;

// The view has gone back to the desktop's size since the browser was last shown.
inline std::atomic<bool> gContentSizeResetDoneOnce = false;

// The user has done something in the session; browsing its files counts.
inline std::atomic<bool> gFirstInteractionFlag = false;

// The agent has been asked to scroll its browser and has not confirmed it yet.
inline std::atomic<bool> gScrollChangeInProgress = false;

struct AgentVersion {
  std::int16_t major = 0;
  std::int16_t minor = 0;
  std::int16_t build = 0;
  bool operator==(const AgentVersion&) const = default;
};

// Main thread only.
inline AgentVersion gAgentVersion;

inline void ClearAgentVersionInfo(AgentVersion& version) {
  version = {};
}

}  // namespace zerb
