#include "agent/agent_requests.h"

#include <mutex>

#include "agent/agent_state.h"
#include "agent/virtual_channel_handler.h"
#include "base/text.h"
#include "desktop/connection_flags.h"

namespace zerb {
namespace {

constexpr size_t kShortestText = 4;
constexpr int32_t kHistoryRequestValue = 9;
constexpr int16_t kProtocolMajor = 2;

// Held from a header to the end of its body, so that no other message comes between them.
std::recursive_mutex messageMutex;
ChannelSender agentSender;

int sendMessage(int code, ByteSpan body = {}, int32_t seq = kAgentMarker) {
  ByteWriter header;
  header.i32le(seq).i32le(code).i32le(static_cast<int32_t>(body.size()));
  const std::lock_guard lock(messageMutex);
  const int result = check_VC_Send_zerbb(header.span());
  // A body without its header would be read as a header.
  return result < 0 || body.empty() ? result : check_VC_Send_zerbb(body);
}

void sendNumber(int code, int32_t number) {
  sendMessage(code, ByteWriter().i32le(number).span());
}

void sendText(int code, std::string_view text) {
  sendMessage(code, asBytes(text));
}

uint32_t lengthOf(std::string_view text) {
  return static_cast<uint32_t>(text.size());
}

std::string jsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < ' ')
      quoted += stringPrintf("\\u%04x", c);
    else
      quoted += c;
  }
  return quoted + '"';
}

void VC_expFileOp(std::optional<std::string_view> path, int value, int listCode) {
  gFirstInteractionFlag = true;
  if (value == kOpenItem) {
    if (path) sendText(CLIENT_OPENITEM, *path);
    return;
  }
  ByteWriter body;
  if (path) body.i32le(value).u32le(lengthOf(*path)).text(*path);
  sendMessage(listCode, body.span());
}

}  // namespace

void setAgentSender(ChannelSender sender) {
  const std::lock_guard lock(messageMutex);
  agentSender = std::move(sender);
}

int check_VC_Send_zerbb(ByteSpan bytes) {
  const std::lock_guard lock(messageMutex);
  if (!gConnectedFlag || !agentSender) return -1;
  const int result = agentSender(bytes);
  VirtualChannelHandler::sharedInstance().noteRequestSent();
  return result;
}

int VC_simpleAgentRequest(int code) {
  return sendMessage(code);
}

bool VC_sendString(int code, std::string_view text, int32_t seq) {
  if (text.size() < kShortestText) return false;
  sendMessage(code, asBytes(text), seq);
  return true;
}

void VC_sendClientInit(int32_t seq) {
  sendMessage(CLIENT_INIT, ByteWriter().i16le(kProtocolMajor).i16le(0).i16le(0).span(), seq);
}

int VC_requestServerCapabilities() {
  return sendMessage(CLIENT_GETCAPABILITIES);
}

int VC_requestServerLogOff() {
  return sendMessage(CLIENT_LOGOFF);
}

void VC_getTSPolicy() {
  sendMessage(CLIENT_GETTSPOLICY);
}

void VC_toggleServerApp(int32_t seq, bool browser) {
  sendMessage(browser ? CLIENT_SHOW_BROWSER : CLIENT_SHOW_DESKTOP, {}, seq);
}

bool VC_sendURLChange(std::string_view url, int32_t seq) {
  return VC_sendString(CLIENT_URLCHANGE, url, seq);
}

void VC_refreshPage() {
  sendMessage(CLIENT_REFRESH);
}

void VC_goForward() {
  sendMessage(CLIENT_GOFORWARD);
}

void VC_goBack(int32_t seq) {
  sendMessage(CLIENT_GOBACK, {}, seq);
}

void VC_sendScrollCoordinates(int32_t seq, int16_t x, int16_t y) {
  sendMessage(CLIENT_SCROLL, ByteWriter().i16le(x).i16le(y).span(), seq);
  gRequestRDPToRefreshFlag = true;
  gScrollChangeInProgress = true;
}

void VC_requestBookmarks(std::string_view folder) {
  sendText(CLIENT_GETBOOKMARK, folder);
}

void VC_requestHistory() {
  sendNumber(CLIENT_GETHISTORY, kHistoryRequestValue);
}

void VC_requestActiveWindows() {
  sendMessage(CLIENT_GETACTIVEWINDOWS);
}

void VC_showWindow(int32_t windowId) {
  sendNumber(CLIENT_SHOWWINDOW, windowId);
}

void VC_requestStartMenu(std::optional<std::string_view> path, int value) {
  if (path)
    VC_expFileOp(path, value, CLIENT_GETSTARTMENU);
  else
    sendMessage(CLIENT_GETSTARTMENU);
}

void VC_fileExplore(std::optional<std::string_view> path, int value) {
  VC_expFileOp(path, value, CLIENT_FILEEXPLORE);
}

void VC_fileSearch(std::string_view folder, std::string_view text, int page) {
  ByteWriter body;
  body.i32le(page).u32le(lengthOf(text)).u32le(lengthOf(folder)).text(text).text(folder);
  sendMessage(CLIENT_FILESEARCH, body.span());
}

void VC_getIcon(int32_t iconId) {
  sendNumber(CLIENT_GETICON, iconId);
}

void VC_requestRawFileInfo(std::string_view path, int chunkSize) {
  sendText(CLIENT_GETRAWFILEINFO,
           stringPrintf(R"({"filename":%s,"chunksize":%i})", jsonString(path).c_str(), chunkSize));
}

void VC_requestRawFileData(int32_t transactionId, int32_t chunkId) {
  sendText(CLIENT_GETRAWFILEDATA,
           stringPrintf(R"({"TransId":%i,"ChunkId":%i})", transactionId, chunkId));
}

void VC_getPrinters() {
  sendMessage(CLIENT_GETPRINTERS);
}

void VC_requestPrintFile(std::string_view printer, std::string_view path) {
  sendText(CLIENT_PRINTFILE, stringPrintf(R"({"PrinterName":%s,"FileName":%s})",
                                          jsonString(printer).c_str(), jsonString(path).c_str()));
}

}  // namespace zerb
