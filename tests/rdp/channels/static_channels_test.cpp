// The channel table, chunks in both directions, and the two private channels.
#include <future>
#include <thread>

#include "channel_test.h"
#include "rdp/channels/agent_channels.h"
#include "rdp/channels/channel_table.h"

namespace zerb::test {
namespace {

using testing::FieldsAre;
using testing::SizeIs;

class StaticChannels : public ChannelTest {
 protected:
  StaticChannels() {
    setZerbbReceiver([this](ByteSpan message) { agent.push_back(toBytes(message)); });
    setVidbstReceiver([this](ByteSpan message) { video.push_back(toBytes(message)); });
  }
  ~StaticChannels() override {
    setZerbbReceiver({});
    setVidbstReceiver({});
  }

  std::vector<Bytes> agent;
  std::vector<Bytes> video;
};

TEST_F(StaticChannels, AreAnnouncedInOrderWithTheirOptions) {
  gChannelSwitches.EnableDVchannel = true;
  start();
  EXPECT_THAT(layer->definitions(),
              ElementsAre(FieldsAre("rdpdr", 0x82000000), FieldsAre("cliprdr", 0x94000000),
                          FieldsAre("rdpsnd", 0x88000000), FieldsAre("DRDYNVC", 0xC0800000),
                          FieldsAre("ZERBB", 0x82000000), FieldsAre("VIDBST", 0x82000000)));
}

TEST_F(StaticChannels, SoundAtTheServerFollowsTheSessionBefore) {
  using enum SoundMode;
  for (const auto& [mode, offered] : {std::pair{AtServer, true},
                                      {Off, false},
                                      {AtServer, false},
                                      {OnDevice, true},
                                      {AtServer, true}}) {
    start(channels::ChannelHooks::none(), mode);
    EXPECT_EQ(std::ranges::count(names(), "rdpsnd"), offered);
  }
}

TEST_F(StaticChannels, TableHoldsThirtyOne) {
  channels::ChannelTable table(bulk);
  for (int i = 0; i < 31; ++i) ASSERT_NE(table.vchannel_add({}), nullptr);
  EXPECT_EQ(table.vchannel_add({}), nullptr);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("table is full"));

  // An entry that nobody handles refuses its chunks.
  const uint16_t id = kFirstId;
  table.setChannelIds(std::span(&id, 1));
  EXPECT_EQ(table.vchannel_handler(hex("04000000 03000000 01020304"), id), -1);
}

TEST_F(StaticChannels, MessagesLeaveInChunks) {
  start();
  using Shape = std::vector<std::pair<size_t, uint32_t>>;
  for (const auto& [size, expected] : {std::pair<size_t, Shape>{0, {{0, 3}}},
                                       {1600, {{1600, 3}}},
                                       {1601, {{1600, 1}, {1, 2}}},
                                       {3200, {{1600, 1}, {1600, 2}}},
                                       {4000, {{1600, 1}, {1600, 0}, {800, 2}}}}) {
    ASSERT_EQ(VC_Send_zerbb(pattern(size)), 0);
    Shape shape;
    Bytes whole;
    for (const Chunk& chunk : sentChunks()) {
      EXPECT_EQ(chunk.channel, "ZERBB");
      EXPECT_EQ(chunk.totalLength, size);
      shape.emplace_back(chunk.data.size(), chunk.flags);
      append(whole, chunk.data);
    }
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(whole, pattern(size));
  }
}

TEST_F(StaticChannels, ASoundConfirmationOvertakesEverything) {
  gSoundQualityPref = kSoundHigh;
  start();
  receive("rdpsnd", hex("07000000 00000000 00000000 00000000 0000 0100 00 0500 00"
                        "0100 0200 22560000 88580100 0400 1000 0000"));
  sentChunks();

  VC_Send_zerbb(pattern(4000));
  ASSERT_EQ(layer->vchannel_data_send(), 0);
  receive("cliprdr", hex("0200 0000 00000000"));
  receive("rdpsnd", hex("02001000 0000 0000 07 000000 01020304"));
  receive("rdpsnd", hex("00000000 05060708"));

  std::vector<std::pair<std::string, uint32_t>> order;
  for (const Chunk& chunk : sentChunks()) order.emplace_back(chunk.channel, chunk.flags);
  EXPECT_THAT(order,
              ElementsAre(FieldsAre("ZERBB", 1), FieldsAre("rdpsnd", 3), FieldsAre("cliprdr", 0x13),
                          FieldsAre("ZERBB", 0), FieldsAre("ZERBB", 2)));
}

TEST_F(StaticChannels, QueuedDataEndsTheLoopsWaitOnce) {
  start();
  EXPECT_EQ(pollOnce(), 0);
  VC_Send_vidbst(pattern(12));
  EXPECT_TRUE(layer->hasQueuedData());
  EXPECT_EQ(pollOnce(), 1);
  EXPECT_EQ(pollOnce(), 0);
  EXPECT_THAT(sentChunks(), SizeIs(1));
  EXPECT_FALSE(layer->hasQueuedData());
}

TEST_F(StaticChannels, ChunksAreGatheredPerChannelAndDeliveredOnce) {
  start();
  receiveChunk("VIDBST", 4, 1, hex("0102"));
  EXPECT_EQ(receive("ZERBB", pattern(5000)), 0);
  receiveChunk("VIDBST", 4, 2, hex("0304"));
  EXPECT_THAT(agent, ElementsAre(pattern(5000)));
  EXPECT_THAT(video, ElementsAre(hex("01020304")));
}

TEST_F(StaticChannels, BrokenMessagesAreDroppedAndTheNextGetsThrough) {
  struct Piece {
    size_t totalLength;
    uint32_t flags;
    size_t size;
  };
  const std::pair<const char*, std::vector<Piece>> cases[] = {
      {"no first chunk", {{8, 0, 4}, {8, 2, 4}}},
      {"more than announced", {{8, 1, 4}, {8, 0, 5}, {8, 2, 1}}},
      {"far too long", {{0xFFFFFFFF, 1, 4}, {0xFFFFFFFF, 2, 4}}},
      {"an unknown compression", {{12, 1, 4}, {12, 0x250000, 4}, {12, 2, 4}}},
      {"never finished", {{8, 1, 4}}},
  };
  start();
  for (const auto& [what, pieces] : cases) {
    agent.clear();
    for (const Piece& piece : pieces)
      receiveChunk("ZERBB", piece.totalLength, piece.flags, pattern(piece.size));
    receive("ZERBB", pattern(2000));
    EXPECT_THAT(agent, ElementsAre(pattern(2000))) << what;
  }
  EXPECT_EQ(layer->vchannel_handler(hex("0100"), kFirstId), -1);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("MPPC decompress error"));
}

// Below 0x80 a compressed byte stands for itself; f0c0 copies three bytes from three back.
TEST_F(StaticChannels, EveryFlaggedChunkReachesTheSharedHistory) {
  constexpr uint32_t kCompressed = 0x200003;
  constexpr uint32_t kFlushed = 0x800003;
  start();
  EXPECT_EQ(receiveChunk("unknown", 3, kCompressed, asBytes("abc")), -1);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("Invalid channel Id"));
  receiveChunk("ZERBB", 3, kCompressed, hex("f0c0"));
  EXPECT_EQ(asText(bulk.ZbComprDecompress(hex("f0c0"), 0x20).value()), "abc");

  receiveChunk("VIDBST", 1, kFlushed, asBytes("-"));
  receiveChunk("ZERBB", 6, kCompressed, hex("7879 7a f0c0"));
  receiveChunk("ZERBB", 3, kCompressed, hex("f240"));  // from nine back, before the flush
  ASSERT_GE(agent.size(), 2u);
  EXPECT_EQ(asText(agent[0]), "abc");
  EXPECT_EQ(asText(agent[1]), "xyzxyz");
  EXPECT_NE(asText(agent.back()), "abc");
}

TEST_F(StaticChannels, SendingFailsWithoutAJoinedChannel) {
  EXPECT_EQ(VC_Send_zerbb(pattern(12)), -1);
  start(channels::ChannelHooks::none(), SoundMode::OnDevice, 4);
  EXPECT_EQ(VC_Send_zerbb(pattern(12)), 0);
  EXPECT_EQ(VC_Send_vidbst(pattern(12)), -1);
  layer.reset();
  EXPECT_EQ(VC_Send_zerbb(pattern(12)), -1);
  EXPECT_FALSE(gRDP_Err_Flag);
}

TEST_F(StaticChannels, AFullChannelRefusesOrWaitsAndSparesTheOthers) {
  start();
  for (size_t i = 0; i < channels::SendQueue::kMaxWaitingChunks; ++i) {
    ASSERT_EQ(VC_Send_vidbst(pattern(1)), 0);
    ASSERT_EQ(VC_Send_zerbb(pattern(1)), 0);
  }
  EXPECT_EQ(VC_Send_zerbb(pattern(1)), -1);

  auto waiting = std::async(std::launch::async, [] { return VC_Send_vidbst(pattern(1)); });
  EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
  layer->vchannel_data_send();
  EXPECT_EQ(waiting.get(), 0);

  EXPECT_EQ(receive("rdpsnd", hex("06000400 3412 0000")), 0);
  waiting = std::async(std::launch::async, [] { return VC_Send_vidbst(pattern(1)); });
  EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
  layer.reset();
  ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), -1);
}

TEST_F(StaticChannels, SendersNeitherMixTheirChunksNorTripOverTheSessionsEnd) {
  // Without a limit, senders that outpace the reader would keep it draining for ever.
  std::atomic<int> allowance = 0;
  std::vector<std::jthread> senders;
  for (uint8_t mark = 1; mark <= 3; ++mark) {
    senders.emplace_back([mark, &allowance](std::stop_token stop) {
      const Bytes message(4000, mark);
      while (!stop.stop_requested()) {
        if (allowance > 0 && VC_Send_zerbb(message) == 0) --allowance;
        std::this_thread::sleep_for(500us);
      }
    });
  }
  for (int session = 0; session < 10; ++session) {
    allowance = 100;
    start();
    std::vector<Chunk> chunks;
    while (chunks.size() < 60) std::ranges::move(sentChunks(), std::back_inserter(chunks));
    for (size_t i = 0; i < chunks.size(); ++i) {
      ASSERT_EQ(chunks[i].flags, (std::array<uint32_t, 3>{1, 0, 2})[i % 3]);
      ASSERT_EQ(chunks[i].data[0], chunks[i - i % 3].data[0]);
    }
    layer.reset();
  }
}

}  // namespace
}  // namespace zerb::test
