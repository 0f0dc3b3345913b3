// Drives an open reliable stream with a script of datagrams, reads, writes and pauses.

#include "base/clock.h"
#include "p2p/transport/pseudo_tcp.h"

namespace {

using namespace zerb;
using namespace zerb::p2p;

struct Owner : IPseudoTcpNotify {
  void OnTcpOpen() override {}
  void OnTcpReadable() override {}
  void OnTcpWriteable() override {}
  void OnTcpClosed(int) override {}

  // Reads the sequence number, acknowledgement and window back from each header that the stream
  // writes. The first two guide plausibleDatagram(), and a window larger than the receive buffer
  // stops the run.
  WriteResult TcpWritePacket(ByteSpan datagram) override {
    ByteReader in(datagram);
    in.skip(4);
    lastSequence = in.u32be();
    lastAcknowledgement = in.u32be();
    in.skip(2);
    if (in.u16be() > PseudoTcp::kReceiveBufferSize) __builtin_trap();
    // A failure chosen by the script holds for one packet, after which writing succeeds again.
    return std::exchange(nextResult, WriteResult::Success);
  }

  WriteResult nextResult = WriteResult::Success;
  uint32_t lastSequence = 0;
  uint32_t lastAcknowledgement = 0;
};

// Its numbers lie near those that the stream expects, where random ones would rarely fall.
Bytes plausibleDatagram(const Owner& owner, ByteReader& script) {
  ByteWriter out;
  out.u32be(0).u32be(owner.lastAcknowledgement + 2 * script.i16le() + script.u8());
  // At most 32,768 below or 32,767 above the last sequence number sent, and it wraps at 32 bits
  // like the stream's own numbers.
  out.u32be(owner.lastSequence + script.i16le());
  out.bytes(script.bytes(12));
  return out.zeros(script.u16le()).take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestClock clock;
  ByteReader script(ByteSpan(data, size));
  Owner owner;
  // The second start lies 4096 below the end of the 32-bit range, so sequence numbers soon wrap to
  // 0.
  const uint32_t first = script.u8() % 2 ? 0 : 0xFFFFF000;
  PseudoTcp tcp(owner, 0, first);
  tcp.NotifyMTU(script.u16le());
  tcp.Connect();
  ByteWriter answer;
  // Answers Connect() by acknowledging `first` + 1. In the layout that TcpWritePacket reads, the
  // window is 0xF000.
  tcp.NotifyPacket(answer.u32be(0).u32be(first).u32be(first + 1).u32be(0x2F000).zeros(9).span());

  // As large as the largest 16-bit length, so first() stays within it.
  Bytes buffer(65535);
  while (!script.empty()) {
    switch (script.u8() % 7) {
      case 0: tcp.NotifyPacket(script.bytes(script.u8())); break;
      case 1: tcp.NotifyPacket(plausibleDatagram(owner, script)); break;
      case 2: tcp.Send(std::span(buffer).first(script.u16le())); break;
      case 3: tcp.Recv(std::span(buffer).first(script.u16le())); break;
      // Up to 25.5 seconds pass on the test clock without any real waiting.
      case 4: clock.advance(script.u8() * 100ms); break;
      case 5: owner.nextResult = static_cast<Owner::WriteResult>(script.u8() % 3); break;
      case 6: tcp.Close(false); break;
    }
    // Runs after every step, so that timers made due by a pause take effect before the next one.
    tcp.NotifyClock(PseudoTcp::Now());
  }
  return 0;
}
