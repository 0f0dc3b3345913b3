// Feeds the agent's dispatcher, with a receiver for every reply: the input as one message, and then
// as a stream that the framer cuts.
#include "agent/virtual_channel_handler.h"

namespace {

using namespace zerb;

struct Everything : AgentRemoteView,
                    AgentSessionScreen,
                    VCListDelegate,
                    VCMovieDelegate,
                    VCGetRawFileInfoDelegate,
                    VCGetRawFileDataDelegate,
                    VCGetPrintersDelegate {
  int rv_applicationItemIndex() const override { return gServerVCResponse; }
  void setZerbServerAgentDetected(bool) override {}
  void setMustUpgradeAgent(bool) override {}
  void toggleServerApplication0() override {}
  void setupFrameMoverTimer() override {}
  void performContentSizeReset() override {}
  void performContentSizeUpdate(int, int) override {}
  void remoteTextFocusChanged(bool) override {}
  void zoomToWindow(const AgentWindowRect&) override {}
  void resetUserActivityTimeout() override {}
  void setDelayedGoAppIndex(int) override {}
  void refreshToolBar() override {}
  void updateURL0(const std::string&) override {}
  void updateWebSiteTitle(const std::string&) override {}
  void recvArray(std::vector<ListRow>) override {}
  void updateView() override {}
  void launchMoviePlayer(const MovieStream&, int32_t) override {}
  void receiveRawFileInfo(const VCRawFileInfo&) override {}
  // Converting the chunk reads each of its bytes, so a span that reaches outside its buffer shows
  // under a sanitizer.
  void receiveRawFileData(const VCRawFileData& data) override { toHex(data.chunkData); }
  void receivePrinterNames(const std::vector<std::string>&) override {}
  void receivePrintingResult(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The handler is shared by all runs in the process, so its state is reset and its receivers are
  // set before any input goes in. What one input leaves behind would otherwise affect the next.
  auto& channel = VirtualChannelHandler::sharedInstance();
  Everything session;
  gServerVCResponse = kDesktopApplication;
  channel.VC_setRemoteViewObj(&session);
  channel.setSessionScreen(&session);
  channel.VC_resetState();
  // The last code is included, and the same object receives for each of them.
  for (int code = 0; code <= CLIENT_GETTSPOLICY; ++code)
    channel.setDelegateForVCType(&session, code);

  const ByteSpan input(data, size);
  channel.handleIncomingVirtualChannelCommands(input);
  MessageFramer framer;
  // Cuts the stream at a third, 10 bytes into 3 and 7, so that the framer has to keep an
  // unfinished message between two calls. Below three bytes the first piece is empty.
  for (const ByteSpan piece : {input.first(size / 3), input.subspan(size / 3)})
    for (const Bytes& message : framer.feed(piece))
      channel.handleIncomingVirtualChannelCommands(message);

  // `session` ends with this call while the handler lives on, so the view is taken back.
  channel.VC_setRemoteViewObj(nullptr);
  return 0;
}
