#include "p2p/orvane_comm_lib.h"

#include "p2p/orvane_p2p_client.h"

namespace zerb {
namespace {

using namespace p2p;
using Client = std::shared_ptr<OrvaneP2PClient>;

constexpr Duration kReplacedClientWait = 8s;
constexpr Duration kConnectivityLimit = 5s;

struct Library {
  ~Library() {
    // Whatever the callbacks refer to may be gone by now.
    for (const Client& client : clients) client->silence();
  }

  std::mutex loginMutex;  // held for a whole orvane_initialize; never taken by a callback
  std::mutex mutex;
  SocketAddress talkServer;
  OrvaneOptions options;
  Client current;
  // Every client stays here until it has finished, so that none is destroyed by its own thread.
  std::vector<Client> clients;
};

Library& library() {
  static Library instance;
  return instance;
}

Client currentClient() {
  const std::lock_guard lock(library().mutex);
  const Client& client = library().current;
  return client && !client->waitUntilFinished(0s) ? client : nullptr;
}

void releaseFinishedClients() {
  const std::lock_guard lock(library().mutex);
  std::erase_if(library().clients,
                [](const Client& client) { return client->waitUntilFinished(0s); });
  if (library().clients.empty()) library().current = nullptr;
}

bool isInCallback() {
  const std::lock_guard lock(library().mutex);
  return std::any_of(library().clients.begin(), library().clients.end(),
                     [](const Client& client) { return client->isLibraryThread(); });
}

int openConnection(const std::string& peer, const P2PSessionDescription& offer, int* connectionId,
                   ConnectionEvents* events) {
  const Client client = currentClient();
  return client ? client->connections().connect(peer, offer, connectionId, events) : -1;
}

}  // namespace

int Init_OrvaneCommLib(const std::string& chatHost, int chatPort, const OrvaneOptions& options) {
  const std::lock_guard lock(library().mutex);
  library().talkServer = {chatHost, static_cast<uint16_t>(chatPort)};
  library().options = options;
  return 0;
}

int orvane_initialize(const std::string& user, const std::string& password,
                      OrvaneStatusCallback onStatus, OrvanePresenceCallback onPresence,
                      OrvaneMessageCallback onMessage) {
  if (isInCallback()) return -1;
  const std::lock_guard login(library().loginMutex);
  if (const Client previous = currentClient()) {
    LOG_ORVANE("User is already signed in. Signout the existing connection");
    previous->silence();
    previous->signOut();
    previous->waitUntilFinished(kReplacedClientWait);
  }
  releaseFinishedClients();

  LOG_ORVANE("Signing in[%s]", user.c_str());
  std::unique_lock lock(library().mutex);
  OrvaneP2PClient::Settings settings{user, FormatCryptString(password), library().talkServer,
                                     library().options};
  lock.unlock();
  const Jid account(user);
  if (settings.server.host.empty()) settings.server.host = account.domain();
  // An unusable account name is for the client to report, and causes no traffic.
  if (!account.node().empty() && settings.server.ResolveIP().empty()) return kSignOnNoInternet;

  lock.lock();
  library().current = library().clients.emplace_back(std::make_shared<OrvaneP2PClient>(
      std::move(settings), OrvaneP2PClient::Callbacks{std::move(onStatus), std::move(onPresence),
                                                      std::move(onMessage)}));
  return 0;
}

int orvane_registerrecvdata(OrvaneReceiveCallback onData) {
  const Client client = currentClient();
  if (!client) return -1;
  client->setReceiveCallback(std::move(onData));
  return 0;
}

int orvane_connect(const std::string& peer, int* connectionId, int port,
                   const std::string& clientName, bool encrypt, bool compress,
                   ConnectionEvents* events) {
  const P2PSessionDescription offer{.connectionType = std::string(kConnectionTypeDesktop),
                                    .destinationPort = std::to_string(port),
                                    .clientName = clientName,
                                    .secure = encrypt,
                                    .compression = compress};
  return openConnection(peer, offer, connectionId, events);
}

int orvane_createvirtualchannel(const std::string& peer, const std::string& channelName,
                                int* connectionId, const std::string& user,
                                const std::string& password, bool encrypt, bool compress,
                                ConnectionEvents* events) {
  const P2PSessionDescription offer{.connectionType = std::string(kConnectionTypeChannel),
                                    .destinationPort = "-1",
                                    .clientName = channelName,
                                    .userName = user,
                                    .password = password,
                                    .secure = encrypt,
                                    .compression = compress};
  return openConnection(peer, offer, connectionId, events);
}

int orvane_send(int connectionId, ByteSpan data) {
  if (data.empty()) {
    LOG_ORVANE("orvane_send: buffer == NULL || bufferlen <= 0");
    return -1;
  }
  const Client client = currentClient();
  if (!client) {
    LOG_ORVANE("orvane_send: Core objects are invalid");
    return -1;
  }
  return client->connections().send(connectionId, data) ? 0 : -1;
}

void orvane_pausereceive(int connectionId, bool paused) {
  if (const Client client = currentClient())
    client->connections().pauseReceiving(connectionId, paused);
}

int orvane_disconnect(int connectionId) {
  if (const Client client = currentClient()) client->connections().disconnect(connectionId);
  return 0;
}

int orvane_destroy(int waitMs) {
  LOG_ORVANE("orvane_destroy() invoked");
  if (const Client client = currentClient()) {
    client->signOut();
    if (!client->isLibraryThread())
      client->waitUntilFinished(waitMs < 0 ? Deadline::never()
                                           : Deadline(std::chrono::milliseconds(waitMs)));
    LOG_ORVANE("orvane_destroy() done");
  }
  releaseFinishedClients();
  return 0;
}

int orvane_checkconnectivity() {
  const Client client = currentClient();
  return client && client->CheckForConnectivity(kConnectivityLimit) ? 1 : 0;
}

}  // namespace zerb
