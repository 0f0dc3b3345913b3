/*
 * Paints a background and then the subrectangles over it in stream order, so a later one covers an
 * earlier one; a Hextile tile may be raw pixels instead. Both decoders stop with false when the
 * stream ends or a subrectangle reaches outside its block.
 */
#include "vnc/plain_decoders.h"

#include "desktop/error_log.h"

namespace zerb::rfb {
namespace {

enum HextileFlag : uint8_t {
  kRaw = 1,
  kBackgroundGiven = 2,
  kForegroundGiven = 4,
  kAnySubrects = 8,
  kSubrectsColoured = 16,
  kAllFlags = 31,
};

// The number of the rule that the mask breaks, or 0.
int maskFault(uint8_t mask) {
  if (mask > kAllFlags) return 1;
  // Coloured subrectangles need kAnySubrects and exclude kForegroundGiven: 24 passes, while 16 and
  // 28 break rule 2.
  const bool plainSubrects = (mask & (kAnySubrects | kForegroundGiven)) != kAnySubrects;
  return (mask & kSubrectsColoured) && plainSubrects ? 2 : 0;
}

bool decodeSubrects(ServerStream& in, const PixelBlock& tile, bool coloured, Pixel colour) {
  const size_t count = in.take(1).u8();
  ByteReader subrects = in.take(count * (coloured ? kPixelSize + 2 : 2));
  while (!subrects.empty()) {
    if (coloured) colour = subrects.u16le();
    const uint8_t place = subrects.u8();
    const uint8_t size = subrects.u8();
    // The high halves hold x and width, and sizes are sent less one: place 0x35 and size 0x21 mean
    // 3 wide and 2 high at (3, 5).
    if (!tile.fill(place >> 4, place & 15, (size >> 4) + 1, (size & 15) + 1, colour)) return false;
  }
  return in.ok();
}

bool decodeHextile(ServerStream& in, const PixelBlock& tile, HextileColours& colours) {
  const uint8_t mask = in.take(1).u8();
  if (const int fault = maskFault(mask)) {
    client_err_printf("VNC: Hextile Error: Invalid subEncMask: %d\n", fault);
    return false;
  }
  if (mask & kRaw) {
    ByteReader pixels = in.take(tile.area() * kPixelSize);
    return tile.copyFrom(pixels);
  }
  if (mask & kBackgroundGiven) colours.background = in.take(kPixelSize).u16le();
  if (mask & kForegroundGiven) colours.foreground = in.take(kPixelSize).u16le();
  // Without kBackgroundGiven this is the colour of an earlier tile, which is why a raw tile leaves
  // `colours` alone.
  tile.fill(colours.background);
  if (!(mask & kAnySubrects)) return in.ok();
  return decodeSubrects(in, tile, mask & kSubrectsColoured, colours.foreground);
}

}  // namespace

bool vncRreDec(ServerStream& in, const PixelBlock& rectangle) {
  ByteReader header = in.take(4 + kPixelSize);
  const uint32_t count = header.u32be();
  rectangle.fill(header.u16le());
  // Testing the stream at each step ends the loop soon after the data does, however large the
  // count.
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    ByteReader subrect = in.take(kPixelSize + 8);
    const Pixel colour = subrect.u16le();
    const size_t x = subrect.u16be();
    const size_t y = subrect.u16be();
    const size_t width = subrect.u16be();
    const size_t height = subrect.u16be();
    if (!rectangle.fill(x, y, width, height, colour)) return false;
  }
  return in.ok();
}

bool vncHextileDec(ServerStream& in, const PixelBlock& band, HextileColours& colours) {
  for (size_t x = 0; x < band.width; x += kHextileSide) {
    if (!decodeHextile(in, band.tileAt(x, kHextileSide), colours)) return false;
  }
  return true;
}

}  // namespace zerb::rfb
