// Decoding a 1920x1080 desktop, as a real server encodes it, and the delay of queued input.
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

#include "base/thread.h"
#include "desktop/input_ring.h"
#include "figure.h"
#include "support/desktop_servers.h"
#include "support/scripted_server.h"
#include "vnc/handshake.h"
#include "vnc/message_reader.h"
#include "vnc/running_client.h"

using namespace zerb;
using rfb::Encoding;

namespace {

constexpr rfb::DesktopSize kDesktop{1920, 1080};
constexpr size_t kFrameBytes = size_t{kDesktop.width} * kDesktop.height * rfb::kPixelSize;

// Returns the number of allocations made while reading the update.
uint64_t decodeUpdate(rfb::ServerStream& in) {
  rfb::MessageReader reader(in);
  reader.setDesktop(kDesktop);
  // Counting starts once the reader is set up, so only the reading of the update is included.
  const uint64_t before = bench::allocationCount();
  if (reader.vnc_handle_message() != rfb::MessageReader::Result::Update) std::abort();
  return bench::allocationCount() - before;
}

// The server's whole screen in one encoding.
Bytes captureUpdate(uint16_t port, Encoding encoding) {
  // Plays the client's part by hand, then lets the decoder pull exactly one update while every
  // byte it receives is kept for replay.
  test::Peer server = test::Peer::connectTo(port);
  // The version and the one-byte ClientInit can go out together, because in RFB 3.3 the server
  // decides the security type without asking.
  server.write("RFB 003.003\n\1");
  // The server's version, its security type, and ServerInit up to the desktop's name, which
  // follows with its own length.
  server.read(12 + 4 + 20);
  server.read(ByteReader(asBytes(server.read(4))).u32be());
  ByteWriter out;
  rfb::vnc_encoding(out);
  // A little-endian 2 gives the message type 2 and a zero padding byte. A count of one and the
  // encoding itself follow.
  out.u16le(2).u16be(1).i32be(static_cast<int32_t>(encoding));
  rfb::vnc_send_update(out, kDesktop, false);
  server.write(asText(out.span()));

  Bytes update;
  rfb::ServerStream in([&](MutableByteSpan into) {
    // A failed read returns -1, which becomes 0 here, the same as the end of the connection.
    const auto count =
        static_cast<size_t>(std::max<ssize_t>(read(server.fd(), into.data(), into.size()), 0));
    append(update, into.first(count));
    return count;
  });
  decodeUpdate(in);
  return update;
}

Bytes zlibUpdate(const test::Picture& picture) {
  std::vector<uint16_t> pixels = picture.rgb555();
  // compressBound() gives the worst case, so compress() cannot run out of room. It then lowers
  // `size` to the bytes really used.
  Bytes packed(compressBound(kFrameBytes));
  uLongf size = packed.size();
  compress(packed.data(), &size, rfb::asWritableBytes(pixels).data(), kFrameBytes);
  ByteWriter out;
  // The first four bytes are message type 0, padding and a count of one rectangle; the next four
  // are its position, 0, 0.
  out.u32be(1).u32be(0).u16be(kDesktop.width).u16be(kDesktop.height);
  out.i32be(static_cast<int32_t>(Encoding::Zlib)).u32be(size).bytes(ByteSpan(packed).first(size));
  return out.take();
}

double inflateSeconds(const Bytes& update) {
  Bytes packed;
  ByteReader in(update);
  // Passes the message header, then the 12 bytes of position, size and encoding before each
  // rectangle, and joins the packed data into one stream. This suits only encodings that put a
  // four-byte length before their data, as ZRLE and Zlib do.
  for (in.skip(4); !in.empty(); append(packed, in.bytes(in.u32be()))) in.skip(12);
  Bytes plain(2 * kFrameBytes);
  return bench::secondsPerCall([&] {
    // The fields left out are zero, which makes zlib use its own allocation functions.
    z_stream stream{.next_in = packed.data(), .avail_in = static_cast<uInt>(packed.size())};
    stream.next_out = plain.data();
    stream.avail_out = static_cast<uInt>(plain.size());
    inflateInit(&stream);
    inflate(&stream, Z_SYNC_FLUSH);
    inflateEnd(&stream);
  });
}

void measureDecoding() {
  const test::Picture picture = test::desktopPicture(kDesktop.width, kDesktop.height);
  test::VncServer server({.width = kDesktop.width, .height = kDesktop.height});
  server.desktop().paint(picture);
  const ScopedSurface surface(kDesktop.width, kDesktop.height);
  const double copy = bench::memcpySeconds(kFrameBytes);

  // Adds up over every timed call of all four encodings. The limit is 0, so a single allocation
  // exceeds it.
  uint64_t allocations = 0;
  const auto decodeSeconds = [&](const Bytes& update) {
    return bench::secondsPerCall([&] {
      rfb::ServerStream in{ByteSpan(update)};
      allocations += decodeUpdate(in);
    });
  };
  const auto reportCompressed = [&](const std::string& name, const Bytes& update) {
    // Compares with one inflate and one copy of the frame: if they take 6 ms and 2 ms, a decoder
    // that needs 12 ms scores 1.5.
    const double ratio = decodeSeconds(update) / (inflateSeconds(update) + copy);
    bench::reportAtMost("vnc: " + name + " frame / (inflate + memcpy)", ratio, 2);
  };
  reportCompressed("ZRLE", captureUpdate(server.port(), Encoding::Zrle));
  reportCompressed("Zlib", zlibUpdate(picture));
  bench::reportAtMost("vnc: Raw frame / memcpy",
                      decodeSeconds(captureUpdate(server.port(), Encoding::Raw)) / copy, 3);
  bench::reportAtMost("vnc: Hextile frame / memcpy",
                      decodeSeconds(captureUpdate(server.port(), Encoding::Hextile)) / copy, 8);
  bench::reportAtMost("vnc: allocations while decoding", static_cast<double>(allocations), 0);
}

// Runs `measure` with the server's end of the connection that `connect` makes.
template <typename Connect, typename Measure>
double withServerEnd(Connect connect, Measure measure) {
  // Zero means that nothing is measured yet, so `measure` must return more than zero. Declared
  // before the server, whose callback writes to it, so that it is destroyed after it.
  std::atomic<double> seconds = 0;
  test::ScriptedServer server([&](test::Peer& client) { seconds = measure(client); });
  const auto client = connect(server.port());
  std::ignore = test::waitUntil([&] { return seconds > 0; });
  return seconds;
}

void measureInput() {
  constexpr size_t kPointerEventSize = 6;
  const auto startClient = [](uint16_t port) { return test::RunningClient(port); };
  const double queued = withServerEnd(startClient, [](test::Peer& client) {
    client.write("RFB 003.003\n");
    // Security type 1, which is none, then an 8 x 8 desktop. The zeros are the 16 bytes of pixel
    // format and an empty name's length.
    client.write(asText(ByteWriter().u32be(1).u16be(8).u16be(8).zeros(20).span()));
    // Takes in what the client sends on its own, so that the six bytes read in each timed call are
    // the pointer event.
    client.read(12 + 1 + 20 + 28 + 10 + 10);
    return bench::secondsPerCall([&] {
      bufferedInputs.push({kInputMouse, kMouseMove, 1, 1});
      client.read(kPointerEventSize);
    });
  });

  // Must outlive the writer thread, which holds a reference to it.
  const Wakeup wakeup;
  const auto startWriter = [&](uint16_t port) {
    return Thread("writer", [&wakeup, port](const StopSignal& stop) {
      test::Peer socket = test::Peer::connectTo(port);
      while (waitReady(wakeup.fd(), POLLIN, Deadline::never(), &stop) == IoStatus::Ok) {
        // Drained before the write, or the descriptor would stay ready and one signal would send
        // more than once.
        wakeup.drain();
        // As many bytes as a pointer event, so both figures time the same transfer and differ in
        // how it is set off.
        socket.write("123456");
      }
    });
  };
  const double bare = withServerEnd(startWriter, [&](test::Peer& client) {
    return bench::secondsPerCall([&] {
      wakeup.signal();
      client.read(kPointerEventSize);
    });
  });
  bench::reportAtMost("vnc: queued input / bare hand-over", queued / bare, 5);
}

}  // namespace

int main() {
  measureDecoding();
  measureInput();
}
