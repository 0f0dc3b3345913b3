// What the local proxy's bridge costs: a transfer through it, against the same transfer straight
// through the peer-to-peer library.

#include "base/socket.h"
#include "figure.h"
#include "p2p/orvane_comm_lib.h"
#include "p2p/proxy/client_proxy.h"
#include "support/chat_device.h"
#include "support/companion.h"
#include "support/scripted_server.h"

namespace zerb {
namespace {

constexpr size_t kTransfer = 8 * 1024 * 1024;
constexpr char kUser[] = "u@example.test";
constexpr char kPassword[] = "secret";
const OrvaneOptions kOptions{.localAddresses = {"127.0.0.1"}};

// A desktop server that answers each byte with a transfer.
struct FarEnd {
  // The order of the members matters: the companion is built last, from the chat server and the
  // desktop's port, and is destroyed first.
  const test::XmppServer chat;
  const test::ScriptedServer desktop{[](test::Peer& peer) {
    const std::string data(kTransfer, 'x');
    while (!peer.read(1).empty()) peer.write(data);
  }};
  const test::Companion companion{chat, {.rdpPort = desktop.port()}};
};

double librarySeconds(const FarEnd& far) {
  test::P2PRecorder recorder;
  Init_OrvaneCommLib("127.0.0.1", far.chat.port(), kOptions);
  orvane_initialize(kUser, kPassword, recorder.callbacks().onStatus, {}, {});
  SyncEvent arrived;
  size_t received = 0;
  // The total runs on over all calls. One reply is requested at a time and each is 8 MiB, so the
  // remainder reaches zero exactly when a reply is complete: the second ends at 16,777,216 bytes.
  orvane_registerrecvdata([&](int, ByteSpan data) {
    if ((received += data.size()) % kTransfer == 0) arrived.SignalSyncEvent();
  });
  recorder.awaitSignOn();
  int id = -1;
  orvane_connect(far.companion.address(), &id, far.desktop.port(), "bench", false, false);
  // The id may be sent to only once the connection is established.
  recorder.awaitReport(ControlId::Established).value();
  const double seconds = bench::secondsPerCall([&] {
    // Reset before the request goes out; done afterwards, it could wipe out the signal of a reply
    // that had already come.
    arrived.ResetSyncEvent();
    orvane_send(id, asBytes("?"));
    arrived.WaitForSignalEvent(60s);
  });
  // The receive callback refers to locals of this function, so it must not run once the function
  // has returned.
  orvane_destroy(-1);
  return seconds;
}

double bridgeSeconds(const FarEnd& far) {
  test::P2PRecorder recorder;
  ClientProxy proxy;
  proxy.orvaneproxy_initialize({.user = kUser,
                                .password = kPassword,
                                .deviceName = "bench",
                                .chatHost = "127.0.0.1",
                                .chatPort = far.chat.port(),
                                .options = kOptions,
                                .statusCallback = recorder.callbacks().onStatus});
  recorder.awaitSignOn();
  // The destination has to be known before the local connection is made, since that is what leads
  // the proxy to connect to the peer.
  proxy.setDestination({.jid = far.companion.address(), .port = far.desktop.port()});
  const UniqueFd socket = tcpConnect("127.0.0.1", proxy.listeningPort(), 10s).socket;
  recorder.awaitReport(ControlId::Established).value();
  Bytes data(kTransfer);
  return bench::secondsPerCall([&] {
    sendAll(socket.get(), asBytes("?"), 60s);
    // Reads the whole 8 MiB reply, so no rest of it can be counted towards the next call.
    recvExact(socket.get(), data, 60s);
  });
}

}  // namespace
}  // namespace zerb

int main() {
  using namespace zerb;
  const test::TrustedAuthority trusted;
  const FarEnd far;
  // The library run finishes before the bridge signs on as the same user, so the two never
  // compete.
  const double library = librarySeconds(far);
  // Library time over bridge time: at 0.8 the bridge may take 1.25 times as long.
  bench::reportAtLeast("proxy bridge / p2p library throughput", library / bridgeSeconds(far), 0.8);
}
