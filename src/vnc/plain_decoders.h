// The RRE and Hextile encodings. A decoder fails when the stream ends or a subrectangle does not
// fit, and writes only inside the block it is given.
#pragma once

#include "vnc/pixel_block.h"
#include "vnc/server_stream.h"

namespace zerb::rfb {

[[nodiscard]] bool vncRreDec(ServerStream& in, const PixelBlock& rectangle);

constexpr size_t kHextileSide = 16;

// They carry over from tile to tile within one rectangle.
struct HextileColours {
  Pixel background = 0;
  Pixel foreground = 0;
};

// Decodes one row of tiles.
[[nodiscard]] bool vncHextileDec(ServerStream& in, const PixelBlock& band, HextileColours& colours);

}  // namespace zerb::rfb
