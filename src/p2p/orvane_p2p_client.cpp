#include "p2p/orvane_p2p_client.h"

#include <memory>
#include <optional>

#include "p2p/xmpp/jingle_info_task.h"
#include "p2p/xmpp/message_tasks.h"
#include "p2p/xmpp/ping_task.h"
#include "p2p/xmpp/presence_tasks.h"

namespace zerb::p2p {
namespace {

constexpr char kClientName[] = "kxr";
constexpr char kClientVersion[] = "1.0.0.66";
constexpr Duration kKeepAliveInterval = 60s;
constexpr Duration kKeepAliveLimit = 10s;
// How long a sign-out lets the connections deliver what they have accepted.
constexpr Duration kSignOutGrace = 2s;

}  // namespace

// What connections need, from the sign-on until the loop has ended.
struct OrvaneP2PClient::SessionMachinery {
  SessionMachinery(MessageLoop& loop, TaskRunner& xmpp, HttpPortAllocator::Settings settings)
      : allocator(loop, std::move(settings)), manager(xmpp, allocator), client(loop, manager) {}

  HttpPortAllocator allocator;
  SessionManager manager;
  P2PSessionClient client;
};

OrvaneP2PClient::OrvaneP2PClient(Settings settings, Callbacks callbacks)
    : settings_(std::move(settings)),
      connections_(loop_, [this] { return connectionHooks(); }),
      keepAlive_(loop_, [this] { RefreshLogin(); }),
      probeLimit_(loop_, [this] { DoSignout(Ending::ConnectionLost); }),
      signOutLimit_(loop_, [this] { loop_.Stop(); }),
      callbacks_(std::move(callbacks)),
      thread_("p2p", [this](const StopSignal&) { LoginThreadProc(); }) {}

OrvaneP2PClient::~OrvaneP2PClient() {
  signOut();
}

void OrvaneP2PClient::LoginThreadProc() {
  loop_.adoptCurrentThread();
  if (const Jid account(settings_.user); !account.node().empty()) runSignIn(account);
  loop_.finish();
  reportEnding();
  silence();
  LOG_ORVANE("Exiting LoginThreadProc thread");
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void OrvaneP2PClient::runSignIn(const Jid& account) {
  // The suffix keeps two devices of one account from evicting each other.
  const std::string resource = kClientName + toHex(randomBytes(4));
  pump_ = std::make_unique<XmppPump>(
      loop_,
      XmppClientSettings{account, std::move(settings_.password), resource, settings_.server});
  pump_->client().engine().SignalStateChange.connect(this, &OrvaneP2PClient::OnStateChange);
  pump_->DoLogin();
  loop_.Run();

  DoSignout(Ending::Failed);
  if (machinery_) machinery_->manager.destroyAll(kDisconnectReason);
  pump_->DoDisconnect();
  machinery_.reset();
  pump_.reset();
}

void OrvaneP2PClient::OnStateChange(XmppEngine::State state) {
  if (state == XmppEngine::State::Open && !ending_) {
    LOG_ORVANE("Login Successful");
    OnSignon();
    report(-1, ControlId::SignOn, {kSignOnOk});
  }
  if (state != XmppEngine::State::Closed) return;
  switch (pump_->client().engine().error()) {
    case XmppEngine::Error::Unauthorized: return DoSignout(Ending::Unauthorized);
    case XmppEngine::Error::ConnectionClosed: return DoSignout(Ending::ConnectionLost);
    default:
      return DoSignout(pump_->client().socket().certificateRefused() ? Ending::CertificateRefused
                                                                     : Ending::Failed);
  }
}

void OrvaneP2PClient::OnSignon() {
  machinery_ = std::make_unique<SessionMachinery>(
      loop_, *pump_,
      HttpPortAllocator::Settings{.userAgent = kClientName,
                                  .localAddresses = settings_.options.localAddresses,
                                  .signallingAddress = pump_->client().socket().localAddress().host,
                                  .relayOnly = settings_.options.relayOnly});
  startTasks();
  SendPresence(kPresenceOnline);
  connections_.SignalReleased.connect([this] {
    if (ending_ && connections_.empty()) loop_.Stop();
  });
  connections_.open(machinery_->client);
  keepAlive_.fireWithin(kKeepAliveInterval);
  const std::lock_guard lock(mutex_);
  bIsConnected = true;
}

void OrvaneP2PClient::startTasks() {
  // Before the presence goes out, so that the answer is here by the time a peer can make an offer.
  auto& relayInfo = pump_->create<JingleInfoTask>();
  relayInfo.SignalRelayInfo.connect([&allocator = machinery_->allocator](const RelayInfo& info) {
    allocator.SetStunHosts(info.stunHosts);
    allocator.SetRelayHosts(info.relayHosts);
    allocator.SetRelayToken(info.token);
  });
  relayInfo.RefreshJingleInfoNow();
  relayInfo.Start();

  auto& presences = pump_->create<PresencePushTask>();
  presences.SignalPresenceStatus.connect(this, &OrvaneP2PClient::OnStatusUpdate);
  presences.Start();

  auto& messages = pump_->create<MessagePushTask>();
  messages.SignalChatMessage.connect([this](const Message& message) {
    LOG_ORVANE("Received InstantMessage from client");
    if (const auto onMessage = callbacks().onMessage) onMessage(message.jid.Str(), message.message);
    LOG_ORVANE("Received message from(%s)", message.jid.Str().c_str());
  });
  messages.Start();

  presenceOut_ = &pump_->create<PresenceOutTask>();
  presenceOut_->Start();
  pump_->create<SessionManagerTask>(machinery_->manager).Start();
}

void OrvaneP2PClient::signOut() {
  loop_.Post([this] {
    LOG_ORVANE("MSG_DESTROYLOGIN received. Logging out");
    DoSignout(Ending::Requested);
  });
}

void OrvaneP2PClient::DoSignout(Ending ending) {
  if (ending_) return;
  ending_ = ending;
  {
    const std::lock_guard lock(mutex_);
    bIsConnected = false;
    changed_.notify_all();
  }
  connections_.cleanup_sessions();
  signOutLimit_.fireWithin(connections_.empty() ? Duration::zero() : kSignOutGrace);
}

void OrvaneP2PClient::reportEnding() {
  LOG_ORVANE("Signed out");
  ControlDetail detail{.value = kSignOnFailed,
                       .certificateRefused = ending_ == Ending::CertificateRefused};
  if (ending_ == Ending::Unauthorized) detail.value = kSignOnUnauthorized;
  if (ending_ == Ending::ConnectionLost && !silenced_) {
    if (!IsInternetAvailable(settings_.options.webProbeHost))
      detail.value = kSignOnNoInternet;
    else if (!ConnectToHost(settings_.server))
      detail.value = kSignOnServerUnreachable;
  }
  report(-1, ControlId::SignOn, detail);
}

bool OrvaneP2PClient::waitUntilFinished(Deadline deadline) {
  std::unique_lock lock(mutex_);
  return waitUntil(changed_, lock, deadline, [this] { return finished_; });
}

void OrvaneP2PClient::SendPresence(std::string_view text) {
  if (ending_) return;
  presenceOut_->Send({.jid = pump_->jid(),
                      .show = Status::Show::Online,
                      .status = std::string(text),
                      .available = true,
                      .know_capabilities = true,
                      .is_google_client = true,
                      .version = kClientVersion,
                      .clientinfo = settings_.identity.clientInformation()});
}

void OrvaneP2PClient::OnStatusUpdate(const Status& status) {
  if (status.jid == pump_->jid()) onServerAnswered();
  if (const auto onPresence = callbacks().onPresence)
    onPresence(status.jid.Str(),
               status.available ? "online," + status.clientinfo + "," + status.version : "offline");
}

void OrvaneP2PClient::RefreshLogin() {
  // A sign-out under way has no use for a probe.
  if (ending_) return;
  SendProbe();
  probeLimit_.fireWithin(kKeepAliveLimit);
  keepAlive_.fireWithin(kKeepAliveInterval);
}

// Not every server answers a probe of one's own address, so a ping goes with it.
void OrvaneP2PClient::SendProbe() {
  LOG_ORVANE("Sending keep alive message");
  presenceOut_->SendProbe(pump_->jid());
  auto& ping = pump_->create<PingTask>();
  ping.SignalAnswered.connect([this] {
    onServerAnswered();
    LOG_ORVANE("The chat server has answered");
  });
  ping.Start();
}

void OrvaneP2PClient::onServerAnswered() {
  probeLimit_.stop();
  const std::lock_guard lock(mutex_);
  ++serverAnswers_;
  changed_.notify_all();
}

bool OrvaneP2PClient::CheckForConnectivity(Duration limit) {
  if (isLibraryThread()) return false;
  std::unique_lock lock(mutex_);
  if (!bIsConnected) return false;
  const Deadline deadline = limit;
  // The answer is the first own presence or ping reply that the library thread reads after it has
  // sent the probe; what it read before does not count. One that was already on its way, such as a
  // late echo of an earlier presence, counts as well: nothing tells it apart from the real answer.
  const auto answersAtProbe = std::make_shared<std::optional<uint64_t>>();
  loop_.Post([this, answersAtProbe] {
    {
      const std::lock_guard lock(mutex_);
      *answersAtProbe = serverAnswers_;
    }
    LOG_ORVANE("Probing current state");
    SendProbe();
  });
  if (waitUntil(changed_, lock, deadline, [&] {
        return !bIsConnected || (*answersAtProbe && serverAnswers_ != **answersAtProbe);
      }))
    return bIsConnected;
  LOG_ORVANE("We did not receive any message.");
  loop_.Post([this] { DoSignout(Ending::ConnectionLost); });
  return false;
}

ConnectionHooks OrvaneP2PClient::connectionHooks() {
  return {.onStatus = std::bind_front(&OrvaneP2PClient::report, this),
          .onData =
              [this, onData = callbacks().onData](int connectionId, ByteSpan data) {
                if (onData && !silenced_) onData(connectionId, data);
              },
          .sendPresence = std::bind_front(&OrvaneP2PClient::SendPresence, this),
          .servesPort =
              [this](int port) { return !settings_.servesPort || settings_.servesPort(port); }};
}

void OrvaneP2PClient::report(int connectionId, ControlId control,
                             const ControlDetail& detail) const {
  if (const auto onStatus = callbacks().onStatus) onStatus(connectionId, control, detail);
}

OrvaneP2PClient::Callbacks OrvaneP2PClient::callbacks() const {
  const std::lock_guard lock(mutex_);
  return callbacks_;
}

void OrvaneP2PClient::setReceiveCallback(OrvaneReceiveCallback onData) {
  const std::lock_guard lock(mutex_);
  callbacks_.onData = std::move(onData);
}

void OrvaneP2PClient::silence() {
  Callbacks dropped;
  const std::lock_guard lock(mutex_);
  silenced_ = true;
  std::swap(dropped, callbacks_);
}

}  // namespace zerb::p2p
