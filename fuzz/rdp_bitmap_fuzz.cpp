// The bitmap decoders. Three bytes choose the size, depth and coding; the rest is the bitmap.
#include "rdp/graphics/bitmap.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::array kDepths{8, 15, 16, 24, 32};
  ByteReader in(ByteSpan(data, size));
  gdi::EncodedBitmap encoded{.width = in.u8(), .height = in.u8()};
  const uint8_t choice = in.u8();
  encoded.bitsPerPixel = kDepths[(choice & 0x0F) % kDepths.size()];
  encoded.compressed = !(choice & 0x10);
  encoded.hasHeader = choice & 0x20;
  encoded.data = in.rest();

  // A new decoder has buffers of just the size needed, so any overrun shows.
  gdi::Bitmap bitmap;
  gdi::BitmapDecoder().decode(encoded, bitmap);
  return 0;
}
