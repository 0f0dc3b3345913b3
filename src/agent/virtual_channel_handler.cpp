/*
 * Turns agent messages into calls on the session's view, its screen and the registered delegates.
 * The receiving thread reads the header and queues the body in inbox_; one posted task then drains
 * the queue on the main thread, where dispatch sorts each message by its code into lists, icons,
 * other replies, browser news or session state. The inbox, the poster and the drain flags are
 * shared between threads under inboxMutex_, and view_ is atomic. The maps delegates_,
 * expectedLists_ and icons_ have no lock and belong to the main thread.
 */
#include "agent/virtual_channel_handler.h"

#include <limits>

#include "base/log.h"

namespace zerb {
namespace {

constexpr size_t kMaxListBody = 999'999;
constexpr size_t kMaxTextBody = 32'766;
constexpr size_t kCapabilitiesSize = 3;
constexpr size_t kMaxIconCacheBytes = 32 * 1024 * 1024;

// A transport is held back while this many messages wait for the main thread. It is let go after a
// while, because the main thread may itself be waiting for the transport's thread to end.
constexpr size_t kInboxCapacity = 64;
constexpr auto kLongestHold = 1s;

// After this long a list request counts as unanswered, so that it cannot claim later replies.
constexpr auto kListReplyPatience = 30s;

}  // namespace

VCDelegate::~VCDelegate() {
  VirtualChannelHandler::sharedInstance().removeDelegate(this);
}

VirtualChannelHandler& VirtualChannelHandler::sharedInstance() {
  // Never destroyed: delegates that are singletons themselves unregister at exit.
  static auto* const instance = new VirtualChannelHandler;
  return *instance;
}

VirtualChannelHandler::VirtualChannelHandler()
    : peerChannel_([this](ByteSpan message) { handleIncomingVirtualChannelCommands(message); }) {}

void VirtualChannelHandler::setMainThreadPoster(MainThreadPoster poster) {
  const std::lock_guard lock(inboxMutex_);
  poster_ = std::move(poster);
  // A task given to the old poster may never run. With the flag still set, no later message would
  // schedule a drain.
  drainScheduled_ = false;
}

void VirtualChannelHandler::resetOrvaneVirtualChannel() {
  if (peerChannel_.connectionId() < 0) peerChannel_.reset();
}

void VirtualChannelHandler::VC_setRemoteViewObj(AgentRemoteView* view) {
  const std::lock_guard lock(inboxMutex_);
  // Setting the same view again keeps the queue. A change empties it, since the waiting messages
  // were meant for the earlier view, and wakes the transports that a full inbox holds back.
  if (view_.exchange(view) == view) return;
  inbox_.clear();
  inboxShrank_.notify_all();
}

// Registered delegates, the last history and the sequence id are left as they are.
void VirtualChannelHandler::VC_resetState() {
  gIsLogoffAllowed = false;
  gIsRebootAllowed = false;
  expectedLists_.clear();
  icons_.clear();
  iconBytes_ = 0;
}

void VirtualChannelHandler::expectListReply(VCListDelegate* list, int code) {
  expectedLists_[code].push_back({list, Clock::now()});
}

void VirtualChannelHandler::abandonListReplies(const VCDelegate* list) {
  // The entry keeps its place with a null list, because its reply may still come. Erasing it would
  // hand that reply to the next request in the queue.
  for (auto& [code, expected] : expectedLists_)
    for (ExpectedList& entry : expected)
      if (entry.list == list) entry.list = nullptr;
}

void VirtualChannelHandler::removeDelegate(const VCDelegate* delegate) {
  // Called from ~VCDelegate, when the derived parts are already gone, so the pointer is only
  // compared. One delegate may stand under several codes.
  std::erase_if(delegates_, [&](const auto& entry) { return entry.second == delegate; });
  abandonListReplies(delegate);
}

template <typename Delegate>
Delegate* VirtualChannelHandler::delegateFor(int code) const {
  const auto found = delegates_.find(code);
  // The cast has to be dynamic because VCDelegate is a virtual base. It gives null for a delegate
  // of another kind, which callers treat like none.
  return found == delegates_.end() ? nullptr : dynamic_cast<Delegate*>(found->second);
}

int32_t VirtualChannelHandler::VC_sendString(int code, std::string_view text) {
  // After 2147483647 the next id is 1, as adding one would overflow a signed integer.
  seqID_ = seqID_ == std::numeric_limits<int32_t>::max() ? 1 : seqID_ + 1;
  zerb::VC_sendString(code, text, seqID_);
  return seqID_;
}

ByteSpan VirtualChannelHandler::icon(int32_t iconId) {
  // The first call leaves an empty entry, which stops later calls from asking again while the
  // reply is on its way. The returned span refers to bytes held in icons_, so it must not be kept
  // across a change of that entry.
  if (icons_.try_emplace(iconId).second) VC_getIcon(iconId);
  return icons_[iconId];
}

void VirtualChannelHandler::handleIncomingVirtualChannelCommands(ByteSpan message) {
  ByteReader in(message);
  in.skip(sizeof(int32_t));
  const int32_t code = in.i32le();
  // With a length word of 8, a message needs 12 + 8 = 20 bytes; at 19 the reader fails and the
  // message is dropped.
  const ByteSpan body = in.bytes(in.u32le());
  if (!in.ok() || body.size() > static_cast<size_t>(kMaxChannelBodySize)) return;

  std::unique_lock lock(inboxMutex_);
  // When the hold runs out the message is queued all the same, so the inbox can grow past its
  // capacity but loses nothing.
  waitUntil(inboxShrank_, lock, kLongestHold, [this] { return inbox_.size() < kInboxCapacity; });
  // Tested after the wait, which releases the mutex: the view may have been taken back meanwhile.
  if (!view_) {
    logInfo("Agent message %d arrived with no view to handle it", code);
    return;
  }
  inbox_.push_back({code, toBytes(body)});
  scheduleDrain(std::move(lock));
}

void VirtualChannelHandler::noteRequestSent() {
  std::unique_lock lock(inboxMutex_);
  // Without a poster the drain would run at once, inside the caller.
  if (!poster_ || !view_) return;
  // A flag is enough: the next drain resets the activity timeout once, however many requests went
  // out before it.
  requestSent_ = true;
  scheduleDrain(std::move(lock));
}

void VirtualChannelHandler::scheduleDrain(std::unique_lock<std::mutex> lock) {
  // At most one drain is pending. Whoever finds the flag set can leave, since that drain counts
  // the inbox only when it starts.
  if (std::exchange(drainScheduled_, true)) return;
  const MainThreadPoster poster = poster_;
  // drainInbox takes the same mutex, so running it from here with the lock held would deadlock.
  lock.unlock();
  if (poster)
    poster([this] { drainInbox(); });
  else
    drainInbox();
}

// Takes only what was there at the start, so that a busy agent cannot starve the event loop.
void VirtualChannelHandler::drainInbox() {
  std::unique_lock lock(inboxMutex_);
  // Cleared before the loop, so that a message arriving during it schedules a further drain. This
  // one would not take it.
  drainScheduled_ = false;
  const bool requestSent = std::exchange(requestSent_, false);
  // The inbox is tested as well as the count, because a dispatched message may lead to a change of
  // view, which empties the queue while `left` is still above zero.
  for (size_t left = inbox_.size(); left > 0 && !inbox_.empty(); --left) {
    const Message message = std::move(inbox_.front());
    inbox_.pop_front();
    inboxShrank_.notify_all();
    lock.unlock();
    dispatch(message.code, message.body);
    lock.lock();
  }
  lock.unlock();
  if (requestSent && view_) remoteViewObj()->resetUserActivityTimeout();
}

void VirtualChannelHandler::dispatch(int code, ByteSpan body) {
  switch (code) {
    case CLIENT_GETBOOKMARK:
    case CLIENT_GETHISTORY:
    case CLIENT_FILEEXPLORE:
    case CLIENT_GETACTIVEWINDOWS:
    case CLIENT_GETSTARTMENU:
    case CLIENT_FILESEARCH: return deliverList(code, body);
    case CLIENT_GETICON: return storeIcon(body);
    case CLIENT_GETRAWFILEINFO:
    case CLIENT_VIDEOPLAYBACK:
    case CLIENT_GETRAWFILEDATA:
    case CLIENT_GETPRINTERS:
    case CLIENT_PRINTFILE: return deliverReply(code, body);
    case SERVER_CURRENT_URL:
    case SERVER_PAGE_INFO:
    case SERVER_PAGE_TITLE: return updateBrowser(code, body);
    default: return updateSession(code, body);
  }
}

void VirtualChannelHandler::updateSession(int code, ByteSpan body) {
  // Not null here: messages are queued only while a view is set, and changing the view empties the
  // inbox.
  AgentRemoteView& view = *view_;
  ByteReader in(body);
  switch (code) {
    case SERVER_INIT_CLIENT: return greetAgent(body);
    case CLIENT_SCROLL: return view.setupFrameMoverTimer();
    case CLIENT_SHOW_BROWSER: return showApplication(kBrowserApplication);
    case CLIENT_SHOW_DESKTOP: return showApplication(kDesktopApplication);
    case SERVER_TEXT_FOCUS:
    case SERVER_TEXT_BLUR: return view.remoteTextFocusChanged(code == SERVER_TEXT_FOCUS);
    case CLIENT_GETCAPABILITIES:
      if (body.size() != kCapabilitiesSize) return;
      // The first byte allows logoff and the third reboot; 1, 0, 0 allows logoff alone.
      gIsLogoffAllowed = in.u8() != 0;
      in.skip(1);
      gIsRebootAllowed = in.u8() != 0;
      return;
    case CLIENT_GETTSPOLICY:
      if (const auto policy = agent::parsePolicy(body)) {
        isGHostSupportPrint = policy->printingEnabled;
        isGHostSupportDownload = policy->driveMapEnabled;
      }
      return;
    case SERVER_WINDOW_RECT: {
      // Braces fix the order of the reads from left to right; as function arguments their order
      // would be unspecified.
      const AgentWindowRect window{in.i32le(), in.i32le(), in.i32le(), in.i32le()};
      if (in.ok() && view.rv_applicationItemIndex() == kDesktopApplication)
        view.zoomToWindow(window);
      return;
    }
    default: return;
  }
}

void VirtualChannelHandler::greetAgent(ByteSpan body) {
  // An agent that has only now started never saw the earlier requests.
  expectedLists_.clear();
  // An empty entry tells icon() that a request is under way. With it gone, the next call asks the
  // new agent; images already received stay.
  std::erase_if(icons_, [](const auto& entry) { return entry.second.empty(); });

  ByteReader in(body);
  const AgentVersion version{in.i16le(), in.i16le(), in.i16le()};
  const bool current = version.major > 1 && version.minor >= 0 && version.build >= 0;
  AgentRemoteView& view = *view_;
  view.setZerbServerAgentDetected(true);
  // Version 2.0.0 is current, 1.9.9 must be upgraded. A body too short for three numbers demands
  // no upgrade and leaves gAgentVersion alone.
  view.setMustUpgradeAgent(in.ok() && !current);
  if (in.ok()) gAgentVersion = version;
  if (in.ok() && version.major > 1) VC_sendClientInit();
  view.toggleServerApplication0();
}

void VirtualChannelHandler::showApplication(int application) {
  // Worked out before gServerVCResponse is overwritten below, after which a return to the desktop
  // could no longer be told from a repeated message.
  const bool desktopReturns = application == kDesktopApplication &&
                              gServerVCResponse != kDesktopApplication &&
                              !gContentSizeResetDoneOnce;
  if (application == kBrowserApplication) gContentSizeResetDoneOnce = false;
  gServerVCResponse = application;
  gDeskAppShowing = application;

  AgentRemoteView& view = *view_;
  view.setZerbServerAgentDetected(true);
  if (desktopReturns) view.performContentSizeReset();
  if (!screen_) return;
  screen_->setDelayedGoAppIndex(0);
  screen_->refreshToolBar();
}

void VirtualChannelHandler::updateBrowser(int code, ByteSpan body) {
  AgentRemoteView& view = *view_;
  if (view.rv_applicationItemIndex() != kBrowserApplication) return;
  if (code == SERVER_PAGE_INFO) {
    ByteReader in(body);
    const int32_t width = in.i32le();
    const int32_t height = in.i32le();
    if (width > 0 && height > 0) view.performContentSizeUpdate(width, height);
    return;
  }
  if (!screen_ || body.empty() || body.size() > kMaxTextBody) return;
  const std::string_view text = asText(body);
  // "ab", a zero and "cd" give "ab". Without a zero, find returns npos and the whole text is
  // taken.
  const std::string untilZero(text.substr(0, text.find('\0')));
  if (code == SERVER_CURRENT_URL)
    screen_->updateURL0(untilZero);
  else
    screen_->updateWebSiteTitle(untilZero);
}

void VirtualChannelHandler::deliverList(int code, ByteSpan body) {
  std::deque<ExpectedList>& expected = expectedLists_[code];
  // The newest request stays: a long search is still waited for.
  while (expected.size() > 1 && Clock::now() - expected.front().asked > kListReplyPatience)
    expected.pop_front();

  auto* list = delegateFor<VCListDelegate>(code);
  if (!expected.empty()) {
    // A waiting request outranks the registered delegate even when its list is null. If A and B
    // ask and A is abandoned, the first reply reaches nobody and the second reaches B.
    list = dynamic_cast<VCListDelegate*>(expected.front().list);
    // Removed before the body is checked, so that an empty or refused reply still uses up its
    // request and later replies stay matched.
    expected.pop_front();
  }
  const size_t limit = code == CLIENT_GETHISTORY ? kMaxTextBody : kMaxListBody;
  if (body.empty() || body.size() > limit || body.front() == 0) return;
  if (code == CLIENT_GETHISTORY) {
    historyArray_ = agent::parseListRows(body);
    if (list) list->recvArray(historyArray_);
  } else if (list) {
    list->recvArray(agent::parseListRows(body));
  }
}

void VirtualChannelHandler::storeIcon(ByteSpan body) {
  constexpr size_t kEntryOverhead = 128;
  ByteReader in(body);
  const int32_t iconId = in.i32le();
  in.skip(sizeof(int32_t));
  if (!in.ok() || body.size() > kMaxListBody) return;

  // A running estimate: an image of 1,000 bytes adds 1,128, and replacing an icon subtracts
  // nothing.
  iconBytes_ += in.remaining() + kEntryOverhead;
  if (iconBytes_ > kMaxIconCacheBytes) {
    // The cache is emptied as a whole. That also removes the entries of icons still on their way,
    // so icon() will ask for those again.
    icons_.clear();
    iconBytes_ = in.remaining();
  }
  icons_[iconId] = toBytes(in.rest());
  if (auto* list = delegateFor<VCListDelegate>(CLIENT_GETICON)) list->updateView();
}

void VirtualChannelHandler::deliverReply(int code, ByteSpan body) {
  if (code == CLIENT_VIDEOPLAYBACK) {
    if (auto* delegate = delegateFor<VCMovieDelegate>(code))
      delegate->launchMoviePlayer(agent::parseMovieStream(body), seqID_);
  } else if (code == CLIENT_GETRAWFILEINFO) {
    auto* delegate = delegateFor<VCGetRawFileInfoDelegate>(code);
    const auto info = agent::parseRawFileInfo(body);
    if (delegate && info) delegate->receiveRawFileInfo(*info);
  } else if (code == CLIENT_GETRAWFILEDATA) {
    auto* delegate = delegateFor<VCGetRawFileDataDelegate>(code);
    const auto data = agent::parseRawFileData(body);
    if (delegate && data) delegate->receiveRawFileData(*data);
  } else if (auto* printers = delegateFor<VCGetPrintersDelegate>(code); printers && !body.empty()) {
    // dispatch sends only two printer codes here, so anything but CLIENT_GETPRINTERS is the result
    // of a print.
    if (code == CLIENT_GETPRINTERS)
      printers->receivePrinterNames(agent::parsePrinterNames(body));
    else if (const auto status = agent::parsePrintStatus(body))
      printers->receivePrintingResult(*status);
  }
}

}  // namespace zerb
