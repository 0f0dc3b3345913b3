#include "rdp/session_loop.h"

#include "desktop/connection_flags.h"
#include "rdp/dispatcher.h"
#include "rdp/mcs.h"
#include "rdp/protocol_error.h"
#include "rdp/x224.h"

namespace zerb {
namespace {

using namespace rdpcore;

// Everything that matters wakes the loop; this only bounds how late a flag or timer is noticed.
constexpr auto kLongestWait = 50ms;

enum class Progress { Running, Ended, Failed };

class SessionLoop {
 public:
  explicit SessionLoop(rdp_session& session) : session_(session), dispatcher_(session) {}

  bool run() {
    Progress progress = Progress::Running;
    while (progress == Progress::Running && !session_.stop.requested()) progress = runRound();
    sayGoodbye();
    return progress != Progress::Failed;
  }

 private:
  // Positions in descriptors_; the channels' own follow.
  enum Descriptor { kSocket, kInput, kStop, kFirstOfChannels };

  Progress runRound() {
    const bool hasDecrypted = session_.socket->NLA_SSL_cachedData();
    if (!wait(hasDecrypted ? 0ms : kLongestWait)) return lose(IoStatus::Failed);

    // Input goes first, so that it never waits for a picture to be drawn.
    if (descriptors_[kInput].revents) ui_event_handler();
    if (share().isActive() && gRequestRDPToRefreshFlag.exchange(false)) share().requestRefresh();
    serveChannels();

    if (hasDecrypted || (descriptors_[kSocket].revents & ~POLLOUT)) return receive();
    // Once there is a desktop, a server has every right to be silent.
    if (!share().hasBeenActive() && silenceLimit_.expired()) return lose(IoStatus::TimedOut);
    return Progress::Running;
  }

  bool wait(Duration limit) {
    ChannelLayer* channels = session_.channels.get();
    const bool wantsToSend = channels && share().hasBeenActive() && channels->hasQueuedData();
    descriptors_.resize(kFirstOfChannels);
    descriptors_[kSocket] = {session_.socket->fd(), short(POLLIN | (wantsToSend ? POLLOUT : 0))};
    // Between two activations, input stays in the ring.
    descriptors_[kInput] = {share().isActive() ? bufferedInputs.wakeDescriptor() : -1, POLLIN};
    descriptors_[kStop] = {session_.stop.fd(), POLLIN};
    if (channels) channels->addPollDescriptors(descriptors_);
    return pollUntil(descriptors_, limit) >= 0;
  }

  void ui_event_handler() {
    bufferedInputs.drain(events_);
    share().sendInput(events_);
  }

  void serveChannels() {
    if (!session_.channels) return;
    session_.channels->vchannel_poll(std::span(descriptors_).subspan(kFirstOfChannels));
    if (descriptors_[kSocket].revents & POLLOUT) session_.channels->vchannel_data_send();
  }

  Progress receive() {
    const IoResult result = session_.socket->SSL_RECV(frames_.room(), 0s);
    if (result.status == IoStatus::TimedOut) return Progress::Running;
    if (result.status != IoStatus::Ok) return lose(result.status);
    frames_.commit(result.count);
    silenceLimit_ = kRdpStepTimeout;

    while (const std::optional<MutableByteSpan> frame = frames_.next()) {
      switch (dispatcher_.receive(*frame)) {
        case Dispatcher::Result::Continue: break;
        case Dispatcher::Result::Disconnected: return endByServer();
        case Dispatcher::Result::Failed: return Progress::Failed;
      }
    }
    if (!frames_.damaged()) return Progress::Running;
    damaged("a message");
    return Progress::Failed;
  }

  Progress endByServer() {
    if (share().hasBeenActive()) return Progress::Ended;
    if (!share().hasGivenReason()) client_err_printf("The remote computer refused the session.\n");
    return Progress::Failed;
  }

  Progress lose(IoStatus status) {
    // A server that has said why it ends the session may simply hang up.
    if (share().hasGivenReason()) return endByServer();
    session_.reportIoFailure(status);
    return Progress::Failed;
  }

  // Only if it goes out at once: nobody is to wait for a server that no longer listens.
  void sayGoodbye() {
    writeDisconnectUltimatum(session_.sendStream);
    x224_packer(session_.sendStream);
    if (session_.selectedProtocol == kProtocolRdp) {
      // A plain socket heeds the stop signal before it even tries.
      sendAll(session_.socket->fd(), session_.sendStream.bytes(), 0s);
    } else {
      session_.socket->SSL_SEND(session_.sendStream.bytes(), 0s);
    }
  }

  Share& share() { return dispatcher_.share(); }

  rdp_session& session_;
  Dispatcher dispatcher_;
  FrameBuffer frames_;
  Deadline silenceLimit_ = kRdpStepTimeout;
  std::vector<pollfd> descriptors_;
  std::vector<buffered_input> events_;
};

}  // namespace

bool runSessionLoop(rdp_session& session) {
  return SessionLoop(session).run();
}

}  // namespace zerb
