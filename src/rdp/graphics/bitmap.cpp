#include "rdp/graphics/bitmap.h"

#include <algorithm>

#include "rdp/graphics/interleaved_rle.h"

namespace zerb::gdi {
namespace {

constexpr size_t kCompressionHeaderSize = 8;

bool decodeRaw(const EncodedBitmap& encoded, std::span<uint16_t> pixels) {
  const size_t rowSize = encoded.width * bytesPerPixel(encoded.bitsPerPixel);
  const size_t paddedSize = (rowSize + 3) / 4 * 4;
  // Some servers leave the padding out; the length tells.
  const size_t padding =
      encoded.data.size() >= paddedSize * encoded.height ? paddedSize - rowSize : 0;

  ByteReader in(encoded.data);
  return withColorDepth(encoded.bitsPerPixel, [&](auto depth) {
    for (size_t y = 0; y < encoded.height && in.ok(); ++y) {
      readPixels<depth>(in, pixels.subspan(y * encoded.width, encoded.width));
      in.skip(padding);
    }
    return in.ok();
  });
}

}  // namespace

void Bitmap::applyPalette(const Palette& palette) {
  if (!std::exchange(indexed, false)) return;
  for (uint16_t& pixel : pixels) pixel = palette[uint8_t(pixel)];
}

bool BitmapDecoder::decode(const EncodedBitmap& encoded, Bitmap& bitmap) {
  const size_t width = encoded.width;
  const size_t height = encoded.height;
  if (width * height > kMaxPixels || !decodeRows(encoded)) {
    bitmap = {};
    return false;
  }

  bitmap.width = encoded.width;
  bitmap.height = encoded.height;
  bitmap.indexed = encoded.bitsPerPixel == 8;
  bitmap.pixels.resize(width * height);
  for (size_t y = 0; y < height; ++y) {
    std::copy_n(rows_.begin() + (height - 1 - y) * width, width, bitmap.pixels.begin() + y * width);
  }
  return true;
}

bool BitmapDecoder::decodeRows(const EncodedBitmap& encoded) {
  const size_t count = size_t{encoded.width} * encoded.height;
  if (rows_.size() < count) rows_.resize(count);
  if (!encoded.compressed) return decodeRaw(encoded, rows_);

  ByteReader in(encoded.data);
  if (encoded.hasHeader) in.skip(kCompressionHeaderSize);
  if (!in.ok()) return false;
  if (encoded.bitsPerPixel == 32) {
    return planar_.decode(in.rest(), encoded.width, encoded.height, rows_);
  }
  return decodeInterleavedRle(in.rest(), encoded.width, encoded.height, encoded.bitsPerPixel,
                              rows_);
}

}  // namespace zerb::gdi
