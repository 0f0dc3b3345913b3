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
  void inflateMore();

  BlockInflater inflater_;
  Bytes window_;
  ByteReader inflated_;  // the unread part of `window_`
  bool blockEnded_ = false;
};

}  // namespace zerb::rfb
