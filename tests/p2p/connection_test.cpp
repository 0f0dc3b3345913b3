// Connections between devices, against real chat and relay servers.

#include <future>
#include <random>

#include "base/log.h"
#include "library_fixture.h"
#include "support/companion.h"
#include "support/ports.h"
#include "support/relay_service.h"
#include "support/scripted_server.h"

namespace zerb::test {
namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr std::string_view kMarker = "nobody on the way may read this";

// Mostly noise, with runs that compress very well.
Bytes mixedData(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data;
  while (data.size() < size) {
    Bytes noise(random() % 40000);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    append(data, noise);
    data.resize(data.size() + random() % 8000);
  }
  data.resize(size);
  return data;
}

// In pieces of all sizes from one byte up.
bool sendInPieces(ByteSpan data, const std::function<bool(ByteSpan)>& send) {
  size_t size = 1;
  for (ByteReader in(data); !in.empty(); size = size * 3 % 100'003)
    if (!send(in.bytes(std::min(size, in.remaining())))) return false;
  return true;
}

void echo(Peer& peer) {
  for (std::string data; !(data = peer.readSome()).empty();) peer.write(data);
}

// Until `total` bytes have arrived, jumps over one time-out whenever the data stops. It jumps again
// only after more has come, so that a busy machine cannot pass for a dead path.
void skipRetransmissionWaits(TestClock& clock, size_t total,
                             const std::function<size_t()>& arrived) {
  for (size_t seen = arrived(); seen < total; seen = arrived()) {
    if (waitUntil([&] { return arrived() != seen; }, 5ms)) continue;
    clock.advance(250ms);
    ASSERT_TRUE(waitUntil([&] { return arrived() != seen; }));
  }
}

class Connection : public LibraryFixture {
 protected:
  struct Ends {
    int near = -1;
    int far = -1;
  };

  // The id of a connection that has been established, or -1.
  int open(const std::string& peer, int port, bool encrypt = true, bool compress = true) {
    int id = -1;
    const bool started = orvane_connect(peer, &id, port, "phone", encrypt, compress) == 0;
    return started && awaitReport(ControlId::Established, id) ? id : -1;
  }

  Ends open(ChatDevice& device, bool encrypt = true, bool compress = true) {
    const int id = open(device.address(), 5900, encrypt, compress);
    const auto incoming = id < 0 ? std::nullopt : device.awaitReport(ControlId::IncomingDesktop);
    if (!incoming) throw std::runtime_error("No connection");
    return {id, incoming->connectionId};
  }

  void exchange(ChatDevice& device, Ends ends, size_t size,
                const std::function<void()>& meanwhile) {
    const Bytes outward = mixedData(size, 1);
    const Bytes back = mixedData(size, 2);
    auto sent = std::async(std::launch::async, sendInPieces, ByteSpan(outward),
                           [&](ByteSpan piece) { return orvane_send(ends.near, piece) == 0; });
    auto answered =
        std::async(std::launch::async, sendInPieces, ByteSpan(back),
                   [&](ByteSpan piece) { return device.connections().send(ends.far, piece); });
    meanwhile();
    EXPECT_TRUE(sent.get());
    EXPECT_TRUE(answered.get());
    EXPECT_TRUE(device.awaitData(ends.far, size) == outward);
    EXPECT_TRUE(awaitData(ends.near, size) == back);
  }
};

TEST_F(Connection, CarriesDataBothWaysDirectlyWithNoRelayInformation) {
  const XmppServer server;
  ChatDevice device(server.port());
  options_.localAddresses = {};
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  exchange(device, open(device), 8 * kMiB, [] {});
  exchange(device, open(device, false, false), kMiB, [] {});
}

TEST_F(Connection, CarriesDataThroughTheRelayAlone) {
  RelayService relay;
  const XmppServer server({.jingleInfo = relay.jingleInfo()});
  ChatDevice device(server.port(), {.relayOnly = true});
  options_.relayOnly = true;
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  exchange(device, open(device), 8 * kMiB, [] {});
  EXPECT_GT(relay.link().traffic().size(), 16 * kMiB);

  // Uncompressed, so that only the cipher can hide it.
  for (const bool encrypt : {true, false}) {
    const Ends ends = open(device, encrypt, false);
    ASSERT_EQ(orvane_send(ends.near, asBytes(kMarker)), 0);
    EXPECT_EQ(asText(device.awaitData(ends.far, kMarker.size())), kMarker);
    EXPECT_EQ(relay.link().traffic().find(kMarker) == std::string::npos, encrypt);
  }
}

TEST_F(Connection, SurvivesLossReorderingAndAReaderThatPauses) {
  RelayService relay;
  const XmppServer server({.jingleInfo = relay.jingleInfo()});
  ChatDevice device(server.port(), {.relayOnly = true});
  TestClock clock;
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  const Ends ends = open(device);
  relay.link().setQuality({.loss = 0.05, .reordering = 0.05});
  exchange(device, ends, 8 * kMiB, [&] {
    EXPECT_TRUE(waitUntil([&] { return dataWaiting(ends.near) > 0; }));
    orvane_pausereceive(ends.near, true);
    // Once the library's thread has been round, the pause holds, and for this direction only.
    EXPECT_EQ(orvane_checkconnectivity(), 1);
    const size_t nearBefore = dataWaiting(ends.near);
    const size_t farBefore = device.dataWaiting(ends.far);
    EXPECT_TRUE(waitUntil([&] { return device.dataWaiting(ends.far) > farBefore + kMiB / 2; }));
    EXPECT_EQ(dataWaiting(ends.near), nearBefore);
    orvane_pausereceive(ends.near, false);
    skipRetransmissionWaits(clock, 16 * kMiB,
                            [&] { return dataWaiting(ends.near) + device.dataWaiting(ends.far); });
  });
}

TEST_F(Connection, DeliversWhatWasAcceptedBeforeItReportsTheEnd) {
  const XmppServer server;
  ChatDevice device(server.port());
  ASSERT_EQ(signIn(server.port()), kSignOnOk);

  // More than the window, so that some is still with the sender when it disconnects.
  Ends ends = open(device, true, false);
  const Bytes data = mixedData(90'000, 1);
  ASSERT_EQ(orvane_send(ends.near, data), 0);
  orvane_disconnect(ends.near);
  ASSERT_TRUE(device.awaitReport(ControlId::Closed, ends.far));
  EXPECT_EQ(device.dataWaiting(ends.far), data.size());
  EXPECT_EQ(orvane_send(ends.near, data), -1);

  // A few datagrams that inflate hugely, for a reader that has paused.
  ends = open(device);
  orvane_pausereceive(ends.near, true);
  ASSERT_EQ(orvane_checkconnectivity(), 1);
  const Bytes zeros(3 * kMiB);
  ASSERT_TRUE(device.connections().send(ends.far, zeros));
  EXPECT_EQ(dataWaiting(ends.near), 0u);
  device.connections().disconnect(ends.far);
  ASSERT_TRUE(awaitReport(ControlId::Closed, ends.near));
  EXPECT_EQ(dataWaiting(ends.near), zeros.size());
}

TEST_F(Connection, ASendThatCannotFinishFailsAndSoDoLaterOnes) {
  const XmppServer server;
  ChatDevice device(server.port());
  TestClock clock;
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  const Bytes data(kMiB);
  const auto sendToPausedReader = [&](Ends ends) {
    device.connections().pauseReceiving(ends.far, true);
    return std::async(std::launch::async, orvane_send, ends.near, ByteSpan(data));
  };

  const Ends stalled = open(device, true, false);
  auto sent = sendToPausedReader(stalled);
  while (sent.wait_for(10ms) != std::future_status::ready) clock.advance(200ms);
  EXPECT_EQ(sent.get(), -1);
  device.connections().pauseReceiving(stalled.far, false);
  EXPECT_EQ(orvane_send(stalled.near, asBytes("x")), -1);

  sent = sendToPausedReader(open(device, true, false));
  orvane_destroy(-1);
  EXPECT_EQ(sent.get(), -1);
}

TEST_F(Connection, AbandonedConnectionsFreeTheirIds) {
  const XmppServer server;
  ChatDevice device(server.port());
  // Signed in as far as the server knows, but it hears nothing.
  TcpTap tap(server.port());
  ChatDevice deaf(tap.port(), {.name = "deaf"});
  tap.stallServerAfter(0);
  TestClock clock;
  ASSERT_EQ(signIn(server.port()), kSignOnOk);

  int previous = -1;
  for (int attempt = 0; attempt < 70; ++attempt) {
    int id = -1;
    ASSERT_EQ(orvane_connect(deaf.address(), &id, 5900, "phone", true, false), 0);
    EXPECT_TRUE(previous < 0 || id == (previous + 1) % kMaxOrvaneConnections);
    orvane_disconnect(previous = id);
    ASSERT_TRUE(awaitReport(ControlId::Closed, id));
  }
  orvane_disconnect(open(device).near);
  while (count(ControlId::Closed) > 0) awaitReport(ControlId::Closed);

  // Those that nobody disconnects run out by themselves.
  int id = -1;
  for (int i = 0; i < kMaxOrvaneConnections; ++i)
    ASSERT_EQ(orvane_connect(deaf.address(), &id, 5900, "phone", true, false), 0);
  EXPECT_EQ(orvane_connect(device.address(), &id, 5900, "phone", true, false), -1);
  ASSERT_EQ(orvane_checkconnectivity(), 1);
  const auto allClosed = [&] { return count(ControlId::Closed) == 2 * kMaxOrvaneConnections; };
  clock.advance(41s);
  // The check ends at the server's first answer, which can come before the loop has started the
  // last of these sessions; their limits then run from after the jump, and only a second one ends
  // them.
  if (!waitUntil(allClosed, 2s)) clock.advance(41s);
  ASSERT_TRUE(waitUntil(allClosed)) << count(ControlId::Closed) << " reports of closing";
  exchange(device, open(device), 1000, [] {});

  for (const int invalid : {-1, kMaxOrvaneConnections}) {
    EXPECT_EQ(orvane_send(invalid, asBytes("x")), -1);
    EXPECT_EQ(orvane_disconnect(invalid), 0);
  }
}

TEST_F(Connection, AnOfferFromAnotherAccountOrToNobodyEnds) {
  const XmppServer server;
  ChatDevice victim(server.port());
  ASSERT_EQ(signIn(server.port(), "other@example.test"), kSignOnOk);
  for (const std::string& peer : {victim.address(), std::string("u@example.test/gone"),
                                  std::string("u@example.test"), std::string("@")}) {
    int id = -1;
    ASSERT_EQ(orvane_connect(peer, &id, 5900, "phone", true, false), 0);
    EXPECT_TRUE(awaitReport(ControlId::Closed, id)) << peer;
  }
  EXPECT_EQ(count(ControlId::Established), 0u);
  EXPECT_EQ(victim.count(ControlId::IncomingDesktop) + victim.count(ControlId::Closed), 0u);
}

TEST_F(Connection, EndsWhenNoPathIsFound) {
  const XmppServer server;
  ChatDevice device(server.port(), {.relayOnly = true});
  ASSERT_EQ(signIn(server.port()), kSignOnOk);
  int id = -1;
  ASSERT_EQ(orvane_connect(device.address(), &id, 5900, "phone", true, false), 0);
  EXPECT_TRUE(awaitReport(ControlId::Closed, id));
  EXPECT_EQ(count(ControlId::Established), 0u);
}

TEST_F(Connection, ReachesACompanionsPortsAndChannelsAndLogsNoSecret) {
  const std::string password = "p4ss<&>word";
  const XmppServer server({.accounts = {{"u", password}}});
  const ScriptedServer desktop([](Peer& client) { client.write("RFB 003.003\n"); });
  const ScriptedServer agent(echo);
  const uint16_t deadPort = freePort();
  Companion companion(server, {.password = password,
                               .rdpPort = deadPort,
                               .vncPort = desktop.port(),
                               .channels = {{"ZERBB", agent.port()}}});
  const auto log = std::make_shared<std::string>();
  setLogSink([log](LogLevel, std::string_view line) { *log += line; });
  ASSERT_EQ(signIn(server.port(), "u@example.test", password), kSignOnOk);

  const int greeting = open(companion.address(), desktop.port());
  EXPECT_TRUE(awaitReport(ControlId::Closed, greeting));
  EXPECT_EQ(asText(awaitData(greeting, 12)), "RFB 003.003\n");

  int refused = -1;
  ASSERT_EQ(orvane_connect(companion.address(), &refused, deadPort, "phone", false, false), 0);
  const auto failure = awaitReport(ControlId::Failed, refused);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->detail.text,
            "RDP/VNC server is not running. Please run diagnostics from Tessaravund companion");

  int channel = -1;
  ConnectionEvents events;
  ASSERT_EQ(orvane_createvirtualchannel(companion.address(), "ZERBB", &channel, "u@example.test",
                                        password, true, false, &events),
            0);
  events[channel].SignalSyncEvent();
  EXPECT_TRUE(events[channel].WaitForSignalEvent(0s)) << "the call has armed it";
  ASSERT_TRUE(awaitReport(ControlId::Established, channel));
  const Bytes data = mixedData(2 * kMiB, 1);
  EXPECT_EQ(orvane_send(channel, {}), -1);
  EXPECT_EQ(orvane_send(channel, data), 0);
  EXPECT_TRUE(awaitData(channel, data.size()) == data);
  EXPECT_THAT(companion.channelsOpened(), testing::ElementsAre("ZERBB"));

  companion.leave();
  EXPECT_TRUE(awaitReport(ControlId::Closed, channel));
  setLogSink({});
  EXPECT_THAT(*log, testing::HasSubstr("Login Successful"));
  EXPECT_THAT(*log, testing::Not(testing::ContainsRegex("p4ss|privatekey|mechanism")));
}

}  // namespace
}  // namespace zerb::test
