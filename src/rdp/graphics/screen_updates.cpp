#include "rdp/graphics/screen_updates.h"

#include "rdp/protocol_error.h"

namespace zerb::gdi {
namespace {

using rdpcore::damaged;

// The low bits of an order's first byte.
constexpr uint8_t kOrderClassMask = 0x03;
constexpr uint8_t kPrimaryOrder = 0x01;
constexpr uint8_t kSecondaryOrder = 0x03;

constexpr uint16_t kBitmapCompressed = 0x0001;
constexpr uint16_t kNoCompressionHeader = 0x0400;

}  // namespace

void ScreenUpdates::activate(int bitsPerPixel) {
  colors_.bitsPerPixel = bitsPerPixel;
  orders_ = {};
}

bool ScreenUpdates::readOrders(ByteReader in, size_t count) {
  for (; count > 0 && in.ok(); --count) readOrder(in);
  if (!in.ok()) return damaged("a drawing order");
  showOnce();
  return true;
}

void ScreenUpdates::readOrder(ByteReader& in) {
  const uint8_t control = in.u8();
  switch (control & kOrderClassMask) {
    case kPrimaryOrder:
      orders_.read(control, in);
      if (!in.ok()) return;
      painter_.paint(orders_);
      drawn_ = true;
      return;
    case kSecondaryOrder: return caches_.read(in, colors_.bitsPerPixel, decoder_);
    // No alternate secondary order is offered, and they have no length by which to skip them.
    default: return in.fail();
  }
}

bool ScreenUpdates::readBitmaps(ByteReader in) {
  for (size_t count = in.u16le(); count > 0; --count) {
    if (!readBitmap(in)) return damaged("a bitmap");
  }
  showOnce();
  return true;
}

bool ScreenUpdates::readBitmap(ByteReader& in) {
  const int left = in.u16le();
  const int top = in.u16le();
  const int right = in.u16le();
  const int bottom = in.u16le();
  EncodedBitmap encoded{.width = in.u16le(), .height = in.u16le(), .bitsPerPixel = in.u16le()};
  const uint16_t flags = in.u16le();
  encoded.compressed = flags & kBitmapCompressed;
  encoded.hasHeader = !(flags & kNoCompressionHeader);
  encoded.data = in.bytes(in.u16le());
  if (!in.ok() || !decoder_.decode(encoded, tile_)) return false;

  tile_.applyPalette(colors_.palette);
  // The bitmap may be wider than its destination, whose edges are inclusive.
  cWrapperBitBltSrcCopy({left, top, right - left + 1, bottom - top + 1}, tile_.view());
  drawn_ = true;
  return true;
}

bool ScreenUpdates::readPalette(ByteReader in) {
  in.skip(2);
  const size_t count = in.u32le();
  if (count > colors_.palette.size()) return damaged("a palette");
  for (size_t i = 0; i < count; ++i) {
    const uint32_t color = in.u24le();
    colors_.palette[i] = rgb555(uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16));
  }
  return in.ok() || damaged("a palette");
}

void ScreenUpdates::showOnce() {
  if (drawn_ && !std::exchange(shown_, true)) cWrapperShowWindow();
}

}  // namespace zerb::gdi
