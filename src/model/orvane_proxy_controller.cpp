/*
 * Runs the sign-in to the chat server through the proxy and publishes its outcome and the
 * discovered computers as notifications. startOrvaneProxyThread() hands the proxy a state whose
 * callbacks post to reports_, and from there the status and presence handlers run on the main
 * thread. loginState_ goes from SignedOut to SigningIn to SignedIn, and each way back leads
 * through stopProxy(). That method also creates reports_, so it has to run before
 * makeConnectionState().
 */
#include "model/orvane_proxy_controller.h"

#include "agent/video_boost_data_handler.h"
#include "agent/virtual_channel_handler.h"
#include "base/thread.h"
#include "model/connection_store.h"
#include "model/notification_names.h"
#include "platform/device.h"
#include "platform/notifications.h"
#include "platform/services.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

constexpr char kUserKey[] = "username";
constexpr char kPasswordKey[] = "password";

// The objects of notification::kQuennetSignOnStatus.
constexpr char kSignedOut[] = "0";
constexpr char kSignedIn[] = "1";
constexpr char kRefused[] = "2";

// The reassembler's own thread hands each whole message to the channel's handler.
class ReassembledChannel : public PeerChannelReceiver {
 public:
  explicit ReassembledChannel(ChannelReassembler& reassembler) : reassembler_(reassembler) {}

  // Starts each connection with an empty reassembler, so that a message cut off by the last close
  // is not joined to the first bytes of the new stream.
  void willOpen(std::function<void(bool)> setReading) override {
    reassembler_.reset();
    reassembler_.setFlowControl(std::move(setReading));
  }
  void didOpen(int connectionId) override { reassembler_.setConnectionId(connectionId); }
  void handleData(ByteSpan piece) override { reassembler_.handleData(piece); }
  void didClose() override {
    reassembler_.reset();
    // Drops the callback of the closed channel, so that the reassembler cannot use it any more.
    reassembler_.setFlowControl(nullptr);
  }

 private:
  ChannelReassembler& reassembler_;
};

void postSignOnStatus(const char* status) {
  platform::postNotification(notification::kQuennetSignOnStatus, QString(status));
}

void postConnectionsUpdated() {
  platform::postNotification(notification::kQuennetConnectionsUpdated);
}

EntryPtr storedCredentials() {
  const ConnectionList stored = getManualConnectionData(store_key::kChatCredentials);
  return stored.empty() ? nullptr : stored.front();
}

void storeCredentials(const QString& account, const QString& password) {
  const QVariantMap credentials{{kUserKey, account}, {kPasswordKey, password}};
  // Saved as a list of one, the form in which storedCredentials() expects to find it.
  saveUserDataToDatastore(QVariantList{credentials}, store_key::kChatCredentials);
}

}  // namespace

OrvaneProxyController::OrvaneProxyController()
    : agentChannel_(std::make_unique<ReassembledChannel>(
          VirtualChannelHandler::sharedInstance().peerChannel())),
      videoChannel_(std::make_unique<ReassembledChannel>(
          VideoBoostDataHandler::sharedInstance().peerChannel())) {
  setDiscoveredComputers(this);
}

OrvaneProxyController::~OrvaneProxyController() {
  // Leaves the registration alone if another object has taken it over meanwhile.
  if (&discoveredComputers() == this) setDiscoveredComputers(nullptr);
}

bool OrvaneProxyController::isCredentialsAvailable() {
  return storedCredentials() != nullptr;
}

bool OrvaneProxyController::isLoginStateAvailable() {
  // The order matters: isCredentialsAvailable() reads the store, so it comes last, after the check
  // that the store is not known to be unreadable.
  return loginState_ == LoginState::SignedOut && !certificateRefused_ &&
         !isUserDataUnreadable(store_key::kChatCredentials) && isCredentialsAvailable();
}

void OrvaneProxyController::doLoginWithCredentials() {
  if (const EntryPtr stored = storedCredentials())
    startOrvaneProxyThread((*stored)[kUserKey], (*stored)[kPasswordKey]);
}

void OrvaneProxyController::startOrvaneProxyThread(const QString& account,
                                                   const QString& password) {
  if (loginState_ == LoginState::SignedIn) return;
  // Cleared before the next test, so that asking again with the same credentials revives a
  // cancelled sign-in that is still running.
  loginCancelled_ = false;
  if (loginState_ == LoginState::SigningIn && account == account_ && password == password_) return;

  // Has to come before the assignments, because it clears password_ and resets the state.
  stopProxy();
  account_ = account;
  password_ = password;
  certificateRefused_ = false;
  list_.loadSavedConnections(account);
  loginState_ = LoginState::SigningIn;
  proxy_.orvaneproxy_initialize(makeConnectionState());
  postConnectionsUpdated();
}

connectionState_t OrvaneProxyController::makeConnectionState() {
  namespace service = platform::service;
  connectionState_t state{
      .user = account_.toStdString(),
      .password = password_.toStdString(),
      .deviceName = platform::deviceName().toStdString(),
      .chatHost = platform::serviceSetting(service::kChatHost).toStdString(),
      .zerbbReceiver = agentChannel_.get(),
      .vidbstReceiver = videoChannel_.get(),
  };
  // toUShort() gives 0 for a text that is missing, not a number or above 65535, such as "70000",
  // and chatPort then keeps its default.
  if (const int port = platform::serviceSetting(service::kChatPort).toUShort())
    state.chatPort = port;
  state.options.webProbeHost = platform::serviceUrl(service::kWebProbe).host().toStdString();

  // The callbacks hold a handle to the present line instead of reading reports_, which the main
  // thread replaces. They capture copies of their arguments, as the posted work runs after the
  // callback has returned.
  const platform::MainThreadLine::Handle line = reports_->handle();
  state.statusCallback = [this, line](int, ControlId control, const ControlDetail& detail) {
    line.post([this, control, detail] { connectionStatusController(control, detail); });
  };
  state.presenceCallback = [this, line](const std::string& address, const std::string& text) {
    line.post([this, address, text] {
      presenceStatusController(QString::fromStdString(address), QString::fromStdString(text));
    });
  };
  return state;
}

void OrvaneProxyController::connectionStatusController(ControlId control,
                                                       const ControlDetail& detail) {
  // Returns before lastError_ is touched, so a failure followed by a close still reads as -1.
  // Other reports reset it to 0.
  if (control == ControlId::Closed) return;
  lastError_ = control == ControlId::Failed ? -1 : 0;
  if (control == ControlId::Failed) lastErrorText_ = QString::fromStdString(detail.text);
  if (control == ControlId::SignOn) handleSignOn(detail);
}

void OrvaneProxyController::handleSignOn(const ControlDetail& detail) {
  if (detail.value == kSignOnOk && !loginCancelled_) {
    loginState_ = LoginState::SignedIn;
    // Credentials are stored only once the server has accepted them.
    storeCredentials(account_, password_);
    return postSignOnStatus(kSignedIn);
  }
  // Copied first, since signing out resets loginCancelled_. A sign-on that succeeded after the
  // user cancelled also ends up here and is undone.
  const bool cancelled = loginCancelled_;
  const bool refused = detail.value == kSignOnUnauthorized;
  certificateRefused_ = detail.certificateRefused;
  signOutAndPreserveConnections();
  // Cancelled or refused credentials are forgotten, so they are not tried again; after any other
  // failure they stay for the next attempt. A refusal is announced as "2", but as "0" if the user
  // had cancelled.
  if (cancelled || refused) clearUserData(store_key::kChatCredentials);
  postSignOnStatus(refused && !cancelled ? kRefused : kSignedOut);
}

void OrvaneProxyController::presenceStatusController(const QString& address, const QString& text) {
  if (list_.applyPresence(address, text, proxy_.listeningPort())) postConnectionsUpdated();
}

// Ends the proxy first and then replaces the line, which discards the reports still waiting on the
// old one. account_ is kept, and telling the user interface is left to the callers.
void OrvaneProxyController::stopProxy() {
  proxy_.orvaneproxy_shutdown();
  reports_ = std::make_unique<platform::MainThreadLine>();
  loginState_ = LoginState::SignedOut;
  loginCancelled_ = false;
  password_.clear();
}

void OrvaneProxyController::userSignedOut() {
  const LoginState before = loginState_;
  if (before == LoginState::SignedOut) return;
  stopProxy();
  // Posted after stopProxy(), which would otherwise discard it with the old line. A new sign-in
  // that starts before it is delivered replaces the line again, so the outdated status does not
  // follow it.
  reports_->post([] { postSignOnStatus(kSignedOut); });
  // Giving up an unfinished sign-in leaves the list and the stored credentials as they were.
  if (before != LoginState::SignedIn) return;
  list_.erase();
  clearUserData(store_key::kChatCredentials);
  postConnectionsUpdated();
}

void OrvaneProxyController::signOutAndPreserveConnections() {
  // Read before stopProxy() resets it. Without a completed sign-in the saved list is left
  // unchanged.
  const bool wasSignedIn = loginState_ == LoginState::SignedIn;
  stopProxy();
  if (!wasSignedIn) return;
  list_.markAllOffline();
  list_.saveConnections();
  postConnectionsUpdated();
}

void OrvaneProxyController::startOrvaneConnValidatorThread(
    std::function<void(bool)> orvaneConnectionStatus) {
  if (validator_ && !validator_->finished()) return;
  validator_ = std::make_unique<Thread>(
      "chat-check", [this, report = std::move(orvaneConnectionStatus)](const StopSignal&) {
        // The check is an argument here, so it runs on this thread and only the report goes to the
        // main thread. validatorLine_ is separate from reports_, so a sign-out meanwhile does not
        // discard the answer.
        validatorLine_.post(std::bind_front(report, ClientProxy::checkOrvaneConnectivity()));
      });
}

void OrvaneProxyController::setCurrentDestinationConnectionInfo(const UserConnectionEntry& entry) {
  using namespace entry_key;
  // An entry without this address is not reached through the proxy, and the earlier destination
  // stays set.
  if (entry[kBuddyUri].isEmpty()) return;
  const bool isVnc = entry.kind() == ConnectionKind::Vnc;
  proxy_.setDestination({.jid = entry[kBuddyUri].toStdString(),
                         .port = entry.integer(isVnc ? kVncPort : kRdpPort),
                         .isVNC = isVnc,
                         .companionVersion = entry[kCompanionVersion].toStdString()});
}

}  // namespace zerb
