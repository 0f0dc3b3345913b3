#include "rdp/gateway/relay.h"

#include <gmock/gmock.h>

#include <future>

#include "desktop/error_log.h"
#include "support/process.h"
#include "support/scripted_gateway.h"

namespace zerb::gateway {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

constexpr size_t kMiB = 1 << 20;

class RelayTest : public testing::Test {
 protected:
  RelayTest() { clearErrorLog(); }
  ~RelayTest() override {
    session_.reset();
    if (gateway_) {
      EXPECT_THAT(gateway_->complaints(), IsEmpty());
    }
  }

  // Starts a gateway with a computer behind it that runs `script`.
  void start(test::ScriptedServer::Script script, test::GatewayOptions options = {}) {
    computer_.emplace(std::move(script));
    gateway_.emplace(options);
    settings_ = {{"localhost", gateway_->port()},
                 gateway_->address(),
                 options.user,
                 options.password,
                 options.domain,
                 options.host,
                 computer_->port()};
  }

  bool open() {
    session_.emplace(settings_);
    socket_ = session_->open_tsgw(&stop_);
    return static_cast<bool>(socket_);
  }

  // Ends the computer's script, before what it refers to goes.
  void finish() {
    session_.reset();
    computer_.reset();
  }

  Bytes readToEnd() {
    Bytes all;
    Bytes piece(65536);
    IoResult read;
    while ((read = recvSome(socket_.get(), piece, 60s)).status == IoStatus::Ok) {
      append(all, std::span(piece).first(read.count));
    }
    EXPECT_EQ(read.status, IoStatus::Closed);
    return all;
  }

  std::optional<test::TrustedAuthority> trusted_{std::in_place};
  std::optional<test::ScriptedServer> computer_;
  std::optional<test::ScriptedGateway> gateway_;
  GatewaySettings settings_;
  StopSignal stop_;
  std::optional<tsgw_session> session_;
  UniqueFd socket_;
};

TEST_F(RelayTest, CarriesBothDirectionsAtOnceWhileTheGatewaySplitsAndJoinsItsRecords) {
  const Bytes up = randomBytes(64 * kMiB);
  const Bytes down = randomBytes(64 * kMiB);
  std::atomic<bool> arrivedIntact = false;
  start([&](test::Peer& peer) {
    const std::jthread sender([&] { peer.write(asText(down)); });
    arrivedIntact = peer.read(up.size()) == asText(up);
  });
  ASSERT_TRUE(open()) << gRDP_Err_String();
  auto sent = std::async(std::launch::async, [&] { return sendAll(socket_.get(), up, 150s); });
  // Read to the very end, where the pipe's return code must not follow the data.
  EXPECT_TRUE(readToEnd() == down);
  EXPECT_EQ(sent.get(), IoStatus::Ok);
  finish();
  EXPECT_TRUE(arrivedIntact);
  EXPECT_EQ(gRDP_Err_String(), "");
}

TEST_F(RelayTest, AReaderThatStallsHoldsTheComputerBackButNotTheOtherDirection) {
  const Bytes up = randomBytes(2 * kMiB);
  const std::string megabyte(kMiB, 'x');
  constexpr size_t kOffered = 128;
  std::atomic<size_t> taken = 0;
  std::atomic<bool> arrivedIntact = false;
  start([&](test::Peer& peer) {
    const std::jthread sender([&] {
      while (taken < kOffered && peer.write(megabyte)) ++taken;
    });
    arrivedIntact = peer.read(up.size()) == asText(up);
  });
  ASSERT_TRUE(open()) << gRDP_Err_String();
  ASSERT_TRUE(test::waitUntil([&] { return taken > 0; }));
  ASSERT_EQ(sendAll(socket_.get(), up, 60s), IoStatus::Ok);
  EXPECT_TRUE(test::waitUntil([&] { return arrivedIntact.load(); }));
  EXPECT_LT(taken, kOffered / 2);
  finish();
}

TEST_F(RelayTest, DataThatLooksLikeAnAcknowledgementIsStillData) {
  const std::string lookalike = std::string("\x05\x00\x14\x03", 4) + std::string(52, 'x');
  constexpr int kRounds = 20;
  start([size = lookalike.size()](test::Peer& peer) {
    for (int i = 0; i < kRounds; ++i) peer.write(peer.read(size));
  });
  ASSERT_TRUE(open()) << gRDP_Err_String();
  for (int i = 0; i < kRounds; ++i) {
    Bytes echo(lookalike.size());
    sendAll(socket_.get(), asBytes(lookalike), 30s);
    ASSERT_EQ(recvExact(socket_.get(), echo, 30s), IoStatus::Ok);
    EXPECT_EQ(asText(echo), lookalike);
  }
}

TEST_F(RelayTest, LongNamesGoWhole) {
  start([](test::Peer& peer) { peer.write("hello"); }, {.user = std::string(200, 'u'),
                                                        .password = std::string(200, 'p'),
                                                        .domain = std::string(200, 'D'),
                                                        .host = std::string(253, 'h')});
  ASSERT_TRUE(open()) << gRDP_Err_String();
  EXPECT_EQ(asText(readToEnd()), "hello");
}

TEST_F(RelayTest, EachRefusalIsReportedInWords) {
  start(test::ScriptedServer::staySilent);
  const GatewaySettings right = settings_;
  const auto refusal = [&] {
    clearErrorLog();
    EXPECT_FALSE(open());
    settings_ = right;
    return gRDP_Err_String();
  };
  trusted_.reset();
  EXPECT_THAT(refusal(), HasSubstr("not trusted"));
  EXPECT_EQ(gateway_->requestCount(), 0);
  trusted_.emplace();

  settings_.password = "wrong";
  EXPECT_THAT(refusal(), HasSubstr("refused the user name or password"));
  settings_.serverHost = "payroll";
  EXPECT_THAT(refusal(), HasSubstr("connect to payroll (error 0x800759DA)"));
  settings_.serverHost = std::string(3000, 'h');
  EXPECT_THAT(refusal(), HasSubstr("too long"));
  EXPECT_EQ(computer_->connectionCount(), 0);
}

TEST_F(RelayTest, AGatewayThatDiesOrEndsTheSessionIsReported) {
  start([](test::Peer& peer) { peer.write(peer.read(3)); }, {.closingCode = 0x59F6});
  ASSERT_TRUE(open()) << gRDP_Err_String();
  sendAll(socket_.get(), asBytes("bye"), 30s);
  EXPECT_EQ(asText(readToEnd()), "bye");
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("ended the session (error 0x000059F6)"));

  ASSERT_TRUE(open()) << gRDP_Err_String();
  clearErrorLog();
  gateway_->die();
  EXPECT_THAT(readToEnd(), IsEmpty());
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("closed the connection"));
}

TEST_F(RelayTest, ADisconnectEndsTheStreamAndJoinsTheThreads) {
  start(test::ScriptedServer::staySilent);
  const int threads = test::threadCount();
  ASSERT_TRUE(open()) << gRDP_Err_String();
  session_->tsgw_trigger_destroy();
  session_->tsgw_trigger_destroy();
  EXPECT_THAT(readToEnd(), IsEmpty());
  session_->tsgw_destroy();
  EXPECT_TRUE(test::waitUntil([&] { return test::threadCount() <= threads; }));

  // The core closing its end is enough, too.
  ASSERT_TRUE(open()) << gRDP_Err_String();
  socket_.reset();
  EXPECT_TRUE(test::waitUntil([&] { return test::threadCount() <= threads; }));
  EXPECT_EQ(gRDP_Err_String(), "");
}

TEST_F(RelayTest, ADisconnectEndsASetUpThatHangs) {
  const test::ScriptedServer silent([this](test::Peer& peer) {
    stop_.request();
    peer.readToEnd();
  });
  settings_.gateway = {"localhost", silent.port()};
  EXPECT_FALSE(open());
  EXPECT_EQ(gRDP_Err_String(), "");
}

TEST(RpcPdu, LengthsThatContradictEachOtherAreRefused) {
  const auto stateOf = [](const std::string& lengths, const std::string& body) {
    const Bytes pdu = *fromHex("05000203 10000000" + lengths + "03000000" + body);
    return parsePdu(pdu).state;
  };
  const std::string call = "04000000 00000000";
  using State = FramedPdu::State;
  EXPECT_EQ(stateOf("1c00 0000", call + "01020304"), State::Complete);
  EXPECT_EQ(stateOf("1d00 0000", call + "01020304"), State::Incomplete);
  EXPECT_EQ(stateOf("0f00 0000", ""), State::Malformed);
  EXPECT_EQ(stateOf("0110 0000", ""), State::Malformed);
  EXPECT_EQ(stateOf("1400 0000", "04000000"), State::Malformed);
  EXPECT_EQ(stateOf("1c00 1000", call + "01020304"), State::Malformed);
  EXPECT_EQ(stateOf("2500 0100", call + "01020304 0a050400 01000000 ff"), State::Complete);
  EXPECT_EQ(stateOf("2500 0100", call + "01020304 0a050500 01000000 ff"), State::Malformed);
}

}  // namespace
}  // namespace zerb::gateway
