// The local proxy against a real chat server, with the stand-in companion at the far end.
#include "p2p/proxy/client_proxy.h"

#include <gmock/gmock.h>
#include <sys/ioctl.h>

#include <future>

#include "base/socket.h"
#include "p2p/proxy/peer_channels.h"
#include "support/chat_device.h"
#include "support/companion.h"
#include "support/ports.h"
#include "support/scripted_agent.h"
#include "support/scripted_server.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

void echo(Peer& peer) {
  for (std::string data; !(data = peer.readSome()).empty();) peer.write(data);
}

bool echoes(Peer& client) {
  return client.write("ping") && client.read(4) == "ping";
}

struct RecordingChannel : PeerChannelReceiver {
  void willOpen(std::function<void(bool)>) override { ++unclosed; }
  void didOpen(int) override {}
  void handleData(ByteSpan piece) override { received += piece.size(); }
  void didClose() override { --unclosed; }

  std::atomic<int> unclosed = 0;
  std::atomic<size_t> received = 0;
};

class Proxy : public testing::Test, public P2PRecorder {
 protected:
  void start(uint16_t chatPort) {
    proxy_.orvaneproxy_initialize({.user = "u@example.test",
                                   .password = "secret",
                                   .deviceName = "tablet",
                                   .chatHost = "127.0.0.1",
                                   .chatPort = chatPort,
                                   .options = {.localAddresses = {"127.0.0.1"}},
                                   .statusCallback = callbacks().onStatus,
                                   .presenceCallback = callbacks().onPresence,
                                   .zerbbReceiver = &agent_,
                                   .vidbstReceiver = &video_});
  }
  void signIn(const XmppServer& server) {
    start(server.port());
    ASSERT_EQ(awaitSignOn(), kSignOnOk);
  }
  Peer connect() { return Peer::connectTo(proxy_.listeningPort()); }
  [[nodiscard]] bool channelsOpen() {
    return waitUntil([&] { return proxy_.isVCZerbbConnected() && proxy_.isVCVidbstConnected(); });
  }

  TrustedAuthority trusted_;
  RecordingChannel agent_;
  RecordingChannel video_;
  ClientProxy proxy_;
};

TEST(CompanionVersion, OffersChannelsFromWindows218) {
  for (const char* text : {"WIN-2.1.8", "win-2.1.8", "WIN-2.2.0", "WIN-10.0.0", "WIN--2.1.10b-x"})
    EXPECT_TRUE(isOrvaneVCAvailable(text)) << text;
  for (const char* text : {"WIN-2.1.7", "WIN-1.9.9", "WIN-2.1", "WIN-3..0", "MAC-2.5.0", "UNKNOWN",
                           "", "WIN-", "WIN-99999999999.0.0"})
    EXPECT_FALSE(isOrvaneVCAvailable(text)) << text;
}

TEST_F(Proxy, AClientThatDoesNotReadHoldsUpNobodyAndLosesNothing) {
  const std::string download = patternedBytes(12'000'000);
  const std::string upload = patternedBytes(500'000, 7);
  std::promise<std::string> uploaded;
  const ScriptedServer desktop([&](Peer& peer) {
    if (peer.read(1) == "e") return echo(peer);
    const std::jthread reader([&] { uploaded.set_value(peer.read(upload.size())); });
    peer.write(download);
  });
  const XmppServer server;
  const Companion companion(server, {.rdpPort = desktop.port()});
  signIn(server);
  proxy_.setDestination({.jid = companion.address(), .port = desktop.port()});

  Peer stalled = connect();
  stalled.write("d");
  int waiting = 0;
  ASSERT_TRUE(waitUntil([&] {
    const int before = waiting;
    std::this_thread::sleep_for(200ms);
    return ioctl(stalled.fd(), FIONREAD, &waiting) == 0 && waiting > 0 && waiting == before;
  }));
  ASSERT_TRUE(stalled.write(upload));
  EXPECT_TRUE(uploaded.get_future().get() == upload);
  {
    Peer other = connect();
    other.write("e");
    EXPECT_TRUE(echoes(other));
  }
  EXPECT_TRUE(stalled.readToEnd() == download) << "the peer's end comes after its last byte";
  EXPECT_TRUE(waitUntil([&] { return companion.openConnections() == 0; }));
}

TEST_F(Proxy, TurnsAClientAwayWhenThereIsNobodyToLeadItTo) {
  const XmppServer server;
  const uint16_t idlePort = freePort();
  const Companion companion(server, {.rdpPort = idlePort});
  signIn(server);

  for (const char* stranger : {"", "you@example.test/kxr", "other@example.test/u@example.test"}) {
    proxy_.setDestination({.jid = stranger, .port = 5900, .isVNC = true});
    EXPECT_EQ(connect().readToEnd(), "");
  }
  EXPECT_EQ(count(ControlId::Closed), 0u) << "no connection was even tried";

  proxy_.setDestination({.jid = companion.address(), .port = idlePort});
  EXPECT_EQ(connect().readToEnd(), "");
  ASSERT_EQ(count(ControlId::Failed), 1u) << "the reason is known before the client's end";
  EXPECT_THAT(awaitReport(ControlId::Failed)->detail.text, testing::HasSubstr("not running"));
}

TEST_F(Proxy, DoesNotTakeAContactWithALikeAddressForItsOwnComputer) {
  const TempDir folder;
  const std::string contacts = folder.write("groups", "[All]\nu@example.test\nyou@example.test\n");
  const XmppServer server(
      {.accounts = {{"u", "secret"}, {"you", "secret"}},
       .config = "modules_enabled = {'tls', 'saslauth', 'roster', 'groups'}; groups_file = '" +
                 contacts + "'"});
  signIn(server);
  const ChatDevice witness(server.port());
  const Companion contact(server, {.user = "you@example.test", .rdpPort = 3389});
  ASSERT_TRUE(waitUntil([&] { return witness.presences().contains(contact.address()); }));

  const Companion own(server, {.rdpPort = 3389});
  ASSERT_TRUE(waitUntil([&] { return presences().contains(own.address()); }));
  EXPECT_FALSE(presences().contains(contact.address()));
}

TEST_F(Proxy, ChannelsComeWithANewCompanionsVncConnectionAndGoWithIt) {
  const ScriptedServer desktop(echo);
  const XmppServer server;
  const Companion companion(server,
                            {.vncPort = desktop.port(),
                             .channels = {{"ZERBB", desktop.port()}, {"VIDBST", desktop.port()}}});
  signIn(server);
  const OrvaneConnInfo eligible{companion.address(), desktop.port(), true, "WIN-2.1.8"};
  const OrvaneConnInfo tooOld{companion.address(), desktop.port(), true, "WIN-2.1.7"};
  const OrvaneConnInfo rdp{companion.address(), desktop.port(), false, "WIN-2.1.8"};
  const auto openConnectionsAre = [&](int count) {
    return waitUntil([&] { return companion.openConnections() == count; });
  };
  for (const OrvaneConnInfo& destination : {tooOld, rdp}) {
    proxy_.setDestination(destination);
    Peer client = connect();
    EXPECT_TRUE(echoes(client));
    EXPECT_EQ(proxy_.orvaneVCSendZerbb(asBytes("x")), -1);
  }
  ASSERT_TRUE(openConnectionsAre(0));
  EXPECT_THAT(companion.channelsOpened(), IsEmpty());

  proxy_.setDestination(eligible);
  {
    const Peer client = connect();
    ASSERT_TRUE(channelsOpen());
    proxy_.setDestination(eligible);
    EXPECT_EQ(proxy_.orvaneVCSendZerbb(asBytes("abc")), 0);
    EXPECT_EQ(proxy_.orvaneVCSendVidbst(asBytes("defgh")), 0);
    EXPECT_TRUE(waitUntil([&] { return agent_.received == 3 && video_.received == 5; }));
    EXPECT_THAT(companion.channelsOpened(), ElementsAre("ZERBB", "VIDBST"));
  }
  ASSERT_TRUE(openConnectionsAre(0));
  EXPECT_FALSE(proxy_.isVCZerbbConnected());

  Peer second = connect();
  ASSERT_TRUE(channelsOpen());
  proxy_.setDestination(rdp);
  EXPECT_EQ(proxy_.orvaneVCSendVidbst(asBytes("x")), -1);
  EXPECT_TRUE(openConnectionsAre(1));
  EXPECT_TRUE(echoes(second));
  EXPECT_TRUE(waitUntil([&] { return agent_.unclosed == 0 && video_.unclosed == 0; }));
}

TEST_F(Proxy, AShutdownEndsItsClientsAndLeavesTheNextStartAlone) {
  const UniqueFd taken = listenLoopback(ClientProxy::kFirstPort);
  const ScriptedServer desktop(echo);
  const XmppServer server;
  const Companion companion(server, {.rdpPort = desktop.port()});
  signIn(server);
  // A test beside this one may have had the port, and given it up since.
  EXPECT_GE(proxy_.listeningPort(), ClientProxy::kFirstPort + (taken ? 1 : 0));
  EXPECT_FALSE(tcpConnect("127.0.0.2", proxy_.listeningPort(), 5s)) << "bound to one address";
  proxy_.setDestination({.jid = companion.address(), .port = desktop.port()});
  Peer before = connect();
  start(freePort());  // ignored while signed in
  ASSERT_TRUE(echoes(before));

  for (int round = 0; round < 3; ++round) {
    proxy_.orvaneproxy_shutdown();
    proxy_.orvaneproxy_shutdown();
    start(server.port());
  }
  EXPECT_EQ(before.readToEnd(), "");
  ASSERT_EQ(awaitSignOn(), kSignOnOk);
  Peer after = connect();
  EXPECT_TRUE(echoes(after));
  EXPECT_EQ(count(ControlId::SignOn), 0u);
}

TEST_F(Proxy, GivesUpOnASilentChatServer) {
  TestClock clock;
  const ScriptedServer silent(ScriptedServer::staySilent);
  start(silent.port());
  ASSERT_TRUE(waitUntil([&] { return silent.connectionCount() == 1; }));
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(1s);
    return count(ControlId::SignOn) > 0;
  }));
  EXPECT_EQ(awaitSignOn(), kSignOnNoInternet);
  EXPECT_TRUE(waitUntil([&] { return silent.openConnections() == 0; }));
}

}  // namespace
}  // namespace zerb::test
