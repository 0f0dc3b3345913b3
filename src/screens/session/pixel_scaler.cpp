/*
 * Scales rows of 15-bit pixels to 32-bit ones in integer arithmetic, with tables for the columns
 * that the constructor works out once. For a screen row, render() finds the two source rows it
 * lies between, line() brings them to the wanted width, and mixLines() blends them and widens the
 * channels to eight bits. When shrinking by two or more, fetch() first averages squares of desktop
 * pixels, and the rest works on those averages. Finished lines are kept by row number alone, so
 * one scaler holds for one state of the pixels.
 */
#include "screens/session/pixel_scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

// The inner loops are plain, and work in 16 bits, so that the compiler turns them into vector code.
#if defined(__x86_64__)
#include <immintrin.h>
// The function is built twice, with and without AVX2, and the one that suits the processor is
// chosen when the program runs.
#define VECTORISED [[gnu::target_clones("avx2", "default")]]
#else
#define VECTORISED
#endif

namespace zerb {
namespace {

// A five-bit channel times both of these comes to just under 256 * 256.
constexpr int kColumnWeights = 32;
// White comes to 31 * 32 * 66 = 65472, which still fits 16 bits and whose upper byte is 255. With
// 67 it would overflow.
constexpr int kRowWeights = 66;
// A column of this many five-bit values still sums within ten bits.
constexpr int kLargestReduction = 32;
// Columns are gathered this many at a time, so their tables and the source row are padded.
constexpr int kBlock = 8;

uint16_t red(uint16_t pixel) {
  return pixel >> 10 & 31;
}

uint16_t green(uint16_t pixel) {
  return pixel >> 5 & 31;
}

uint16_t blue(uint16_t pixel) {
  return pixel & 31;
}

uint32_t join(uint16_t alphaRed, uint16_t greenBlue) {
  return uint32_t{alphaRed} << 16 | greenBlue;
}

// Widens five bits to eight by repeating the top three below them, so that 31 becomes 255 and 16
// becomes 132. Green and blue share one 16-bit number, and alpha is set to opaque.
VECTORISED void convertRow(const uint16_t* from, uint32_t* to, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    const uint16_t greenBlue = (from[x] << 6 & 0xF800) | (from[x] << 3 & 0x00F8);
    const uint16_t redOnly = from[x] >> 7 & 0x00F8;
    to[x] = join(0xFF00 | redOnly | redOnly >> 5, greenBlue | (greenBlue >> 5 & 0x0707));
  }
}

#if defined(__x86_64__)
// Four pairs at a time: the columns advance by at most two, so eight pixels hold all four.
[[gnu::target("avx2")]] void shufflePairs(const uint16_t* from, const uint32_t* columns,
                                          const uint32_t* picks, uint32_t* pairs, size_t count) {
  // The shuffle cannot cross the middle of the register, so its halves are loaded separately, for
  // columns x to x + 3 and x + 4 to x + 7. It runs in whole blocks and may write past `count`,
  // into the padding of `pairs`.
  for (size_t x = 0; x < count; x += kBlock) {
    const __m256i pixels =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(&from[columns[x + 4]]),
                            reinterpret_cast<const __m128i*>(&from[columns[x]]));
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&picks[x]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&pairs[x]), _mm256_shuffle_epi8(pixels, bytes));
  }
}
#endif

VECTORISED void mixPairs(const uint32_t* __restrict pairs, const uint16_t* __restrict weights,
                         uint16_t* __restrict planes, size_t count) {
  // The left pixel lies first in memory, and only in this byte order is that the lower half of the
  // number.
  static_assert(std::endian::native == std::endian::little);
  for (size_t x = 0; x < count; ++x) {
    const uint16_t left = pairs[x];
    const uint16_t right = pairs[x] >> 16;
    // The results stay scaled by 32: red 10 on the left and 20 on the right with weight 8 give 10
    // * 24 + 20 * 8 = 400, which stands for 12.5. The largest is 31 * 32 = 992.
    const uint16_t rest = kColumnWeights - weights[x];
    planes[x] = red(left) * rest + red(right) * weights[x];
    planes[count + x] = green(left) * rest + green(right) * weights[x];
    planes[2 * count + x] = blue(left) * rest + blue(right) * weights[x];
  }
}

VECTORISED void mixLines(const uint16_t* upper, const uint16_t* lower, uint16_t weight,
                         uint32_t* to, size_t count) {
  const uint16_t rest = kRowWeights - weight;
  // The upper byte of the sum is the finished channel. If both lines hold 400, it is 400 * 66 =
  // 26400, and 26400 >> 8 = 103.
  const auto mixed = [&](size_t i) -> uint16_t { return upper[i] * rest + lower[i] * weight; };
  for (size_t x = 0; x < count; ++x) {
    to[x] = join(0xFF00 | mixed(x) >> 8, (mixed(count + x) & 0xFF00) | mixed(2 * count + x) >> 8);
  }
}

// The sums hold the three channels ten bits apart.
VECTORISED void addToSums(const uint16_t* from, uint32_t* sums, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    sums[x] += red(from[x]) << 20 | green(from[x]) << 10 | blue(from[x]);
  }
}

// Divides by the pixels really summed, since squares at the right and bottom edges can be smaller.
// Reds of 10, 10, 11 and 12 sum to 43, and 43 * 0.25 + 0.5 is cut to 11.
uint16_t meanOf(std::span<const uint32_t> columnSums, int rows) {
  uint32_t r = 0;
  uint32_t g = 0;
  uint32_t b = 0;
  for (const uint32_t sum : columnSums) {
    r += sum >> 20;
    g += sum >> 10 & 1023;
    b += sum & 1023;
  }
  const float share = 1.0f / int(columnSums.size() * rows);
  const auto mean = [share](int sum) { return int(sum * share + 0.5f); };
  return mean(r) << 10 | mean(g) << 5 | mean(b);
}

}  // namespace

// The widths alone decide the reduction, which then holds for the rows too. From 1920 to 600 it is
// 3, and interpolation does the remaining 1.07; when enlarging, the quotient 0 is raised to 1. The
// shown width must not be 0.
PixelScaler::PixelScaler(QSize desktop, QSize shown, int left, int width, bool smooth)
    : desktop_(desktop),
      shown_(shown),
      left_(left),
      width_(width),
      smooth_(smooth),
      reduction_(std::clamp(desktop.width() / shown.width(), 1, kLargestReduction)) {
  // render() then converts the pixels directly and needs none of the tables.
  if (desktop == shown) return;
  firstColumn_ = sampleAt(left, desktop.width(), shown.width(), kColumnWeights).index;
  for (int x = left; x < left + width + kBlock; ++x) {
    const Sample sample = sampleAt(x, desktop.width(), shown.width(), kColumnWeights);
    columns_.push_back(sample.index - firstColumn_);
    columnWeights_.push_back(sample.weight);
    const uint32_t offset = columns_.back() - columns_[(x - left) / 4 * 4];
    // A pixel has two bytes, so a pair at offset 3 takes bytes 6 to 9: 0x03020100 + 0x06060606 =
    // 0x09080706.
    picks_.push_back(0x03020100 + offset * 0x02020202);
  }
  source_.resize(columns_.back() + kBlock);
  pairs_.resize(width_ + kBlock);
  for (Line& line : lines_) line.planes.resize(3 * width_);
}

// At the last source pixel the weight is 0, so what lies beyond it never shows.
PixelScaler::Sample PixelScaler::sampleAt(int position, int desktopLength, int shownLength,
                                          int weights) const {
  // The integer division gives the index of the last average, which may cover fewer pixels than
  // the others.
  const double last = (desktopLength - 1) / reduction_;
  // Positions are compared by pixel centres. Enlarging 100 to 200, position 1 has its middle at
  // 0.75 and so lies at 0.25: index 0, and with 32 weights a weight of 8, a quarter of pixel 1.
  const double middle = (position + 0.5) * desktopLength / shownLength / reduction_;
  if (!smooth_) return {int(std::min(middle, last)), 0};
  const double exact = std::clamp(middle - 0.5, 0.0, last);
  return {int(exact), int((exact - int(exact)) * weights + 0.5)};
}

void PixelScaler::render(const Surface::Pixels& pixels, int top, std::span<uint32_t> to) {
  for (int y = top; !to.empty(); ++y, to = to.subspan(width_)) {
    if (desktop_ == shown_) {
      convertRow(pixels.row(y).subspan(left_, width_).data(), to.data(), width_);
      continue;
    }
    const Sample sample = sampleAt(y, desktop_.height(), shown_.height(), kRowWeights);
    const Line& upper = line(pixels, sample.index);
    // With weight 0 the next row is not fetched, as after the last one there is none.
    const Line& lower = sample.weight > 0 ? line(pixels, sample.index + 1) : upper;
    mixLines(upper.planes.data(), lower.planes.data(), sample.weight, to.data(), width_);
  }
}

const PixelScaler::Line& PixelScaler::line(const Surface::Pixels& pixels, int row) {
  // Neighbouring rows differ in parity, so fetching the lower one never overwrites the upper one
  // still in use. Going down by one row, the old lower line serves as the upper.
  Line& line = lines_[row % 2];
  if (std::exchange(line.row, row) != row) {
    fetch(pixels, row);
    gatherPairs();
    mixPairs(pairs_.data(), columnWeights_.data(), line.planes.data(), width_);
  }
  return line;
}

// Each pair is a column's source pixel and its right neighbour, as they lie in memory.
void PixelScaler::gatherPairs() {
#if defined(__x86_64__)
  // Below the limit, the reduction leaves a step of less than two source pixels per column, as
  // shufflePairs() needs. At the limit the steps can be longer, and the plain loop takes over.
  if (reduction_ < kLargestReduction && __builtin_cpu_supports("avx2")) {
    return shufflePairs(source_.data(), columns_.data(), picks_.data(), pairs_.data(), width_);
  }
#endif
  for (size_t x = 0; x < width_; ++x) {
    std::memcpy(&pairs_[x], &source_[columns_[x]], sizeof(uint32_t));
  }
}

// Puts the wanted part of a source row into source_.
void PixelScaler::fetch(const Surface::Pixels& pixels, int row) {
  const size_t side = reduction_;
  const size_t left = firstColumn_ * side;
  // source_ is padded and can reach past the desktop's right edge, so the count is cut there.
  const size_t count = std::min(source_.size() * side, pixels.width() - left);
  if (side == 1) {
    std::copy_n(pixels.row(row).subspan(left, count).data(), count, source_.data());
    return;
  }
  const int top = row * reduction_;
  // The last row may have fewer lines: at height 1080 and reduction 7, row 154 starts at 1078 and
  // has 2.
  const int rows = std::min(reduction_, pixels.height() - top);
  columnSums_.assign(count, 0);
  for (int y = top; y < top + rows; ++y) {
    addToSums(pixels.row(y).subspan(left, count).data(), columnSums_.data(), count);
  }
  for (size_t x = 0; x * side < count; ++x) {
    const auto square = std::span(columnSums_).subspan(x * side, std::min(side, count - x * side));
    source_[x] = meanOf(square, rows);
  }
}

}  // namespace zerb
