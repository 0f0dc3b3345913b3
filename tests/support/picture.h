// Pictures to put on a test desktop, and comparing them with what a client drew.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zerb::test {

// Pixels are 0xRRGGBB, row after row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // Fills the rectangle, as far as it lies in the picture.
  void fill(int x, int y, int w, int h, uint32_t colour);
  // Each channel rounded to five bits.
  std::vector<uint16_t> rgb555() const;
};

// The next two use only colours that RGB555 holds exactly, so they come through unchanged whether
// a server rounds or truncates.

// Random pixels, which nothing can compress.
Picture noisyPicture(int width, int height, unsigned seed = 1);
// Flat windows, lines of text, gradients, icons and a photograph, which between them draw every
// kind of tile out of an encoder.
Picture desktopPicture(int width, int height, unsigned seed = 1);
Picture solidPicture(int width, int height, uint32_t colour);

// Empty when the RGB555 `pixels` (rows without padding) show `expected`, each five-bit channel
// within `tolerance`; otherwise it says how many differ and where.
std::string difference(const Picture& expected, std::span<const uint16_t> pixels,
                       int tolerance = 0);

}  // namespace zerb::test
