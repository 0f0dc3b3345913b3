// The client's end of the agent channel "ZERBB". It takes whole messages from the session's
// transport, on any thread, and acts on them on the main thread, in order: it updates the session
// (agent_state.h, agent_session.h) and passes replies to whoever registered for their codes.
// Requests go out through agent_requests.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "agent/agent_replies.h"
#include "agent/agent_requests.h"
#include "agent/agent_session.h"
#include "agent/agent_state.h"
#include "agent/channel_reassembler.h"
#include "base/clock.h"

namespace zerb {

// A receiver of replies. It lives on the main thread and is unregistered when it is destroyed.
class VCDelegate {
 public:
  virtual ~VCDelegate();
};

class VCListDelegate : public virtual VCDelegate {
 public:
  virtual void recvArray(std::vector<ListRow> rows) = 0;
  // An icon has arrived.
  virtual void updateView() = 0;
};

class VCMovieDelegate : public virtual VCDelegate {
 public:
  // `seqid` is the id of the last media request that was sent.
  virtual void launchMoviePlayer(const MovieStream& stream, std::int32_t seqid) = 0;
};

class VCGetRawFileInfoDelegate : public virtual VCDelegate {
 public:
  virtual void receiveRawFileInfo(const VCRawFileInfo& info) = 0;
};

class VCGetRawFileDataDelegate : public virtual VCDelegate {
 public:
  virtual void receiveRawFileData(const VCRawFileData& data) = 0;
};

class VCGetPrintersDelegate : public virtual VCDelegate {
 public:
  virtual void receivePrinterNames(const std::vector<std::string>& names) = 0;
  virtual void receivePrintingResult(int status) = 0;
};

class VirtualChannelHandler {
 public:
  using MainThreadPoster = std::function<void(std::function<void()>)>;

  static VirtualChannelHandler& sharedInstance();

  // For the application and the transports; any thread.

  // Names the way to the main thread, which must not wait. Without one, as in a test of a single
  // thread, a message is acted on before `handleIncomingVirtualChannelCommands` returns.
  void setMainThreadPoster(MainThreadPoster poster);
  // Takes one whole message. It is dropped when no remote view runs, or when it is shorter than
  // its header says. Holds the caller back while the main thread is far behind.
  void handleIncomingVirtualChannelCommands(ByteSpan message);
  // Where the peer-to-peer channel's stream goes in.
  ChannelReassembler& peerChannel() { return peerChannel_; }
  // Drops what an earlier session left half received. An open channel is left alone.
  void resetOrvaneVirtualChannel();

  // For the session; this and all that follows is for the main thread.

  // The running view and its screen. Each must take itself back, with null, before it is destroyed.
  void VC_setRemoteViewObj(AgentRemoteView* view);
  AgentRemoteView* remoteViewObj() const { return view_; }
  void setSessionScreen(AgentSessionScreen* screen) { screen_ = screen; }
  // Forgets the last session's capabilities, icons and unanswered requests.
  void VC_resetState();

  // For the receivers of replies.

  // Replies of `code` go to `delegate` from now on.
  void setDelegateForVCType(VCDelegate* delegate, int code) { delegates_[code] = delegate; }
  // Announces a list request. List replies name no request, but come in the order of asking, so
  // this one's reaches `list`, or nobody once that is gone, whoever has registered meanwhile.
  void expectListReply(VCListDelegate* list, int code);
  // The replies that `list` still expects will reach nobody.
  void abandonListReplies(const VCDelegate* list);
  // Sends a media request under the next sequence id, and returns that id.
  std::int32_t VC_sendString(int code, std::string_view text);
  void set_seqID(std::int32_t id) { seqID_ = id; }
  // The image of an icon; empty while it is on its way. The first call for an id asks the agent.
  ByteSpan icon(std::int32_t iconId);
  // The last history that the agent sent, whoever asked for it. Every history list shows it.
  const std::vector<ListRow>& historyArray() const { return historyArray_; }

 private:
  friend class VCDelegate;
  friend int check_VC_Send_zerbb(ByteSpan bytes);

  struct Message {
    int code = 0;
    Bytes body;
  };
  struct ExpectedList {
    VCDelegate* list = nullptr;
    TimePoint asked;
  };

  VirtualChannelHandler();

  void noteRequestSent();
  void scheduleDrain(std::unique_lock<std::mutex> lock);
  void drainInbox();
  void dispatch(int code, ByteSpan body);
  void updateSession(int code, ByteSpan body);
  void greetAgent(ByteSpan body);
  void showApplication(int application);
  void updateBrowser(int code, ByteSpan body);
  void deliverList(int code, ByteSpan body);
  void storeIcon(ByteSpan body);
  void deliverReply(int code, ByteSpan body);
  void removeDelegate(const VCDelegate* delegate);
  template <typename Delegate>
  Delegate* delegateFor(int code) const;

  std::mutex inboxMutex_;
  std::condition_variable inboxShrank_;
  std::deque<Message> inbox_;
  MainThreadPoster poster_;
  bool drainScheduled_ = false;
  bool requestSent_ = false;

  std::atomic<AgentRemoteView*> view_ = nullptr;
  AgentSessionScreen* screen_ = nullptr;
  std::map<int, VCDelegate*> delegates_;
  std::map<int, std::deque<ExpectedList>> expectedLists_;
  std::map<std::int32_t, Bytes> icons_;
  std::size_t iconBytes_ = 0;
  std::vector<ListRow> historyArray_;
  std::int32_t seqID_ = 0;

  ChannelReassembler peerChannel_;
};

}  // namespace zerb
