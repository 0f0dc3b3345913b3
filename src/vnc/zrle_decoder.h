// The ZRLE encoding: run-length and palette tiles inside a zlib stream.
#pragma once

#include "vnc/block_inflater.h"
#include "vnc/pixel_block.h"

namespace zerb::rfb {

constexpr size_t kZrleSide = 64;

// Decodes one inflated tile. Fails when it is cut short, uses an undefined subencoding or names a
// colour that its palette lacks.
[[nodiscard]] bool decodeZrleTile(ByteReader& in, const PixelBlock& tile);

class ZrleDecoder {
 public:
  explicit ZrleDecoder(ServerStream& in);

  bool ok() const { return inflater_.ok(); }

  void beginRectangle();
  // Decodes one row of tiles.
  [[nodiscard]] bool ZRleDecompress(const PixelBlock& band);
  [[nodiscard]] bool endRectangle() { return inflater_.endBlock(); }

 private:
  // The longest tile is one of plain runs, each a single pixel: 12,289 bytes.
  static constexpr size_t kMaxTileBytes = 16 * 1024;

  void inflateMore();

  BlockInflater inflater_;
  std::array<uint8_t, 8 * kMaxTileBytes> window_;
  ByteReader inflated_;  // the unread part of `window_`
  bool blockEnded_ = false;
};

}  // namespace zerb::rfb
