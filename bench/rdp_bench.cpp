// Decoding a 1920x1080 desktop, as a real server encodes it, and the delay of queued input.
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

#include "base/thread.h"
#include "desktop/input_ring.h"
#include "figure.h"
#include "rdp/graphics/bulk.h"
#include "rdp/graphics/screen_updates.h"
#include "rdp/mcs.h"
#include "rdp/x224.h"
#include "support/desktop_servers.h"
#include "support/rdp_client.h"
#include "support/scripted_rdp.h"
#include "support/wait.h"

using namespace zerb;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kPixels = kWidth * kHeight;

void require(bool succeeded) {
  if (!succeeded) std::abort();
}

// The body of a share data message.
struct Block {
  uint8_t type = 0;
  // Says whether the data is compressed and how; the decompressor needs it along with the data.
  uint8_t bulkFlags = 0;
  Bytes data;
};

// Takes one frame apart down to its share data body, and gives nothing for frames of another kind.
// The reader is a copy, so the caller's position stays put.
std::optional<Block> readBlock(ByteReader frame) {
  rdpcore::readX224Header(frame);
  rdpcore::readSendDataIndication(frame);
  frame.skip(4 + 2);  // security header and length
  // The low four bits hold the message type, 7 for data, and the next ones the protocol version,
  // 1.
  if (frame.u16le() != 0x17) return std::nullopt;
  // Source (2 bytes), share id (4), padding (1), stream (1) and uncompressed length (2).
  frame.skip(10);
  Block block{frame.u8(), frame.u8()};
  frame.skip(2);
  block.data = toBytes(frame.rest());
  return block;
}

// What the server sends for its whole desktop as bitmaps. At the low level of security it does not
// encrypt that.
std::vector<Block> captureDesktop(bool bulkCompression) {
  // Low security leaves the tapped stream readable, and without the fast path the updates come as
  // the share data messages that readBlock understands.
  test::RdpServer server({.security = test::RdpOptions::Security::Low,
                          .width = kWidth,
                          .height = kHeight,
                          .bulkCompression = bulkCompression,
                          .fastPath = false});
  server.desktop().paint(test::desktopPicture(kWidth, kHeight));
  const test::TcpTap tap(server.port());
  connect_settings settings = test::rdpSettings(tap.port());
  settings.desktopWidth = kWidth;
  settings.desktopHeight = kHeight;
  // The desktop has to arrive as bitmap updates, as lastFrame counts nothing else.
  gMembltEnabled = false;
  test::RdpClient client(settings);
  // Once the client shows the same picture as the server, the tap holds everything needed to draw
  // it.
  require(client.differenceFrom(server.desktop()).empty());

  const std::string stream = tap.fromServer();
  std::vector<Block> blocks;
  for (const ByteSpan frame : test::rdpFrames(asBytes(stream))) {
    if (std::optional<Block> block = readBlock(frame)) blocks.push_back(std::move(*block));
  }
  return blocks;
}

// The last bitmap updates that together cover the desktop once; a blank screen comes before them.
std::vector<Bytes> lastFrame(const std::vector<Block>& blocks) {
  std::vector<Bytes> updates;
  size_t pixels = 0;
  // Walks back from the end until the rectangles add up to 2,073,600 pixels. Updates of 1920x64
  // pixels, 122,880 each, would need 17.
  for (auto block = blocks.rbegin(); block != blocks.rend() && pixels < kPixels; ++block) {
    ByteReader in(block->data);
    // Only a block of type 2 has its first two bytes read as the update's kind, which leaves the
    // reader at the rectangle count.
    if (block->type != 2 || in.u16le() != 1) continue;
    for (size_t count = in.u16le(); count > 0; --count) {
      // A rectangle starts with 18 bytes: its corners take 8, then come width and height, and the
      // last 2 give the length of the data to skip.
      ByteReader header = in.nested(16).at(8, 4);
      pixels += size_t{header.u16le()} * header.u16le();
      in.skip(in.u16le());
    }
    // The walk goes backwards, so inserting at the front restores the order in which the server
    // sent them.
    updates.insert(updates.begin(), block->data);
  }
  require(pixels >= kPixels);
  return updates;
}

void measureBitmaps(const std::vector<Bytes>& updates) {
  const ScopedSurface surface(kWidth, kHeight);
  gdi::ScreenUpdates screen;
  const double seconds = bench::secondsPerCall([&] {
    // Skips the update kind, which lastFrame has already checked.
    for (const Bytes& update : updates) require(screen.readBitmaps(ByteSpan(update).subspan(2)));
  });
  // A decoder that is fast but draws the wrong picture must not get a figure.
  require(test::difference(test::desktopPicture(kWidth, kHeight), surface->snapshot()).empty());
  bench::reportAtMost("rdp: RLE frame / memcpy", seconds / bench::memcpySeconds(kPixels * 2), 8);
}

void measureMppc(const std::vector<Block>& blocks) {
  BulkContext bulk;
  const auto decompressAll = [&](auto take) {
    // Compressed blocks refer back to earlier output, so each pass must start with an empty
    // history and not with what the last pass left.
    bulk.ZbComprDecompress({}, kBulkFlushed | uint8_t(BulkType::Mppc64K));
    for (const Block& block : blocks) {
      // Uncompressed blocks pass through as well, but only compressed ones are handed on, so that
      // zlib is timed on the same data.
      const ByteSpan data = bulk.ZbComprDecompress(block.data, block.bulkFlags).value();
      if (block.bulkFlags & kBulkCompressed) take(data);
    }
  };

  Bytes plain;
  decompressAll([&](ByteSpan data) { append(plain, data); });
  // A capture with hardly any compressed data would make the comparison meaningless.
  require(plain.size() > 50'000);
  Bytes deflated(compressBound(plain.size()));
  uLongf deflatedSize = deflated.size();
  require(compress(deflated.data(), &deflatedSize, plain.data(), plain.size()) == Z_OK);

  const double inflating = bench::secondsPerCall([&] {
    // uncompress takes the buffer's size and overwrites it with the result's, so it is set anew
    // for each call.
    uLongf size = plain.size();
    require(uncompress(plain.data(), &size, deflated.data(), deflatedSize) == Z_OK);
  });
  const double ours = bench::secondsPerCall([&] { decompressAll([](ByteSpan) {}); });
  bench::reportAtMost("rdp: MPPC / inflate", ours / inflating, 1);
}

// Neither allocates, unlike the peer's own reading.
void readEvent(test::Peer& client) {
  std::array<uint8_t, 9> mouseEvent;
  require(read(client.fd(), mouseEvent.data(), mouseEvent.size()) == ssize_t{mouseEvent.size()});
}

// One queued input, timed until its nine bytes arrive at the server's end of the connection.
void moveMouse(test::Peer& client) {
  bufferedInputs.push({kInputMouse, kMouseMove, 1, 1});
  readEvent(client);
}

// The least that handing input to another thread can cost: signal a thread, let it wake and write
// nine bytes, and read them here.
double bareHandOverSeconds() {
  const Wakeup wakeup;
  // Written on the server's thread and polled on this one; zero means that there is no result yet.
  std::atomic<double> seconds = 0;
  const test::ScriptedServer server([&](test::Peer& client) {
    seconds = bench::secondsPerCall([&] {
      wakeup.signal();
      readEvent(client);
    });
  });
  const Thread writer("writer", [&](const StopSignal& stop) {
    test::Peer socket = test::Peer::connectTo(server.port());
    while (waitReady(wakeup.fd(), POLLIN, Deadline::never(), &stop) == IoStatus::Ok) {
      wakeup.drain();
      socket.write("123456789");
    }
  });
  require(test::waitUntil([&] { return seconds > 0; }));
  return seconds;
}

void measureSession(const std::vector<Bytes>& updates) {
  std::vector<Bytes> frames;
  // The frames are built before the session starts, so that building them is not counted.
  for (const Bytes& update : updates) frames.push_back(test::fastPathFrame(1, update));
  double inputSeconds = 0;
  uint64_t allocations = 0;
  const test::ScriptedServer server([&](test::Peer& client) {
    test::ScriptedRdp rdp(client);
    rdp.runAllSteps();
    inputSeconds = bench::secondsPerCall([&] { moveMouse(client); });

    const auto exchange = [&] {
      for (const Bytes& frame : frames) {
        rdp.write(frame);
        moveMouse(client);
      }
    };
    // The first rounds let every buffer grow to its size.
    for (int round = 0; round < 3; ++round) exchange();
    // The count covers every thread, the scripted server's included, so the loop itself must not
    // allocate either.
    const uint64_t before = bench::allocationCount();
    for (int round = 0; round < 10; ++round) exchange();
    allocations = bench::allocationCount() - before;
  });
  test::RdpClient(test::rdpSettings(server.port())).result();
  // Still zero if the session ended before anything was measured, which would otherwise print as a
  // perfect score.
  require(inputSeconds > 0);
  bench::reportAtMost("rdp: allocations in a running session", double(allocations), 0);
  bench::reportAtMost("rdp: queued input / bare hand-over", inputSeconds / bareHandOverSeconds(),
                      5);
}

}  // namespace

int main() {
  // lastFrame parses the data as it stands, so it needs the capture without bulk compression.
  const std::vector<Bytes> bitmaps = lastFrame(captureDesktop(false));
  measureBitmaps(bitmaps);
  measureMppc(captureDesktop(true));
  measureSession(bitmaps);
}
