// The requests that the client sends to the agent. They may be sent from any thread. A request
// that finds no connected session is dropped: its caller notices only that no reply comes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "agent/agent_protocol.h"
#include "base/bytes.h"

namespace zerb {

// Writes bytes to a channel of the running session, from any thread. Negative when it cannot.
using ChannelSender = std::function<int(ByteSpan)>;

// Names the way to the agent: the RDP channel "ZERBB" or, in a VNC session, its peer-to-peer
// twin. It is called once for a header and once for its body, never for two messages at a time.
// Waits for a send that is under way.
void setAgentSender(ChannelSender sender);

// The gate that every request passes: one call of the sender, or -1 while no session is connected.
int check_VC_Send_zerbb(ByteSpan bytes);

// Sends a request without a body. Negative when it did not go out.
int VC_simpleAgentRequest(int code);
// Sends `text` as the body. A text of three bytes or fewer is not sent, and the result is false.
bool VC_sendString(int code, std::string_view text, std::int32_t seq);
void VC_sendClientInit(std::int32_t seq = kAgentMarker);
int VC_requestServerCapabilities();
int VC_requestServerLogOff();
void VC_getTSPolicy();

// The remote browser.
void VC_toggleServerApp(std::int32_t seq, bool browser);
bool VC_sendURLChange(std::string_view url, std::int32_t seq = kAgentMarker);
void VC_refreshPage();
void VC_goForward();
void VC_goBack(std::int32_t seq = kAgentMarker);
// Also sets `gRequestRDPToRefreshFlag` and `gScrollChangeInProgress`.
void VC_sendScrollCoordinates(std::int32_t seq, std::int16_t x, std::int16_t y);
// An empty `folder` is the top level.
void VC_requestBookmarks(std::string_view folder);
void VC_requestHistory();

// Windows, programs and files. No `path` is the top level. `value` is an item value; kOpenItem
// opens `path` on the remote computer instead of listing it.
void VC_requestActiveWindows();
void VC_showWindow(std::int32_t windowId);
void VC_requestStartMenu(std::optional<std::string_view> path, int value);
void VC_fileExplore(std::optional<std::string_view> path, int value);
void VC_fileSearch(std::string_view folder, std::string_view text, int page);
void VC_getIcon(std::int32_t iconId);

// Downloading and printing.
void VC_requestRawFileInfo(std::string_view path, int chunkSize);
void VC_requestRawFileData(std::int32_t transactionId, std::int32_t chunkId);
void VC_getPrinters();
void VC_requestPrintFile(std::string_view printer, std::string_view path);

}  // namespace zerb
