#include "p2p/proxy/video_boost_proxy.h"

#include <gmock/gmock.h>

#include <future>

#include "desktop/connection_flags.h"
#include "support/scripted_agent.h"
#include "support/scripted_server.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

class VideoProxy : public testing::Test {
 protected:
  std::string sent() {
    const std::lock_guard lock(mutex_);
    return sent_;
  }
  // Waits for the next "opened" frame, passing over "closed" ones, and returns its stream's id.
  int32_t opened() {
    while (waitUntil([&] { return sent().size() >= seen_ + 12; })) {
      const std::string frame = sent().substr(std::exchange(seen_, seen_ + 12), 12);
      ByteReader in(asBytes(frame));
      if (in.i32le() == 1) return in.i32le();
    }
    return -1;
  }
  bool nextSentIs(const std::string& frames) {
    const size_t from = std::exchange(seen_, seen_ + frames.size());
    return waitUntil([&] { return sent().size() >= seen_; }) && sent().substr(from) == frames;
  }
  void receive(const std::string& frame) {
    proxy_.handleIncomingVidBstChannelCommands(asBytes(frame));
  }

  std::mutex mutex_;
  std::string sent_;
  size_t seen_ = 0;
  std::atomic<bool> channelUp_ = true;
  VideoBoostProxy proxy_{[this](ByteSpan bytes) {
    const std::lock_guard lock(mutex_);
    if (channelUp_) sent_ += asText(bytes);
    return channelUp_ ? 0 : -1;
  }};
};

TEST_F(VideoProxy, RelaysAStreamAndDropsFramesThatAreNotItsOwn) {
  Peer player = Peer::connectTo(proxy_.port());
  const int32_t id = opened();
  player.write("GET /");
  EXPECT_TRUE(nextSentIs(channelMessage(3, id, "GET /")));

  for (const int32_t other : {id + 1, -1, 1024}) receive(channelMessage(3, other, "wrong"));
  receive(le32(3) + le32(id) + le32(6) + "short");
  receive(le32(3) + le32(id) + le32(-1) + "negative");
  receive(channelMessage(3, id, "movie"));
  EXPECT_EQ(player.read(5), "movie");

  player.hangUp();
  EXPECT_TRUE(nextSentIs(channelMessage(2, id)));
}

TEST_F(VideoProxy, ClosesASixthConnectionAndOneWhoseBytesWereLost) {
  std::vector<std::unique_ptr<Peer>> players;
  for (int i = 0; i < 5; ++i) {
    players.emplace_back(new Peer(Peer::connectTo(proxy_.port())));
    opened();
  }
  EXPECT_EQ(Peer::connectTo(proxy_.port()).readToEnd(), "");
  channelUp_ = false;
  players[0]->write("lost");
  EXPECT_EQ(players[0]->readToEnd(), "");
}

TEST_F(VideoProxy, APlayerThatDoesNotReadHoldsTheChannelOnlyUntilItSeeksOrAllEnds) {
  TestClock clock;
  const std::string flood(32'000'000, 'x');
  const std::function<void()> releases[] = {
      [] { gConnectedFlag = false; },
      [&] {
        const Peer seeking = Peer::connectTo(proxy_.port());
        opened();
      },
      [&] { proxy_.stop(); },
  };
  for (const auto& release : releases) {
    gConnectedFlag = true;
    Peer player = Peer::connectTo(proxy_.port());
    const std::string frame = channelMessage(3, opened(), flood);
    auto writer = std::async(std::launch::async, [&] { receive(frame); });
    player.read(1);
    clock.advance(10s);
    EXPECT_EQ(writer.wait_for(50ms), std::future_status::timeout);
    release();
    EXPECT_TRUE(waitUntil([&] {
      clock.advance(1s);
      return writer.wait_for(0s) == std::future_status::ready;
    }));
  }
  gConnectedFlag = false;
}

}  // namespace
}  // namespace zerb::test
