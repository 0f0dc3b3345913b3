// A VNC server's stream. The first byte chooses between the start, the messages, and ZRLE tiles as
// they are after inflating, which random changes to a zlib stream would hardly ever reach.
#include "desktop/drawing_bridge.h"
#include "vnc/handshake.h"
#include "vnc/message_reader.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr rfb::DesktopSize kDesktop{150, 100};
  static const ScopedSurface surface(kDesktop.width, kDesktop.height);

  ByteReader input(ByteSpan(data, size));
  const uint8_t mode = input.u8() % 3;
  rfb::ServerStream stream(input.peek());
  if (mode == 0) {
    rfb::vnc_client_start(
        stream, [](ByteSpan) { return true; }, "secret");
  } else if (mode == 1) {
    rfb::MessageReader reader(stream);
    reader.setDesktop(kDesktop);
    while (reader.vnc_handle_message() != rfb::MessageReader::Result::Failed) {
    }
  } else {
    const size_t width = input.u8() % rfb::kZrleSide + 1;
    const size_t height = input.u8() % rfb::kZrleSide + 1;
    std::vector<rfb::Pixel> pixels(width * height);
    while (rfb::decodeZrleTile(input, {pixels, width, width, height})) {
    }
  }
  return 0;
}
