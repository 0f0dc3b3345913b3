/*
 * Checks how a byte stream cut at arbitrary places becomes whole agent messages. MessageFramer is
 * fed directly and returns its messages at once. ChannelReassembler delivers to a callback while
 * the test goes on feeding, so those tests count in atomics and wait for the result.
 */
#include <gmock/gmock.h>

#include <future>
#include <random>

#include "agent/channel_reassembler.h"
#include "support/scripted_agent.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

using Texts = std::vector<std::string>;

TEST(MessageFramer, CutsPiecesIntoMessagesAndRestartsAfterABadHeader) {
  const std::string a = channelMessage(1, 2, "12345678");
  const std::string bare = channelMessage(0, 7);
  const std::string largest = channelMessage(1, 2, std::string(1'000'000, 'x'));
  // A body of 1,000,000 bytes is accepted. One byte more, a negative length or an all-zero header
  // discards the rest of that piece, including the valid message behind it, and framing resumes
  // with the next piece.
  const struct {
    const char* name;
    Texts pieces;
    Texts messages;
  } cases[] = {
      {"split", {a.substr(0, 5), a.substr(5, 5), a.substr(10)}, {a}},
      {"three in one", {a + bare + a}, {a, bare, a}},
      {"largest", {largest}, {largest}},
      {"oversized", {le32(1) + le32(2) + le32(1'000'001) + a, bare}, {bare}},
      {"negative", {a + le32(1) + le32(2) + le32(-1) + a, bare}, {a, bare}},
      {"all zero", {channelMessage(0, 0) + a, bare}, {bare}},
  };
  for (const auto& entry : cases) {
    MessageFramer framer;
    Texts messages;
    for (const std::string& piece : entry.pieces)
      for (const Bytes& message : framer.feed(asBytes(piece)))
        messages.emplace_back(asText(message));
    EXPECT_TRUE(messages == entry.messages) << entry.name;
  }
}

class SlowReceiver : public testing::TestWithParam<bool> {};

TEST_P(SlowReceiver, GetsTenThousandMessagesCutAtRandomWholeAndInOrder) {
  constexpr int kCount = 10'000;
  // Content and length (0 to 299 bytes) follow from the index, so the callback can rebuild the
  // message it expects next from `delivered` alone.
  const auto message = [](int i) { return channelMessage(i, 9, patternedBytes(i * 7 % 300, i)); };
  std::atomic<int> delivered = 0;
  std::atomic<int> wrong = 0;
  std::atomic<bool> reading = true;
  ChannelReassembler channel([&](ByteSpan bytes) {
    if (asText(bytes) != message(delivered)) ++wrong;
    if (++delivered % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  if (GetParam()) {
    channel.setFlowControl([&](bool on) {
      // Each signal must change the state; repeating the same one fails.
      EXPECT_NE(reading.exchange(on), on);
      reading.notify_all();
    });
  }
  channel.setConnectionId(3);

  std::mt19937 random(7);
  std::string stream;
  int furthestAhead = 0;
  for (int i = 0; i < kCount; ++i) {
    stream += message(i);
    for (size_t cut = random() % 500; cut < stream.size(); cut = random() % 500) {
      // Without flow control `reading` stays true, so handleData() itself has to hold the feeder
      // back to keep within the bound checked at the end.
      reading.wait(false);
      channel.handleData(asBytes(stream).first(cut));
      stream.erase(0, cut);
    }
    furthestAhead = std::max(furthestAhead, i - delivered);
  }
  channel.handleData(asBytes(stream));
  ASSERT_TRUE(waitUntil([&] { return delivered == kCount; }));
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(furthestAhead, 2 * ChannelReassembler::kCapacity);
}

INSTANTIATE_TEST_SUITE_P(BlockingAndFlowControlled, SlowReceiver, testing::Bool());

TEST(ChannelReassembler, HoldsEarlyDataUntilOpenAndResetReleasesAWaitingFeeder) {
  std::atomic<int> delivered = 0;
  ChannelReassembler channel([&](ByteSpan) { ++delivered; });
  std::string flood;
  for (int i = 0; i < 100; ++i) flood += channelMessage(1, 1);
  auto feeder =
      std::async(std::launch::async, [&] { channel.handleData(asBytes(flood + "half")); });
  // The reset is repeated because the feeder may fill the freed space and block again.
  ASSERT_TRUE(waitUntil([&] {
    channel.reset();
    return feeder.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  // Drops the unfinished "half", which would otherwise be joined to the next message.
  channel.reset();

  channel.handleData(asBytes(channelMessage(1, 1, "early")));
  EXPECT_EQ(delivered, 0);
  channel.setConnectionId(0);
  ASSERT_TRUE(waitUntil([&] { return delivered > 0; }));
  channel.reset();
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(channel.connectionId(), -1);
}

}  // namespace
}  // namespace zerb::test
