// A rectangle of RGB555 pixels that a decoder writes into, inside a buffer that it does not own.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "base/bytes.h"

namespace zerb::rfb {

static_assert(std::endian::native == std::endian::little, "pixels are copied as they arrive");

using Pixel = uint16_t;
constexpr size_t kPixelSize = sizeof(Pixel);

inline MutableByteSpan asWritableBytes(std::span<Pixel> pixels) {
  return {reinterpret_cast<uint8_t*>(pixels.data()), pixels.size_bytes()};
}

// Much quicker than std::fill, which the compiler leaves at one pixel a step.
inline void fillPixels(std::span<Pixel> run, Pixel colour) {
  constexpr size_t kStep = 8;
  if (run.size() < kStep) {
    for (Pixel& pixel : run) pixel = colour;
    return;
  }
  std::array<Pixel, kStep> pattern;
  pattern.fill(colour);
  for (size_t i = 0; i + kStep < run.size(); i += kStep) {
    std::memcpy(&run[i], pattern.data(), sizeof pattern);
  }
  std::memcpy(&run[run.size() - kStep], pattern.data(), sizeof pattern);
}

struct PixelBlock {
  std::span<Pixel> pixels;  // from the block's top left corner on
  size_t stride = 0;
  size_t width = 0;
  size_t height = 0;

  size_t area() const { return width * height; }
  std::span<Pixel> row(size_t y) const { return pixels.subspan(y * stride, width); }

  // The tile whose corner is (x, 0), cut off at the right edge.
  PixelBlock tileAt(size_t x, size_t tileWidth) const {
    return {pixels.subspan(x), stride, std::min(tileWidth, width - x), height};
  }

  void fill(Pixel colour) const {
    for (size_t y = 0; y < height; ++y) fillPixels(row(y), colour);
  }

  // False, with nothing written, when the area does not lie inside the block.
  [[nodiscard]] bool fill(size_t x, size_t y, size_t w, size_t h, Pixel colour) const {
    if (x + w > width || y + h > height) return false;
    for (size_t line = y; line < y + h; ++line) fillPixels(row(line).subspan(x, w), colour);
    return true;
  }

  // Takes the block's pixels from `in`, row by row.
  [[nodiscard]] bool copyFrom(ByteReader& in) const {
    for (size_t y = 0; y < height; ++y) {
      copyBytes(in.bytes(width * kPixelSize), asWritableBytes(row(y)));
    }
    return in.ok();
  }
};

}  // namespace zerb::rfb
