/*
 * Draws repeatable test pictures and compares them with pixels that came back as RGB555. Shapes
 * are painted through Picture::fill, which clips, so the drawing helpers need no bounds checks of
 * their own. One generator, seeded by the caller, is passed from helper to helper, so adding,
 * dropping or reordering a random draw changes what is drawn after it. For a comparison the
 * expected picture is first brought down to RGB555.
 */
#include "support/picture.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

namespace zerb::test {
namespace {

using Random = std::minstd_rand;

// A plain remainder gives the same value with every standard library, which a standard
// distribution does not promise. A limit of 0 or less counts as 1, so the result is then 0.
int below(Random& random, int limit) {
  return static_cast<int>(random() % static_cast<unsigned>(std::max(limit, 1)));
}

uint32_t colourOf(int red, int green, int blue) {
  // Repeats the top bits at the bottom, so 31 becomes 255 and 16 becomes 132. The rounding in
  // rgb555 turns them back into 31 and 16.
  const auto widen = [](int five) { return static_cast<uint32_t>(five << 3 | five >> 2); };
  return widen(red & 31) << 16 | widen(green & 31) << 8 | widen(blue & 31);
}

uint32_t anyColour(Random& random) {
  // Fifteen bits, five per channel; colourOf masks off the higher ones.
  const int bits = below(random, 0x8000);
  return colourOf(bits >> 10, bits >> 5, bits);
}

void drawText(Picture& picture, int left, int top, int width, int height, Random& random) {
  constexpr int kGlyphWidth = 8;
  constexpr int kLineHeight = 18;
  // Only lines that fit are drawn: a height of 40 gives lines at 0 and 18, but none at 36.
  for (int y = top; y + kLineHeight < top + height; y += kLineHeight) {
    // Makes a ragged right edge. For a width of 300 it lies 92 to 291 from the left, so the last
    // glyph stays inside.
    const int right = left + width / 3 + below(random, width * 2 / 3) - kGlyphWidth;
    for (int x = left; x < right; x += kGlyphWidth) {
      // The same letter always has the same strokes, as in real text.
      const int letter = below(random, 32);
      if (letter & 1) picture.fill(x, y, 1, 10, 0);
      if (letter & 2) picture.fill(x + 5, y + 3, 1, 7, 0);
      if (letter & 4) picture.fill(x, y + 3, 6, 1, 0);
      if (letter & 8) picture.fill(x, y + 9, 6, 1, 0);
    }
  }
}

void drawWindow(Picture& picture, int x, int y, int width, int height, Random& random) {
  constexpr int kTitleHeight = 22;
  picture.fill(x - 1, y - 1, width + 2, height + 2, colourOf(12, 12, 12));
  picture.fill(x, y, width, height, colourOf(31, 31, 31));
  for (int column = 0; column < width; ++column) {
    // Green climbs from 8 at the left to 23 at the right of a title bar at least 16 wide.
    picture.fill(x + column, y, 1, kTitleHeight, colourOf(2, 8 + 16 * column / width, 28));
  }
  drawText(picture, x + 6, y + kTitleHeight + 6, width - 12, height - kTitleHeight - 6, random);
}

// A square of speckles in `colours` colours.
void drawIcon(Picture& picture, int x, int y, int size, int colours, Random& random) {
  std::vector<uint32_t> palette(static_cast<size_t>(colours));
  std::ranges::generate(palette, [&] { return anyColour(random); });
  for (int i = 0; i < size * size; ++i) {
    picture.fill(x + i % size, y + i / size, 1, 1, palette[random() % palette.size()]);
  }
}

bool within(uint16_t a, uint16_t b, int tolerance) {
  // The shifts pick blue, green and red; bit 15 is not compared.
  return std::ranges::all_of(std::initializer_list<int>{0, 5, 10}, [&](int shift) {
    return std::abs((a >> shift & 31) - (b >> shift & 31)) <= tolerance;
  });
}

}  // namespace

void Picture::fill(int x, int y, int w, int h, uint32_t colour) {
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + w, width); ++column) {
      pixels[static_cast<size_t>(row * width + column)] = colour;
    }
  }
}

std::vector<uint16_t> Picture::rgb555() const {
  const auto narrow = [](uint32_t channel) { return ((channel & 0xFF) * 31 + 128) / 255; };
  std::vector<uint16_t> result(pixels.size());
  std::ranges::transform(pixels, result.begin(), [&](uint32_t rgb) {
    return static_cast<uint16_t>(narrow(rgb >> 16) << 10 | narrow(rgb >> 8) << 5 | narrow(rgb));
  });
  return result;
}

Picture solidPicture(int width, int height, uint32_t colour) {
  return {width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), colour)};
}

Picture noisyPicture(int width, int height, unsigned seed) {
  Random random(seed);
  Picture picture = solidPicture(width, height, 0);
  std::ranges::generate(picture.pixels, [&] { return anyColour(random); });
  return picture;
}

Picture desktopPicture(int width, int height, unsigned seed) {
  Random random(seed);
  Picture picture = solidPicture(width, height, anyColour(random));
  for (int window = 0; window < 4; ++window) {
    const int x = width / 8 + below(random, width / 2);
    const int y = below(random, height / 2);
    drawWindow(picture, x, y, width * 2 / 5, height * 2 / 5, random);
  }
  int y = 8;
  for (const int colours : {2, 4, 13, 60}) {
    drawIcon(picture, 8, y, 48, colours, random);
    y += 64;
  }
  const int photo = height / 5;
  drawIcon(picture, width - photo - 3, height - photo - 3, photo, 2000, random);
  return picture;
}

std::string difference(const Picture& expected, std::span<const uint16_t> pixels, int tolerance) {
  std::ostringstream report;
  if (pixels.size() != expected.pixels.size()) {
    report << pixels.size() << " pixels in place of " << expected.width << "x" << expected.height;
    return report.str();
  }
  const std::vector<uint16_t> wanted = expected.rgb555();
  size_t count = 0;
  size_t first = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == pixels[i] || within(wanted[i], pixels[i], tolerance)) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return {};
  const auto width = static_cast<size_t>(expected.width);
  // Index 250 in a picture 100 wide is (50, 2). std::hex stays in force once set, so the decimal
  // numbers have to come before it.
  report << count << " pixels differ; the first, at (" << first % width << ", " << first / width
         << "), is 0x" << std::hex << pixels[first] << " in place of 0x" << wanted[first];
  return report.str();
}

}  // namespace zerb::test
