// Bitmaps as the server sends them, in updates and for the cache, and their decoding.
#pragma once

#include <vector>

#include "base/bytes.h"
#include "desktop/drawing_bridge.h"
#include "rdp/graphics/pixels.h"
#include "rdp/graphics/planar.h"

namespace zerb::gdi {

// Rows come bottom first. Raw rows are padded to four bytes.
struct EncodedBitmap {
  uint16_t width = 0;
  uint16_t height = 0;
  int bitsPerPixel = 0;
  bool compressed = false;
  // Compressed data begins with an eight-byte header that repeats its sizes.
  bool hasHeader = false;
  ByteSpan data;
};

// Top row first, in RGB555 or as palette indices. Reusing one reuses its memory.
struct Bitmap {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<uint16_t> pixels;

  // Turns indices into colours; does nothing to a bitmap that has colours.
  void applyPalette(const Palette& palette);
  BridgeBitmap view() const { return {pixels, width, height}; }
};

class BitmapDecoder {
 public:
  // The largest bitmap accepted, far beyond the tiles that servers send.
  static constexpr size_t kMaxPixels = 4096 * 2304;

  // False, leaving `bitmap` empty, when the data is damaged or the bitmap too large.
  bool decode(const EncodedBitmap& encoded, Bitmap& bitmap);

 private:
  bool decodeRows(const EncodedBitmap& encoded);

  PlanarDecoder planar_;
  std::vector<uint16_t> rows_;
};

}  // namespace zerb::gdi
