// Peer connections between two signed-in clients: how full the window stays on a long path, and
// what a small write's round trip costs.

#include <thread>

#include "base/socket.h"
#include "crypto/primitives.h"
#include "figure.h"
#include "support/chat_device.h"
#include "support/relay_service.h"

namespace zerb {
namespace {

constexpr size_t kSmallWrite = 32;

struct Pair {
  // Returns only when the connection is up at both ends, so both ids are valid for whoever holds a
  // Pair.
  Pair(const test::XmppServer& server, bool relayed)
      : near(server.port(), {.name = "near"}), far(server.port(), {.relayOnly = relayed}) {
    near.connections().connect(far.address(), {.connectionType = "rdp/vnc", .secure = true},
                               &nearId);
    near.awaitReport(ControlId::Established).value();
    farId = far.awaitReport(ControlId::IncomingDesktop).value().connectionId;
  }

  test::ChatDevice near;
  test::ChatDevice far;
  // Each end knows the one connection by an id of its own, and the two need not be equal.
  int nearId = -1;
  int farId = -1;
};

// Bytes delivered per round trip, as a share of the receive buffer. A sender can have at most one
// buffer's worth under way, so 1 is the ceiling. If 4 MiB took 2 s, that would be 40 round trips
// of about 105 kB.
double shareOfWindowCeiling() {
  constexpr auto kRoundTrip = 50ms;
  constexpr size_t kWarmUp = 1024 * 1024;
  constexpr size_t kMeasured = 4 * 1024 * 1024;
  test::RelayService relay;
  const test::XmppServer server({.jingleInfo = relay.jingleInfo()});
  Pair pair(server, true);
  // Half the round trip goes on each direction, 25 ms. It is set after the connection is up, so
  // that setting up is not slowed.
  relay.link().setQuality({.delay = kRoundTrip / 2});

  const Bytes data = randomBytes(kWarmUp + kMeasured);
  // Sending has its own thread so that it overlaps with receiving. Being declared last, the thread
  // is joined before the data and the pair it uses are destroyed.
  const std::jthread sender([&] { pair.near.connections().send(pair.nearId, data); });
  // The first 1 MiB lets the sender's window open before the clock starts.
  pair.far.awaitData(pair.farId, kWarmUp);
  const TimePoint start = Clock::now();
  const size_t received = pair.far.awaitData(pair.farId, kMeasured).size();
  const double roundTrips = std::chrono::duration<double>(Clock::now() - start) / kRoundTrip;
  return static_cast<double>(received) / roundTrips / p2p::PseudoTcp::kReceiveBufferSize;
}

double peerRoundTripSeconds() {
  const test::XmppServer server;
  Pair pair(server, false);
  const std::jthread echo([&] {
    // Messages are echoed until one begins with a zero byte.
    for (Bytes data; (data = pair.far.awaitData(pair.farId, kSmallWrite)).at(0) != 0;)
      pair.far.connections().send(pair.farId, data);
  });
  const Bytes message(kSmallWrite, 1);
  const double seconds = bench::secondsPerCall([&] {
    pair.near.connections().send(pair.nearId, message);
    pair.near.awaitData(pair.nearId, kSmallWrite);
  });
  // The zeros stop the echo thread; without them its join on return would never end.
  pair.near.connections().send(pair.nearId, Bytes(kSmallWrite));
  return seconds;
}

double tcpRoundTripSeconds() {
  const UniqueFd listener = listenLoopback(0);
  const std::jthread echo([&] {
    const UniqueFd socket = acceptConnection(listener.get(), 10s);
    // In blocking mode MSG_WAITALL holds recv until all 32 bytes are there.
    setNonBlocking(socket.get(), false);
    for (char data[kSmallWrite]; ::recv(socket.get(), data, sizeof data, MSG_WAITALL) > 0;)
      ::send(socket.get(), data, sizeof data, MSG_NOSIGNAL);
  });
  // Declared after the echo thread, so it closes first; the echo's recv then returns 0 and the
  // thread can be joined.
  const UniqueFd socket = tcpConnect("127.0.0.1", localPort(listener.get()), 10s).socket;
  setNonBlocking(socket.get(), false);
  char message[kSmallWrite] = {};
  return bench::secondsPerCall([&] {
    ::send(socket.get(), message, sizeof message, MSG_NOSIGNAL);
    ::recv(socket.get(), message, sizeof message, MSG_WAITALL);
  });
}

}  // namespace
}  // namespace zerb

int main() {
  using namespace zerb;
  const test::TrustedAuthority trusted;
  bench::reportAtLeast("p2p throughput at 50 ms / window ceiling", shareOfWindowCeiling(), 0.8);
  bench::reportAtMost("p2p small round trip / plain TCP",
                      peerRoundTripSeconds() / tcpRoundTripSeconds(), 10);
}
