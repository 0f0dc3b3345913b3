#include "p2p/proxy/client_proxy.h"

#include <list>

#include "base/log.h"
#include "base/socket.h"
#include "crypto/trust.h"
#include "p2p/orvane_comm_lib.h"
#include "p2p/proxy/proxy_client.h"
#include "p2p/xmpp/jid.h"

namespace zerb {
namespace {

using p2p::PeerChannels;

constexpr Duration kSignInLimit = 30s;
constexpr int kSignOutWaitMs = 3000;
// After a failed accept, such as for lack of descriptors, when the listener stays readable.
constexpr Duration kAcceptPause = 100ms;

UniqueFd listenOnFirstFreePort() {
  for (uint16_t port = ClientProxy::kFirstPort; port <= ClientProxy::kLastPort; ++port)
    if (UniqueFd listener = listenLoopback(port)) return listener;
  logWarning("No local port is free for the peer-to-peer proxy");
  return {};
}

}  // namespace

// One run of the proxy, from its start to its end. The library's callbacks share it, since they may
// outlast a sign-out that takes too long.
class ClientProxy::SignIn : public std::enable_shared_from_this<SignIn> {
 public:
  using DestinationSource = std::function<OrvaneConnInfo()>;

  explicit SignIn(connectionState_t state) : state_(std::move(state)) {}

  void run(const DestinationSource& destination);
  void stop() { stop_.request(); }
  bool isStopped() const { return stop_.requested(); }
  uint16_t port() const { return port_; }
  PeerChannels& channels() { return channels_; }

 private:
  int startLibrary();
  void awaitSignOn();
  void WaitForClientConnection(int listener, const DestinationSource& destination);
  bool isOwnDevice(const std::string& address) const;
  void reportSignOn(const ControlDetail& detail);
  void connectionStatusCallback(int id, ControlId control, const ControlDetail& detail);
  void presenceStatusCallback(const std::string& address, const std::string& text);

  const connectionState_t state_;
  StopSignal stop_;
  Wakeup signedOn_;
  std::atomic<bool> failed_ = false;
  std::atomic<uint16_t> port_ = 0;
  p2p::PeerLinkTable links_;
  PeerChannels channels_{state_, links_};
  std::list<p2p::ProxyClient> clients_;
};

void ClientProxy::SignIn::run(const DestinationSource& destination) {
  if (isStopped()) return;
  UniqueFd listener = listenOnFirstFreePort();
  if (!listener) return reportSignOn({kSignOnFailed});
  port_ = localPort(listener.get());
  if (const int status = startLibrary(); status != 0) return reportSignOn({status});

  awaitSignOn();
  WaitForClientConnection(listener.get(), destination);

  listener.reset();
  for (p2p::ProxyClient& client : clients_) client.requestStop();
  orvane_destroy(kSignOutWaitMs);  // this releases the clients that wait in a send
  clients_.clear();
  channels_.dropAllAndWait();
}

int ClientProxy::SignIn::startLibrary() {
  const std::shared_ptr<SignIn> self = shared_from_this();
  Init_OrvaneCommLib(state_.chatHost, state_.chatPort, state_.options);
  const int status = orvane_initialize(
      state_.user, state_.password, std::bind_front(&SignIn::connectionStatusCallback, self),
      std::bind_front(&SignIn::presenceStatusCallback, self), /*onMessage=*/{});
  orvane_registerrecvdata(
      [self](int id, ByteSpan data) { self->links_.recvDataCallback(id, data); });
  return status;
}

void ClientProxy::SignIn::awaitSignOn() {
  const trust::PausingDeadline limit(kSignInLimit);
  while (waitReady(signedOn_.fd(), POLLIN, limit.remaining(), &stop_) == IoStatus::TimedOut)
    if (limit.expired()) return reportSignOn({kSignOnNoInternet});
}

void ClientProxy::SignIn::WaitForClientConnection(int listener,
                                                  const DestinationSource& destination) {
  while (!isStopped()) {
    UniqueFd socket = acceptConnection(listener, Deadline::never(), &stop_);
    clients_.remove_if([](const p2p::ProxyClient& client) { return client.finished(); });
    if (!socket)
      stop_.sleepUntil(kAcceptPause);
    else if (const OrvaneConnInfo target = destination(); isOwnDevice(target.jid))
      clients_.emplace_back(std::move(socket), target, state_.deviceName, links_, channels_);
  }
}

bool ClientProxy::SignIn::isOwnDevice(const std::string& address) const {
  return p2p::Jid(address).BareEquals(p2p::Jid(state_.user));
}

void ClientProxy::SignIn::reportSignOn(const ControlDetail& detail) {
  if (isStopped()) return;
  if (detail.value == kSignOnOk) {
    signedOn_.signal();
  } else {
    if (failed_.exchange(true)) return;
    stop();  // before the report, whose receiver may start again
  }
  if (state_.statusCallback) state_.statusCallback(-1, ControlId::SignOn, detail);
}

void ClientProxy::SignIn::connectionStatusCallback(int id, ControlId control,
                                                   const ControlDetail& detail) {
  if (control == ControlId::SignOn) return reportSignOn(detail);
  if (control == ControlId::IncomingDesktop || control == ControlId::IncomingChannel) return;
  // First, so that the reason is known by the time the client sees its connection end.
  if (state_.statusCallback && !isStopped()) state_.statusCallback(id, control, detail);
  links_.settle(id, control == ControlId::Established && detail.value == 0);
}

void ClientProxy::SignIn::presenceStatusCallback(const std::string& address,
                                                 const std::string& text) {
  if (state_.presenceCallback && !isStopped() && isOwnDevice(address))
    state_.presenceCallback(address, text);
}

// The thread of one run. It first waits for the run before it, which has the port and the library.
struct ClientProxy::Runner {
  Runner(std::unique_ptr<Runner> before, std::function<void()> run)
      : previous(std::move(before)), thread("proxy", [this, run](const StopSignal&) {
          previous.reset();
          run();
        }) {}

  std::unique_ptr<Runner> previous;
  Thread thread;
};

ClientProxy::ClientProxy() = default;

ClientProxy::~ClientProxy() {
  orvaneproxy_shutdown();
  runner_.reset();
}

void ClientProxy::orvaneproxy_initialize(connectionState_t state) {
  const std::lock_guard lock(mutex_);
  if (signIn_ && !signIn_->isStopped()) return;
  signIn_ = std::make_shared<SignIn>(std::move(state));
  runner_ = std::make_unique<Runner>(std::move(runner_), [this, signIn = signIn_] {
    signIn->run([this] { return destination(); });
  });
}

void ClientProxy::orvaneproxy_shutdown() {
  if (const auto signIn = current()) signIn->stop();
}

std::shared_ptr<ClientProxy::SignIn> ClientProxy::current() const {
  const std::lock_guard lock(mutex_);
  return signIn_ && !signIn_->isStopped() ? signIn_ : nullptr;
}

uint16_t ClientProxy::listeningPort() const {
  const std::lock_guard lock(mutex_);
  return signIn_ ? signIn_->port() : 0;
}

OrvaneConnInfo ClientProxy::destination() const {
  const std::lock_guard lock(mutex_);
  return destination_;
}

void ClientProxy::setDestination(const OrvaneConnInfo& destination) {
  const std::lock_guard lock(mutex_);
  // Choosing the computer of the running session only leads back to that session.
  if (std::exchange(destination_, destination) != destination && signIn_)
    signIn_->channels().dropAll();
}

bool ClientProxy::isVCZerbbConnected() const {
  const auto signIn = current();
  return signIn && signIn->channels().isConnected(PeerChannels::kAgent);
}

bool ClientProxy::isVCVidbstConnected() const {
  const auto signIn = current();
  return signIn && signIn->channels().isConnected(PeerChannels::kVideo);
}

int ClientProxy::orvaneVCSendZerbb(ByteSpan data) {
  const auto signIn = current();
  return signIn ? signIn->channels().send(PeerChannels::kAgent, data) : -1;
}

int ClientProxy::orvaneVCSendVidbst(ByteSpan data) {
  const auto signIn = current();
  return signIn ? signIn->channels().send(PeerChannels::kVideo, data) : -1;
}

bool ClientProxy::checkOrvaneConnectivity() {
  return orvane_checkconnectivity() != 0;
}

}  // namespace zerb
