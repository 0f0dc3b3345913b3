// The reliable stream, with datagrams written out by hand and over a simulated path.

#include "p2p/transport/pseudo_tcp.h"

#include <gmock/gmock.h>

#include <random>

#include "base/clock.h"

namespace zerb::p2p {
namespace {

constexpr uint32_t kWindow = 61440;
constexpr uint32_t kMss = 1304;

struct End : IPseudoTcpNotify {
  explicit End(uint32_t firstSequence = 0) : tcp(*this, 7, firstSequence) { tcp.NotifyMTU(1420); }

  void OnTcpOpen() override {}
  void OnTcpReadable() override { ++readable; }
  void OnTcpWriteable() override { ++writeable; }
  void OnTcpClosed(int error) override { closedWith = error; }
  WriteResult TcpWritePacket(ByteSpan datagram) override {
    if (datagram.size() > largestDatagram) return WriteResult::TooLarge;
    sent.push_back(toBytes(datagram));
    return WriteResult::Success;
  }

  void readAll() {
    Bytes buffer(kWindow);
    for (int count; (count = tcp.Recv(buffer)) > 0;)
      append(received, std::span(buffer).first(count));
  }

  PseudoTcp tcp;
  std::vector<Bytes> sent;
  Bytes received;
  size_t largestDatagram = 65535;
  int readable = 0;
  int writeable = 0;
  int closedWith = 0;
};

struct Fields {
  uint32_t sequence = 1;
  uint32_t ack = 1;
  uint8_t flags = 0;
  uint16_t window = kWindow;
  uint32_t conversation = 7;
};

Bytes datagram(const Fields& fields, ByteSpan payload = {}) {
  ByteWriter out;
  out.u32be(fields.conversation).u32be(fields.sequence).u32be(fields.ack);
  return out.u8(0).u8(fields.flags).u16be(fields.window).zeros(8).bytes(payload).take();
}

// Everything but the two timestamps.
std::string withoutTimes(Bytes bytes) {
  bytes.erase(bytes.begin() + 16, bytes.begin() + 24);
  return toHex(bytes);
}

uint32_t sequenceOf(const Bytes& bytes) {
  return ByteReader(bytes).at(4, 4).u32be();
}
uint32_t ackOf(const Bytes& bytes) {
  return ByteReader(bytes).at(8, 4).u32be();
}
uint16_t windowOf(const Bytes& bytes) {
  return ByteReader(bytes).at(14, 2).u16be();
}

Bytes noise(size_t size, unsigned seed) {
  std::minstd_rand random(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() >> 8);
  return bytes;
}

// One stream whose peer is played by the test.
class Scripted : public testing::Test, public End {
 protected:
  Scripted() {
    tcp.Connect();
    tcp.NotifyPacket(datagram({.sequence = 0, .flags = 2}, Bytes{0}));
    pass(100ms);
    handshake_ = std::exchange(sent, {});
  }

  void pass(Duration time) {
    clock_.advance(time);
    tcp.NotifyClock(PseudoTcp::Now());
  }

  TestClock clock_;
  std::vector<Bytes> handshake_;
};

TEST_F(Scripted, KeepsTheWireFormat) {
  ASSERT_EQ(handshake_.size(), 2u);
  EXPECT_EQ(withoutTimes(handshake_[0]), "0000000700000000000000000002f00000");
  EXPECT_EQ(withoutTimes(handshake_[1]), "0000000700000001000000010000f000");
  EXPECT_EQ(tcp.Send(asBytes("hi")), 2);
  EXPECT_EQ(withoutTimes(sent.at(0)), "0000000700000001000000010000f0006869");
  EXPECT_EQ(tcp.Connect(), -1);
  EXPECT_EQ(tcp.GetError(), EINVAL);
}

TEST_F(Scripted, RefusesWhatIsNotItsOwn) {
  for (const Bytes& refused : {Bytes(23), datagram({.conversation = 8}), datagram({.flags = 2}),
                               datagram({.flags = 2}, Bytes{1}), datagram({}, Bytes(65512))})
    EXPECT_FALSE(tcp.NotifyPacket(refused));
  EXPECT_TRUE(tcp.NotifyPacket(datagram({.ack = 5000})));
  EXPECT_EQ(tcp.State(), PseudoTcp::TcpState::Established);

  EXPECT_FALSE(tcp.NotifyPacket(datagram({.flags = 4})));
  EXPECT_EQ(closedWith, ECONNRESET);
  EXPECT_EQ(tcp.Send(asBytes("x")), -1);
  EXPECT_EQ(tcp.GetError(), ENOTCONN);
}

TEST_F(Scripted, ReassemblesOverlappingPiecesAndAcknowledgesAtOnce) {
  tcp.NotifyPacket(datagram({.sequence = 6}, asBytes("fgh")));
  tcp.NotifyPacket(datagram({.sequence = 4}, asBytes("def")));
  tcp.NotifyPacket(datagram({.sequence = 1 + kWindow}, asBytes("beyond")));
  EXPECT_EQ(readable, 0);
  tcp.NotifyPacket(datagram({.sequence = 1}, asBytes("abcd")));
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(ackOf(sent[2]), 1u);
  EXPECT_EQ(ackOf(sent[3]), 9u);
  tcp.NotifyPacket(datagram({.sequence = 7}, asBytes("ghij")));
  readAll();
  EXPECT_EQ(asText(received), "abcdefghij");
  EXPECT_EQ(readable, 1);
}

TEST_F(Scripted, DataBeyondTheAnnouncedWindowLeavesItClosed) {
  tcp.NotifyPacket(datagram({}, Bytes(kWindow)));
  // Too little to reopen the window, but the buffer has room again.
  Bytes few(100);
  ASSERT_EQ(tcp.Recv(few), 100);
  tcp.NotifyPacket(datagram({.sequence = 1 + kWindow}, Bytes(500)));
  EXPECT_EQ(ackOf(sent.back()), 1 + kWindow + 100);
  EXPECT_EQ(windowOf(sent.back()), 0);
  readAll();
  EXPECT_EQ(windowOf(sent.back()), kWindow);
}

TEST_F(Scripted, AnAcknowledgementIsNotHeldBackWithSmallData) {
  tcp.Send(asBytes("in flight"));
  tcp.Send(asBytes("waiting"));
  tcp.NotifyPacket(datagram({}, asBytes("crossing")));
  pass(100ms);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(ackOf(sent[1]), 9u);
}

TEST_F(Scripted, PushesBackAndRetransmitsOnTheThirdDuplicate) {
  EXPECT_EQ(tcp.Send(Bytes(100000)), 92160);
  EXPECT_EQ(tcp.Send(Bytes(1)), -1);
  EXPECT_EQ(tcp.GetError(), EWOULDBLOCK);
  uint32_t acknowledged = 1;
  while (writeable == 0) tcp.NotifyPacket(datagram({.ack = acknowledged += kMss}));
  EXPECT_EQ(acknowledged, 1 + 12 * kMss) << "the first step below 76800";

  for (int duplicates = 1; duplicates <= 3; ++duplicates) {
    tcp.NotifyPacket(datagram({.ack = acknowledged}));
    EXPECT_EQ(sequenceOf(sent.back()) == acknowledged, duplicates == 3);
  }
}

TEST_F(Scripted, StepsDownWhenADatagramIsTooLarge) {
  largestDatagram = 600;
  tcp.Send(Bytes(2000));
  EXPECT_EQ(sent.at(0).size(), 24u + 392);
}

TEST_F(Scripted, GivesUpAfterFifteenTransmissions) {
  tcp.Send(asBytes("x"));
  tcp.Close(false);
  while (const auto wait = tcp.GetNextClock(PseudoTcp::Now())) pass(*wait * 1ms);
  EXPECT_EQ(sent.size(), 15u);
  EXPECT_EQ(closedWith, ECONNABORTED);
}

TEST_F(Scripted, WaitsOnAClosedWindowForAsLongAsThePeerAnswers) {
  tcp.NotifyPacket(datagram({.window = 0}));
  tcp.Send(asBytes("x"));
  for (int second = 0; second < 300; ++second) {
    pass(1s);
    if (std::exchange(sent, {}).size() > 0) tcp.NotifyPacket(datagram({.window = 0}));
  }
  EXPECT_EQ(closedWith, 0);
  for (int second = 0; second < 20; ++second) pass(1s);
  EXPECT_EQ(sequenceOf(sent.at(0)), 0u);
  EXPECT_EQ(closedWith, ECONNABORTED);
}

TEST(PseudoTcpPair, CarriesDataBothWaysOverABadPathAcrossTheSequenceWrap) {
  TestClock clock;
  constexpr uint32_t kNearTheWrap = 0xFFFFFFFF - 300'000;
  std::array<End, 2> ends{End(kNearTheWrap), End(kNearTheWrap)};
  const std::array<Bytes, 2> data{noise(1'000'000, 1), noise(1'000'000, 2)};
  std::array<size_t, 2> accepted{};
  std::mt19937 random(1);
  ends[0].tcp.Connect();

  const auto done = [&](int side) { return ends[side].received.size() == data[0].size(); };
  for (int tick = 0; tick < 100'000 && !(done(0) && done(1)); ++tick) {
    clock.advance(10ms);
    for (int side : {0, 1}) {
      End& end = ends[side];
      accepted[side] += std::max(end.tcp.Send(ByteSpan(data[side]).subspan(accepted[side])), 0);
      if (tick / 200 % 2 == side) end.readAll();
      end.tcp.NotifyClock(PseudoTcp::Now());
      for (Bytes& bytes : std::exchange(end.sent, {})) {
        const unsigned fate = random() % 100;
        if (fate >= 10) ends[1 - side].tcp.NotifyPacket(bytes);
        // Below 5 it is lost, from there to 10 it comes late, and from there to 15 twice.
        if (fate >= 5 && fate < 15) end.sent.push_back(bytes);
      }
    }
  }
  EXPECT_TRUE(ends[0].received == data[1]);
  EXPECT_TRUE(ends[1].received == data[0]);
}

}  // namespace
}  // namespace zerb::p2p
