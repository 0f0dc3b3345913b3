#include "vnc/client_messages.h"

namespace zerb::rfb {
namespace {

enum ClientMessage : uint8_t {
  kSetPixelFormat = 0,
  kSetEncodings = 2,
  kFramebufferUpdateRequest = 3,
  kKeyEvent = 4,
  kPointerEvent = 5,
};

constexpr Encoding kPreferredEncodings[] = {Encoding::Zrle, Encoding::Hextile,  Encoding::Zlib,
                                            Encoding::Rre,  Encoding::CopyRect, Encoding::Raw};

}  // namespace

void vnc_encoding(ByteWriter& out) {
  out.u8(kSetPixelFormat).zeros(3);
  out.u8(16).u8(16).u8(0).u8(1);      // bits a pixel, depth, big-endian, true colour
  out.u16be(31).u16be(31).u16be(31);  // the maxima of red, green and blue
  out.u8(10).u8(5).u8(0).zeros(3);    // their shifts
  vnc_set_encodings(out, true);
}

void vnc_set_encodings(ByteWriter& out, bool withZrle) {
  static_assert(kPreferredEncodings[0] == Encoding::Zrle);
  const auto encodings = std::span(kPreferredEncodings).subspan(withZrle ? 0 : 1);
  out.u8(kSetEncodings).zeros(1).u16be(encodings.size());
  for (const Encoding encoding : encodings) out.i32be(static_cast<int32_t>(encoding));
}

void vnc_send_update(ByteWriter& out, DesktopSize desktop, bool incremental) {
  out.u8(kFramebufferUpdateRequest).u8(incremental);
  out.u16be(0).u16be(0).u16be(desktop.width).u16be(desktop.height);
}

void SendKeyEvent(ByteWriter& out, uint32_t keysym, bool pressed) {
  out.u8(kKeyEvent).u8(pressed).zeros(2).u32be(keysym);
}

void SendPointerEvent(ByteWriter& out, uint16_t x, uint16_t y, uint8_t buttonMask) {
  out.u8(kPointerEvent).u8(buttonMask).u16be(x).u16be(y);
}

}  // namespace zerb::rfb
