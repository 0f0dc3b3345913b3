// The loop, sockets, events and codecs under the library.

#include <gmock/gmock.h>
#include <zlib.h>

#include <future>

#include "crypto/primitives.h"
#include "p2p/base/compression.h"
#include "p2p/base/message_loop.h"
#include "p2p/base/physical_socket.h"
#include "p2p/base/sync_event.h"
#include "support/ports.h"
#include "support/wait.h"

namespace zerb::p2p {
namespace {

using Type = PhysicalSocket::Type;

TEST(SyncEvent, KeepsASignalOnlyWhileArmedAndWaitsItsFullTime) {
  SyncEvent event;
  event.SignalSyncEvent();
  event.ResetSyncEvent();
  const TimePoint start = Clock::now();
  EXPECT_FALSE(event.WaitForSignalEvent(30ms));
  EXPECT_GE(Clock::now() - start, 30ms);

  event.ResetSyncEvent();
  event.SignalSyncEvent();
  EXPECT_TRUE(event.WaitForSignalEvent(0s));
  EXPECT_FALSE(event.WaitForSignalEvent(0s));
}

TEST(MessageLoop, ReleasesASenderWhoseMessageWillNeverRun) {
  MessageLoop loop;
  bool ran = false;
  auto sent = std::async(std::launch::async, [&] { return loop.Send([&] { ran = true; }); });
  loop.socketServer().Wait(test::kPatience);
  loop.finish();
  EXPECT_FALSE(sent.get());
  EXPECT_FALSE(loop.Send([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

class Sockets : public testing::Test {
 protected:
  bool serveUntil(const std::function<bool()>& condition) {
    const Deadline deadline = test::kPatience;
    while (!condition() && !deadline.expired()) server_.Wait(deadline);
    return condition();
  }

  PhysicalSocketServer server_;
};

TEST_F(Sockets, AStreamResumesAfterBlockingAndReportsItsEndAfterItsData) {
  PhysicalSocket listener(server_, Type::Stream);
  ASSERT_TRUE(listener.Bind({"127.0.0.1", 0}) && listener.Listen(1));
  std::unique_ptr<PhysicalSocket> accepted;
  listener.SignalReadEvent.connect([&] { accepted = listener.Accept(); });

  const Bytes data = randomBytes(8 * 1024 * 1024);
  ByteSpan unsent = data;
  PhysicalSocket client(server_, Type::Stream);
  client.SignalWriteEvent.connect([&] {
    for (ssize_t count; !unsent.empty() && (count = client.Send(unsent)) > 0;)
      unsent = unsent.subspan(count);
    if (unsent.empty()) client.Close();
  });
  const SocketAddress byName{"localhost", listener.GetLocalAddress().port};
  ASSERT_TRUE(client.Connect(byName));
  EXPECT_FALSE(client.Connect(byName));
  ASSERT_TRUE(serveUntil([&] { return accepted != nullptr; }));

  Bytes received;
  std::optional<int> closedWith;
  accepted->SignalReadEvent.connect([&] {
    Bytes buffer(65536);
    for (ssize_t count; (count = accepted->Recv(buffer)) > 0;)
      append(received, std::span(buffer).first(count));
  });
  accepted->SignalCloseEvent.connect([&](int error) { closedWith = error; });
  ASSERT_TRUE(serveUntil([&] { return closedWith.has_value(); }));
  EXPECT_EQ(closedWith, 0);
  EXPECT_TRUE(received == data);
}

TEST_F(Sockets, AFailedConnectionIsAnnouncedAsAClose) {
  const std::pair<SocketAddress, int> cases[] = {{{"127.0.0.1", test::freePort()}, ECONNREFUSED},
                                                 {{"[no address]", 1}, EHOSTUNREACH}};
  for (const auto& [address, expected] : cases) {
    PhysicalSocket socket(server_, Type::Stream);
    int closedWith = 0;
    socket.SignalCloseEvent.connect([&](int error) { closedWith = error; });
    ASSERT_TRUE(socket.Connect(address));
    ASSERT_TRUE(serveUntil([&] { return closedWith != 0; }));
    EXPECT_EQ(closedWith, expected);
    EXPECT_EQ(socket.GetState(), PhysicalSocket::State::Closed);
  }
}

TEST_F(Sockets, DatagramsAreAnsweredWhereTheyCameFrom) {
  PhysicalSocket mirror(server_, Type::Datagram);
  ASSERT_TRUE(mirror.Bind({"127.0.0.1", 0}));
  EXPECT_FALSE(mirror.EstimateMTU());
  EXPECT_TRUE(mirror.SetOption(PhysicalSocket::Option::ReceiveBuffer, 4096));
  EXPECT_GE(mirror.GetOption(PhysicalSocket::Option::ReceiveBuffer), 4096);
  Bytes buffer(4);
  mirror.SignalReadEvent.connect([&] {
    if (ResolvedAddress from; mirror.RecvFrom(buffer, from) == 4) mirror.SendTo(buffer, from);
  });

  PhysicalSocket client(server_, Type::Datagram);
  int writable = 0;
  client.SignalWriteEvent.connect([&] { ++writable; });
  ASSERT_TRUE(client.Bind({"127.0.0.1", 0}));
  ASSERT_TRUE(serveUntil([&] { return writable == 1; }));
  // Connecting asks for the write event again.
  ASSERT_TRUE(client.Connect(mirror.GetLocalAddress()));
  EXPECT_TRUE(serveUntil([&] { return writable == 2; }));
  EXPECT_EQ(client.EstimateMTU(), 1420);
  Bytes answer(4);
  client.SignalReadEvent.connect([&] { client.Recv(answer); });
  client.Send(asBytes("ping"));
  EXPECT_TRUE(serveUntil([&] { return asText(answer) == "ping"; }));
}

TEST(Compression, MakesOneZlibStreamThatIsCompleteAfterEachSend) {
  Compressor compressor;
  Bytes plain;
  Bytes wire;
  for (const Bytes& message : {Bytes{42}, randomBytes(2500), Bytes(5000)}) {
    append(plain, message);
    append(wire, compressor.CompressData(message).value());
    EXPECT_EQ(toHex(std::span(wire).last(4)), "0000ffff");

    Bytes inflated(plain.size() + 1);
    uLongf size = inflated.size();
    uncompress(inflated.data(), &size, wire.data(), wire.size());
    inflated.resize(size);
    EXPECT_EQ(inflated, plain);
  }
}

TEST(Compression, InflatesALargeChunkInPieces) {
  const Bytes plain(3 * 1024 * 1024, 7);
  Decompressor decompressor;
  decompressor.setInput(Compressor().CompressData(plain).value());
  Bytes inflated;
  for (ByteSpan piece; !(piece = decompressor.DecompressData().value()).empty();) {
    EXPECT_LE(piece.size(), 1024u * 1024);
    append(inflated, piece);
  }
  EXPECT_TRUE(inflated == plain);
}

}  // namespace
}  // namespace zerb::p2p
