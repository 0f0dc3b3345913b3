#include "rdp/rdp.h"

#include <fcntl.h>

#include <mutex>
#include <vector>

#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"
#include "desktop/credential_hand_over.h"
#include "desktop/drawing_bridge.h"
#include "rdp/channels/virtual_channels.h"
#include "rdp/connect.h"
#include "rdp/session.h"
#include "rdp/session_loop.h"

namespace zerb {
namespace {

std::mutex gRunningMutex;
StopSignal* gRunningStop = nullptr;
std::atomic<bool> gSessionExists = false;

// Lets rdp_disconnect() reach the session for as long as it lives.
class RunningSession {
 public:
  RunningSession() {
    publish(&stop_);
    if (gKilledConnectionFlag) stop_.request();
  }
  ~RunningSession() { publish(nullptr); }

  const StopSignal& stop() const { return stop_; }

 private:
  static void publish(StopSignal* stop) {
    const std::lock_guard lock(gRunningMutex);
    gRunningStop = stop;
  }

  StopSignal stop_;
};

// What one connection attempt hands on to the next.
struct RetryState {
  uint32_t nla_flags = kNlaRequestTls | (TestConnect.nla ? kNlaRequestCredssp : 0);
  bool triedCredssp = false;
  std::optional<NlaCredentials> entered;
  std::vector<UniqueFd> tunnelChannels;
};

// A broker's tunnel ends when we close a connection through it, so one that is given up for another
// attempt stays open until the session is over.
void keepTunnelOpen(const rdp_session& session, RetryState& retry) {
  const bool throughBroker = !TestConnect.trustName.empty() && !TestConnect.peerToPeer;
  if (!throughBroker) return;
  retry.tunnelChannels.emplace_back(fcntl(session.socket->fd(), F_DUPFD_CLOEXEC, 0));
}

// Blocks until the user has answered the credential prompt. False when they cancel.
bool ui_prelogin(RetryState& retry) {
  retry.nla_flags &= ~kNlaPrompt;
  retry.entered = waitForNlaCredentials(retry.nla_flags & kNlaLogonFailed);
  return retry.entered.has_value();
}

// People write "DOMAIN\user", but servers look up the two halves in fields of their own. The form
// "user@domain" they do take whole.
void takeDomainFromUserName(ClientSettings& settings) {
  const size_t backslash = settings.user.find('\\');
  if (backslash == std::string::npos) return;
  settings.domain = settings.user.substr(0, backslash);
  settings.user.erase(0, backslash + 1);
}

std::unique_ptr<rdp_session> resource_init(const StopSignal& stop, const RetryState& retry,
                                           RdpOffer offer) {
  auto session = std::make_unique<rdp_session>(client_init(), stop);
  session->settings.offer = offer;
  if (retry.entered) {
    session->settings.user = retry.entered->user;
    session->settings.password = retry.entered->password;
    session->settings.domain = retry.entered->domain;
  }
  takeDomainFromUserName(session->settings);
  session->nla_flags = retry.nla_flags;
  session->triedCredssp = retry.triedCredssp;
  session->channels = vchannel_init(
      session->settings, session->bulk,
      [&owner = *session](rdp_pdu& chunk, uint16_t id) { owner.sendOnChannel(chunk, id); });
  gSessionExists = true;
  return session;
}

void resource_destroy(std::unique_ptr<rdp_session> session) {
  gSessionExists = false;
  session.reset();
  gSocketOpenFlag = false;
}

}  // namespace

int rdp(RdpOffer offer) {
  const RunningSession running;
  const StopSignal& stop = running.stop();
  RetryState retry;

  while (!stop.requested()) {
    if ((retry.nla_flags & kNlaPrompt) && !ui_prelogin(retry)) break;
    std::unique_ptr<rdp_session> session = resource_init(stop, retry, offer);
    ui_init(kUiPrepare);

    const ConnectOutcome outcome = rdp_connect(*session);
    const bool endedInOrder = outcome == ConnectOutcome::Connected && runSessionLoop(*session);
    retry.nla_flags = session->nla_flags;
    retry.triedCredssp = session->triedCredssp;
    if (outcome == ConnectOutcome::Retry) keepTunnelOpen(*session, retry);
    resource_destroy(std::move(session));

    if (endedInOrder) break;
    if (outcome != ConnectOutcome::Retry && !stop.requested()) return kRdpConnectionFailed;
  }
  return kRdpEnded;
}

void rdp_disconnect() {
  const std::lock_guard lock(gRunningMutex);
  if (!gRunningStop) return;
  gRunningStop->request();
  handleCancleNlaCred();
}

bool rdp_session_exists() {
  return gSessionExists;
}

}  // namespace zerb
