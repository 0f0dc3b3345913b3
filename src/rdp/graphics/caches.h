// What the server stores here with secondary orders, for primary orders to draw later
// (MS-RDPEGDI 2.2.2.2.1.2).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "rdp/graphics/bitmap.h"

namespace zerb::gdi {

// The number of cells in each bitmap cache, as offered to the server. They hold tiles of up to
// 16 x 16, 32 x 32 and 64 x 64 pixels: 22 MB when all are full.
inline constexpr std::array<uint16_t, 3> kBitmapCacheCells{600, 600, 2553};
inline constexpr size_t kMaxCachedBitmapPixels = 64 * 64;

inline constexpr size_t kColorTableCount = 6;

struct Glyph {
  // From the text position to the top left corner.
  int16_t offsetX = 0;
  int16_t offsetY = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes bits;

  BridgeMask mask() const { return {bits, width, height}; }
};

class Caches {
 public:
  Caches();

  // Reads a secondary order from behind its control byte and stores what it brings. One of an
  // unknown kind is skipped; a damaged one fails `in`.
  void read(ByteReader& in, int sessionDepth, BitmapDecoder& decoder);

  // Null for a place that does not exist. A place that was never filled holds an empty picture.
  const Bitmap* bitmap(size_t cacheId, size_t index) const;
  const Glyph* glyph(size_t cacheId, uint8_t index) const;
  // Null unless the server has sent it.
  const Palette* colorTable(size_t index) const;

 private:
  static constexpr size_t kGlyphCacheCount = 10;

  bool readBitmap(ByteReader in, uint16_t flags, bool compressed, int sessionDepth,
                  BitmapDecoder& decoder);
  bool readColorTable(ByteReader in);
  bool readGlyphs(ByteReader in);

  std::array<std::vector<Bitmap>, kBitmapCacheCells.size()> bitmaps_;
  std::array<std::optional<Palette>, kColorTableCount> colorTables_;
  std::array<std::vector<Glyph>, kGlyphCacheCount> glyphs_;
};

}  // namespace zerb::gdi
