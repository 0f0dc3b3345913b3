/*
 * Lends the controller to the session hooks and the agent channels for as long as the service
 * lives, and renews the sign-in when it is lost. A sign-on that ends, or a failed connection
 * check, starts one delayed attempt.
 */
#include "app/peer_to_peer_service.h"

#include "app/agent_wiring.h"
#include "model/notification_names.h"
#include "screens/session/session_hooks.h"
#include "screens/settings/account_form.h"

namespace zerb {
namespace {

constexpr Duration kAutoLoginInterval = 5s;

}  // namespace

PeerToPeerService::PeerToPeerService()
    : signOnStatus_(platform::observeNotification(
          notification::kQuennetSignOnStatus,
          [this](const QVariant& status) { quennetSignOnStatus(status); })) {
  connectAgentChannels(&controller_);
  gSessionHooks.isVCZerbbConnected = [this] { return controller_.isVCZerbbConnected(); };
  gSessionHooks.takePeerError = [this] {
    return controller_.getOrvaneLastError() != 0 ? controller_.getOrvaneLastErrorString()
                                                 : QString();
  };
  // Comes last, when the status observer is already in place to hear the outcome.
  controller_.doLoginWithCredentials();
}

PeerToPeerService::~PeerToPeerService() {
  // A default SessionHooks supplies the values that the hooks have without this service.
  const SessionHooks unconnected;
  gSessionHooks.isVCZerbbConnected = unconnected.isVCZerbbConnected;
  gSessionHooks.takePeerError = unconnected.takePeerError;
  // Members are destroyed after this body, so the senders let go of controller_ while it still
  // exists.
  connectAgentChannels(nullptr);
}

void PeerToPeerService::applicationDidBecomeActive() {
  controller_.startOrvaneConnValidatorThread([this](bool connected) {
    if (!connected) createAutoLoginTimer();
  });
}

void PeerToPeerService::applicationWillTerminate() {
  // Set before signing out, so that a timer already running, or started by the sign-out, does not
  // sign in again.
  terminating_ = true;
  controller_.signOutAndPreserveConnections();
}

void PeerToPeerService::quennetSignOnStatus(const QVariant& status) {
  if (status.toInt() == kSignOnEnded && controller_.isLoginStateAvailable())
    createAutoLoginTimer();
  else
    controller_.saveConnections();
}

// Every failed sign-in leads here again. A repeating timer would go on asking the keychain, which
// holds up the main thread, on behalf of a user who has no chat account.
void PeerToPeerService::createAutoLoginTimer() {
  // Several failures within the five seconds share one attempt.
  if (autoDiscoveryAutoLoginTimer_.isActive()) return;
  autoDiscoveryAutoLoginTimer_.start(kAutoLoginInterval, [this] {
    if (!terminating_ && controller_.isLoginStateAvailable()) controller_.doLoginWithCredentials();
  });
}

}  // namespace zerb
