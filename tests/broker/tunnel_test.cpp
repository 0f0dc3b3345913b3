#include "broker/tunnel.h"

#include <gmock/gmock.h>

#include <future>
#include <random>

#include "support/ports.h"
#include "support/scripted_broker.h"

namespace zerb::broker {
namespace {

using test::Peer;
using test::TunnelPeer;
using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;
using Properties = TunnelPeer::Properties;

// The test itself plays the tunnel server, behind real TLS.
class TunnelTest : public testing::Test {
 protected:
  TunnelTest() {
    tunnel_ = std::make_unique<Tunnel>(Url{true, "127.0.0.1", front_.port()}, "id-1", false);
    wire_ = connected_.get_future().get();
    head_ = wire_->readUntil("\r\n\r\n");
    server_.emplace(*wire_);
  }

  ~TunnelTest() override { finished_.set_value(); }

  void becomeReady() {
    wire_->write(TunnelPeer::kAnswerHead);
    server_->authenticate();
    server_->send("ready");
    ASSERT_TRUE(tunnel_->waitUntilReady(never_));
  }

  // Accepts the channel that a local program has just opened.
  void raise(const std::string& id) {
    expectMessage("raise-rq", {{"chanID=I", id}, {"portName=S", "RDP"}});
    server_->send("raise-rp", {{"chanID=I", id}});
  }

  void expectMessage(const std::string& name, const Properties& properties = {}) {
    const TunnelPeer::Frame frame = server_->nextMessage();
    EXPECT_EQ(frame.name, name);
    EXPECT_EQ(frame.properties, properties);
  }

  void expectEnd() {
    expectMessage("");
    EXPECT_TRUE(test::waitUntil([this] { return tunnel_->hasEnded(); }));
  }

  TestClock clock_;
  const StopSignal never_;
  const test::TrustedAuthority trusted_;
  std::promise<Peer*> connected_;
  std::promise<void> finished_;
  test::ScriptedServer listener_{[this](Peer& client) {
    const std::future<void> finished = finished_.get_future();
    connected_.set_value(&client);
    finished.wait();
  }};
  test::TlsFront front_{listener_.port()};
  Peer* wire_;
  std::string head_;
  std::optional<TunnelPeer> server_;
  std::unique_ptr<Tunnel> tunnel_;
};

TEST_F(TunnelTest, OpensWithTheFixedMessages) {
  EXPECT_THAT(head_,
              AllOf(StartsWith("POST /ice/tunnel?id-1 HTTP/1.1\r\nHost: " + front_.address()),
                    HasSubstr("\r\nTransfer-Encoding: chunked\r\n")));
  wire_->write(TunnelPeer::kAnswerHead);
  EXPECT_EQ(
      server_->next()->wire,
      "M;1;0;17;messageType=S:aW5pdA==|;30;type=S:Qw==|v1=I:3|v2=I:1|v3=I:4|cid=S:MTIzNA==|;");
  server_->send("please-init", {{"cid=S", "9999"}});
  server_->send("please-init", {{"cid=S", "1234"}});
  const TunnelPeer::Frame start = server_->nextMessage();
  EXPECT_THAT(start.wire, StartsWith("M;2;2;"));
  EXPECT_EQ(start.properties, (Properties{{"ipaddress=S", "            296"},
                                          {"hostaddress=S", "iPhone"},
                                          {"capID=S", "id-1"},
                                          {"type=S", "C"},
                                          {"t1=L", "-799999990"}}));
  wire_->write("0\r\n\r\n");
  EXPECT_FALSE(tunnel_->waitUntilReady(never_));
}

TEST_F(TunnelTest, DropsRepeatedAndImpossibleFramesAndAcknowledgesEveryFourth) {
  becomeReady();  // Three frames in, two out.
  const std::string echo = "1B;messageType=S:ZWNoby1ycQ==|;0;;";
  server_->sendChunk("A;2;");  // shorter than any other chunk
  server_->sendChunk("M;4;0;" + echo);
  EXPECT_THAT(server_->next()->wire, StartsWith("M;3;4;"));

  server_->sendChunk("M;4;0;" + echo);
  server_->sendChunk("M;5;63;" + echo);
  server_->sendChunk("M;63;0;6;a=I:1|;0;;");
  for (const char* sequence : {"6", "7", "8"}) {
    server_->sendChunk(std::string("D;") + sequence + ";0;9;1;x;");
  }
  EXPECT_EQ(server_->next()->wire, "A;8;");

  server_->sendChunk("D;9;0;1;FFFF;short;");
  expectEnd();
}

TEST_F(TunnelTest, SendsHeartbeatsWhenIdleAndStopsInOrder) {
  becomeReady();
  const auto port = static_cast<uint16_t>(server_->requestListener());
  EXPECT_TRUE(port >= 20000 && port < 30000) << port;
  EXPECT_EQ(tunnel_->destinationOf(port), "desk7.corp.test:3389");
  // Another address of this machine: a listener on every interface would answer there.
  EXPECT_EQ(tcpConnect("127.0.0.2", port, 10s).error, ConnectError::Refused);
  Peer local = Peer::connectTo(port);
  raise("1");

  const TimePoint idleSince = Clock::now();
  server_->send("echo-rq");
  expectMessage("echo-rp");
  ASSERT_TRUE(test::waitUntil([&] {
    clock_.advance(100ms);
    return waitReady(wire_->fd(), POLLIN, 0s) == IoStatus::Ok;
  }));
  EXPECT_GE(Clock::now() - idleSince, 10s);
  expectMessage("echo-rq", {{"now=L", "-799999990"}});

  server_->sendData(1, "goodbye");
  server_->send("stop", {{"msg=S", "maintenance"}});
  EXPECT_EQ(local.readToEnd(), "goodbye");
  expectMessage("unlisten-rp", {{"portName=S", "RDP"}});
  expectMessage("lower", {{"chanID=I", "1"}});
  expectEnd();
  EXPECT_FALSE(test::isListening(port));
}

TEST_F(TunnelTest, AnswersRequestsForListenersAndChannels) {
  becomeReady();
  server_->send("listen-rq", {{"clientPort=I", "-1"}});
  EXPECT_EQ(server_->requestListener(front_.port()), -1);
  server_->send("unlisten-rq", {{"portName=S", "RDP"}});
  expectMessage("unlisten-rp", {{"portName=S", "RDP"}});
  server_->send("unlisten-rq", {{"portName=S", "RDP"}});
  expectMessage("unlisten-rp", {{"problem=E", "Invalid portName"}});

  const uint16_t port = test::freePort();
  ASSERT_EQ(server_->requestListener(port), port);
  Peer refused = Peer::connectTo(port);
  refused.write("never read");
  expectMessage("raise-rq", {{"chanID=I", "1"}, {"portName=S", "RDP"}});
  server_->send("raise-rp", {{"chanID=I", "1"}, {"problem=E", "no route"}});
  Peer accepted = Peer::connectTo(port);
  accepted.write("hello");
  raise("2");
  const TunnelPeer::Frame data = server_->nextMessage();
  EXPECT_EQ(std::pair(data.channel, data.data), std::pair(2u, std::string("hello")));

  server_->send("lower", {{"chanID=I", "1"}});
  expectMessage("lower", {{"chanID=I", "1"}});
  EXPECT_EQ(refused.readToEnd(), "");
  EXPECT_TRUE(test::isListening(port));
}

TEST_F(TunnelTest, AClosedLocalChannelEndsItAfterItsLastBytes) {
  becomeReady();
  {
    Peer local = Peer::connectTo(server_->requestListener(-1, 1));
    raise("1");
    local.write("last words");
  }
  EXPECT_EQ(server_->nextMessage().data, "last words");
  expectMessage("unlisten-rp", {{"portName=S", "RDP"}});
  expectMessage("lower", {{"chanID=I", "1"}});
  expectEnd();
}

// The server echoes and blocks while it does, so a tunnel that blocked in turn would deadlock.
TEST_F(TunnelTest, ASlowReaderHoldsTheSenderBackAndLosesNothing) {
  becomeReady();
  Peer local = Peer::connectTo(server_->requestListener());
  raise("1");
  std::jthread echo([this] {
    for (TunnelPeer::Frame frame; (frame = server_->nextMessage()).name == "D";) {
      EXPECT_LE(frame.data.size(), 10200u);
      server_->sendData(1, frame.data);
    }
  });

  std::string block(1'000'003, '\0');
  std::ranges::generate(block, std::minstd_rand());
  constexpr size_t kFarBeyondAnyBuffer = 300'000'000;
  size_t sent = 0;
  for (IoResult result; result.status == IoStatus::Ok && sent < kFarBeyondAnyBuffer;) {
    result = sendSome(local.fd(), asBytes(block).subspan(sent % block.size()), 300ms);
    sent += result.count;
  }
  EXPECT_LT(sent, kFarBeyondAnyBuffer);

  for (size_t left = sent; left > 0; left -= std::min(left, block.size())) {
    const std::string expected = block.substr(0, left);
    if (local.read(expected.size()) == expected) continue;
    ADD_FAILURE() << "wrong bytes, " << left << " before the end";
    break;
  }
  local.hangUp();
}

TEST(TunnelStart, SendsNothingToAServerThatIsNotTrusted) {
  const test::ScriptedBroker broker;
  const StopSignal never;
  const Url server{true, "127.0.0.1", broker.port()};
  EXPECT_EQ(Tunnel(server, "id", false).waitUntilReady(never).error, SslError::Untrusted);
  EXPECT_FALSE(Tunnel(server, "id\r\nX: y", true).waitUntilReady(never));
  EXPECT_TRUE(broker.requests().empty());
}

}  // namespace
}  // namespace zerb::broker
