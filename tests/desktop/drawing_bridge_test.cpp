#include "desktop/drawing_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <thread>

namespace zerb {
namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 18;

bool contains(BridgeRect rect, int x, int y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

uint16_t byTruthTable(Rop3 rop, uint16_t pattern, uint16_t source, uint16_t destination) {
  uint16_t result = 0;
  for (int bit = 0; bit < 15; ++bit) {
    const int row = (pattern >> bit & 1) * 4 + (source >> bit & 1) * 2 + (destination >> bit & 1);
    result |= (rop >> row & 1) << bit;
  }
  return result;
}

bool readsSource(Rop3 rop) {
  return byTruthTable(rop, 0b1100, 0, 0b1010) != byTruthTable(rop, 0b1100, 0x7FFF, 0b1010);
}

class DrawingBridge : public ::testing::Test {
 protected:
  int between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  std::vector<uint16_t> noise(int count) {
    std::vector<uint16_t> pixels(count);
    for (uint16_t& pixel : pixels) pixel = between(0, 0x7FFF);
    return pixels;
  }

  BridgeRect anyRect() {
    return {between(-12, kWidth + 2), between(-12, kHeight + 2), between(-1, 40), between(-1, 30)};
  }

  // Fills the surface with noise and chooses up to three clip rectangles.
  void shuffle() {
    before_ = noise(kWidth * kHeight);
    cWrapperBitBltSrcCopy({0, 0, kWidth, kHeight}, {before_, kWidth, kHeight});
    surface_->takeDirtyRect();
    clip_.resize(between(0, 3));
    std::ranges::generate(clip_, [&] { return anyRect(); });
  }

  // `pixelAt(x, y, old)` says what the drawing should have left inside `area` and the clip.
  template <typename PixelAt>
  void expectDrawn(BridgeRect area, PixelAt pixelAt) {
    const BridgeRect dirty = surface_->takeDirtyRect();
    const std::vector<uint16_t> after = surface_->snapshot();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto holds = [&](BridgeRect rect) { return contains(rect, x, y); };
        const bool drawn = holds(area) && (clip_.empty() || std::ranges::any_of(clip_, holds));
        const uint16_t old = before_[y * kWidth + x];
        const uint16_t expected = drawn ? pixelAt(x, y, old) : old;
        ASSERT_EQ(after[y * kWidth + x], expected) << "at " << x << "," << y;
        ASSERT_TRUE(expected == old || holds(dirty)) << "not dirty at " << x << "," << y;
      }
    }
    EXPECT_EQ(intersection(dirty, area), dirty);
  }

  std::mt19937 random_{1};
  ScopedSurface surface_{kWidth, kHeight};
  std::vector<uint16_t> before_;
  std::vector<BridgeRect> clip_;
};

TEST_F(DrawingBridge, EveryRasterOperationMatchesItsTruthTableWhereverItIsDrawn) {
  for (int round = 0; round < 256 * 8 && !HasFailure(); ++round) {
    const Rop3 rop = round % 4 == 0 ? kRopSrcCopy : round / 8;
    SCOPED_TRACE(round);
    shuffle();
    const std::vector<uint16_t> source = noise(20 * 14);
    BridgeBrush brush{.originX = between(-9, 9), .originY = between(-9, 9)};
    std::ranges::copy(noise(64), brush.pixels.begin());
    const BridgeRect area = anyRect();
    const int fromX = between(-4, 8);
    const int fromY = between(-4, 8);

    cWrapperBitBltMiscROP(area, rop, {source, 17, 14, 20}, fromX, fromY, brush, clip_);
    expectDrawn(area, [&](int x, int y, uint16_t old) {
      const int sx = x - area.x + fromX;
      const int sy = y - area.y + fromY;
      const bool inSource = contains({0, 0, 17, 14}, sx, sy);
      if (!inSource && readsSource(rop)) return old;
      const int cell = (y - brush.originY + 16) % 8 * 8 + (x - brush.originX + 16) % 8;
      return byTruthTable(rop, brush.pixels[cell], inSource ? source[sy * 20 + sx] : 0, old);
    });
  }
}

TEST_F(DrawingBridge, CopiesOverlapInEveryDirection) {
  for (int round = 0; round < 49 * 30 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    const int dx = round % 7 - 3;
    const int dy = round / 7 % 7 - 3;
    const Rop3 rop = round % 3 == 0 ? 0x66 : kRopSrcCopy;
    shuffle();
    const BridgeRect from = anyRect();

    cWrapperBitBlt(from, from.x + dx, from.y + dy, rop, clip_);
    expectDrawn({from.x + dx, from.y + dy, from.width, from.height}, [&](int x, int y, auto old) {
      if (!contains({0, 0, kWidth, kHeight}, x - dx, y - dy)) return old;
      return byTruthTable(rop, 0, before_[(y - dy) * kWidth + x - dx], old);
    });
  }
}

TEST_F(DrawingBridge, FillsInvertsAndMasks) {
  const BridgeColor ink{255, 8, 16};
  for (int round = 0; round < 100 && !HasFailure(); ++round) {
    const BridgeRect area = anyRect();
    shuffle();
    cWrapperRectFill(area, ink, clip_);
    expectDrawn(area, [](int, int, uint16_t) { return uint16_t{0x7C22}; });

    shuffle();
    cWrapperRectInvert(area, clip_);
    expectDrawn(area, [](int, int, uint16_t old) { return uint16_t(old ^ 0x7FFF); });

    shuffle();
    const uint8_t bits[] = {0x80, 0x80, 0x40, 0x00};
    cWrapperBitBltMask(area.x, area.y, {bits, 9, 2}, ink, std::nullopt, clip_);
    expectDrawn({area.x, area.y, 9, 2}, [&](int x, int y, uint16_t old) {
      const bool set = y == area.y ? (x - area.x) % 8 == 0 : x - area.x == 1;
      return set ? ink.rgb555() : old;
    });
  }
}

TEST_F(DrawingBridge, LinesAreClippedAndLeaveOutTheirEndPoint) {
  shuffle();
  clip_.clear();
  constexpr int kXorPen = 7;
  cWrapperLineFromTo(-5, -5, 6, 6, {255, 255, 255}, rop3FromRop2(kXorPen));
  expectDrawn({0, 0, 6, 6},
              [](int x, int y, uint16_t old) { return x == y ? uint16_t(old ^ 0x7FFF) : old; });
}

TEST_F(DrawingBridge, AbsurdArgumentsDrawNothing) {
  shuffle();
  const std::vector<uint16_t> few(10);
  cWrapperBitBltSrcCopy({0, 0, 4, 4}, {few, 4, 4});
  cWrapperBitBltSrcCopy({INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {few, 2, 2}, INT_MIN, INT_MIN);
  cWrapperBitBlt({INT_MIN, 0, INT_MAX, 4}, 0, 0);
  cWrapperRectFill({5, 5, INT_MIN, INT_MAX}, {});
  EXPECT_FALSE(cWrapperSetScreenSize(0, 10));
  EXPECT_FALSE(cWrapperSetScreenSize(10, kMaxSurfaceSide + 1));
  EXPECT_EQ(surface_->snapshot(), before_);
  EXPECT_TRUE(surface_->takeDirtyRect().empty());
}

TEST(Surface, TellsItsObserverOnceUntilTheDirtyRectangleIsTaken) {
  int changes = 0;
  auto surface = std::make_shared<Surface>(50, 50, Surface::Observer{[&] { ++changes; }, {}});
  attachSurface(surface);
  cWrapperRectFill({1, 2, 3, 4}, {});
  cWrapperRectFill({10, 10, 5, 100}, {});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(surface->takeDirtyRect(), (BridgeRect{1, 2, 14, 48}));
  EXPECT_TRUE(cWrapperSetScreenSize(20, 10));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(surface->takeDirtyRect(), (BridgeRect{0, 0, 20, 10}));
  attachSurface(nullptr);
}

TEST(Surface, AReaderNeverSeesHalfOfADrawingOrAResize) {
  ScopedSurface surface(64, 64);
  std::jthread painter([](std::stop_token stop) {
    for (uint8_t shade = 0; !stop.stop_requested(); shade += 8) {
      cWrapperSetScreenSize(64 + shade, 64);
      cWrapperRectFill({0, 0, 999, 999}, {shade, shade, shade});
    }
  });
  for (int round = 0; round < 300; ++round) {
    const std::vector<uint16_t> pixels = surface->snapshot();
    ASSERT_EQ(std::ranges::count(pixels, pixels.front()), std::ssize(pixels));
  }
}

}  // namespace
}  // namespace zerb
