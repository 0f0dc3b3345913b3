// The messages that an RFB client sends. Each function appends one to `out`.
#pragma once

#include "base/bytes.h"

namespace zerb::rfb {

enum class Encoding : int32_t { Raw = 0, CopyRect = 1, Rre = 2, Hextile = 5, Zlib = 6, Zrle = 16 };

struct DesktopSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// Asks for little-endian RGB555, the format of the surface, and for our encodings, best first.
void vnc_encoding(ByteWriter& out);
// Asks for our encodings again, or for all but ZRLE.
void vnc_set_encodings(ByteWriter& out, bool withZrle);

// Asks for the whole desktop, or only for what has changed on it.
void vnc_send_update(ByteWriter& out, DesktopSize desktop, bool incremental);

void SendKeyEvent(ByteWriter& out, uint32_t keysym, bool pressed);
void SendPointerEvent(ByteWriter& out, uint16_t x, uint16_t y, uint8_t buttonMask);

}  // namespace zerb::rfb
