#include "desktop/drawing_bridge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "desktop/input_ring.h"

namespace zerb {
namespace {

constexpr uint16_t kPixelBits = 0x7FFF;

std::mutex attachmentMutex;
std::shared_ptr<Surface> attachment;

std::shared_ptr<Surface> attachedSurface() {
  std::lock_guard lock(attachmentMutex);
  return attachment;
}

// Runs `draw` on the locked pixels of the attached surface, if there is one.
template <typename Draw>
void drawOnSurface(Draw draw) {
  const std::shared_ptr<Surface> surface = attachedSurface();
  if (!surface) return;
  Surface::Pixels pixels = surface->lock();
  draw(pixels);
}

// A raster operation as one mask for each row of its truth table, so that it needs no branches.
class RasterOperation {
 public:
  explicit RasterOperation(Rop3 rop) {
    for (size_t row = 0; row < masks_.size(); ++row) masks_[row] = rop >> row & 1 ? kPixelBits : 0;
  }

  uint16_t operator()(uint16_t pattern, uint16_t source, uint16_t destination) const {
    const auto half = [&](size_t row) {
      return choose(source, choose(destination, masks_[row + 3], masks_[row + 2]),
                    choose(destination, masks_[row + 1], masks_[row]));
    };
    return choose(pattern, half(4), half(0));
  }

 private:
  static uint16_t choose(uint16_t bits, uint16_t whereSet, uint16_t whereClear) {
    return (bits & whereSet) | (~bits & whereClear);
  }

  std::array<uint16_t, 8> masks_;
};

bool usesSource(Rop3 rop) {
  return ((rop >> 2 ^ rop) & 0x33) != 0;
}

uint16_t brushPixel(const BridgeBrush& brush, int x, int y) {
  const unsigned column = (unsigned(x) - unsigned(brush.originX)) % 8;
  const unsigned row = (unsigned(y) - unsigned(brush.originY)) % 8;
  return brush.pixels[row * 8 + column];
}

// Calls `draw(x, y, run)` for each horizontal run of `area` that is on the surface and inside the
// clip. No pixel is visited twice, even where clip rectangles overlap.
template <typename Draw>
void forEachRun(Surface::Pixels& pixels, BridgeRect area, BridgeClip clip, Draw draw) {
  area = intersection(area, pixels.bounds());
  if (clip.size() <= 1) {
    if (!clip.empty()) area = intersection(area, clip.front());
    for (int y = area.y; y < area.y + area.height; ++y) {
      draw(area.x, y, pixels.row(y).subspan(area.x, area.width));
    }
    pixels.markDirty(area);
    return;
  }

  std::vector<BridgeRect> parts;
  for (const BridgeRect& rect : clip) parts.push_back(intersection(area, rect));
  std::ranges::sort(parts, {}, &BridgeRect::x);
  for (int y = area.y; y < area.y + area.height; ++y) {
    int done = 0;
    for (const BridgeRect& part : parts) {
      const int left = std::max(part.x, done);
      const int right = part.x + part.width;
      if (y < part.y || y >= part.y + part.height || right <= left) continue;
      draw(left, y, pixels.row(y).subspan(left, right - left));
      done = right;
    }
  }
  for (const BridgeRect& part : parts) pixels.markDirty(part);
}

// Where a source of this size lies on the surface when its point (sourceX, sourceY) is put on the
// corner of `destination`.
BridgeRect placeSource(BridgeRect destination, int sourceX, int sourceY, int width, int height) {
  const auto difference = [](int a, int b) {
    using Limits = std::numeric_limits<int>;
    return int(std::clamp<int64_t>(int64_t{a} - b, Limits::min(), Limits::max()));
  };
  return {difference(destination.x, sourceX), difference(destination.y, sourceY), width, height};
}

void blit(Surface::Pixels& pixels, BridgeRect destination, Rop3 rop, const BridgeBitmap& source,
          int sourceX, int sourceY, const BridgeBrush& brush, BridgeClip clip) {
  const int stride = source.stride != 0 ? source.stride : source.width;
  if (source.width <= 0 || source.height <= 0 || stride < source.width) return;
  if (size_t(source.height - 1) * stride + source.width > source.pixels.size()) return;

  const BridgeRect placed = placeSource(destination, sourceX, sourceY, source.width, source.height);
  const RasterOperation operation(rop);
  forEachRun(pixels, intersection(destination, placed), clip, [&](int x, int y, auto run) {
    const auto from = source.pixels.subspan(size_t(y - placed.y) * stride + (x - placed.x));
    if (rop == kRopSrcCopy) {
      std::memcpy(run.data(), from.data(), run.size_bytes());
      return;
    }
    for (uint16_t i = 0; i < run.size(); ++i) {
      run[i] = operation(brushPixel(brush, x + i, y), from[i], run[i]);
    }
  });
}

// A plain copy within the surface. Rows go in the order that reads each before it is overwritten.
void scroll(Surface::Pixels& pixels, BridgeRect area, int fromX, int fromY) {
  for (int i = 0; i < area.height; ++i) {
    const int row = area.y > fromY ? area.height - 1 - i : i;
    std::memmove(&pixels.row(area.y + row)[area.x], &pixels.row(fromY + row)[fromX],
                 area.width * sizeof(uint16_t));
  }
  pixels.markDirty(area);
}

}  // namespace

void attachSurface(std::shared_ptr<Surface> surface) {
  std::lock_guard lock(attachmentMutex);
  attachment.swap(surface);
}

BridgeBrush BridgeBrush::solid(BridgeColor color) {
  BridgeBrush brush;
  brush.pixels.fill(color.rgb555());
  return brush;
}

BridgeBrush BridgeBrush::mono(const std::array<uint8_t, 8>& rows, BridgeColor setBits,
                              BridgeColor clearBits, int originX, int originY) {
  BridgeBrush brush{.originX = originX, .originY = originY};
  for (size_t i = 0; i < brush.pixels.size(); ++i) {
    brush.pixels[i] = (rows[i / 8] & 0x80 >> i % 8 ? setBits : clearBits).rgb555();
  }
  return brush;
}

Rop3 rop3FromRop2(int rop2) {
  const unsigned table = (unsigned(rop2) - 1) % 16;
  return (table & 3) * 0x05 | (table >> 2) * 0x50;
}

bool cWrapperSetScreenSize(int width, int height) {
  if (const std::shared_ptr<Surface> surface = attachedSurface()) {
    return surface->resize(width, height);
  }
  return isSurfaceSize(width, height);
}

void cWrapperShowWindow() {
  if (const std::shared_ptr<Surface> surface = attachedSurface()) surface->show();
}

void cWrapperBitBltSrcCopy(BridgeRect destination, const BridgeBitmap& source, int sourceX,
                           int sourceY, BridgeClip clip) {
  static const BridgeBrush kUnused;
  cWrapperBitBltMiscROP(destination, kRopSrcCopy, source, sourceX, sourceY, kUnused, clip);
}

void cWrapperBitBltMiscROP(BridgeRect destination, Rop3 rop, const BridgeBitmap& source,
                           int sourceX, int sourceY, const BridgeBrush& brush, BridgeClip clip) {
  if (!usesSource(rop)) return cWrapperPatBlt(destination, rop, brush, clip);
  drawOnSurface([&](Surface::Pixels& pixels) {
    blit(pixels, destination, rop, source, sourceX, sourceY, brush, clip);
  });
}

void cWrapperBitBlt(BridgeRect source, int x, int y, Rop3 rop, BridgeClip clip) {
  const BridgeRect destination{x, y, source.width, source.height};
  if (!usesSource(rop)) return cWrapperPatBlt(destination, rop, {}, clip);
  drawOnSurface([&](Surface::Pixels& pixels) {
    const BridgeRect placed =
        placeSource(destination, source.x, source.y, pixels.width(), pixels.height());
    BridgeRect area = intersection(intersection(destination, placed), pixels.bounds());
    if (clip.size() == 1) area = intersection(area, clip.front());
    if (area.empty()) return;
    const int fromX = area.x - placed.x;
    const int fromY = area.y - placed.y;
    if (rop == kRopSrcCopy && clip.size() <= 1) return scroll(pixels, area, fromX, fromY);

    std::vector<uint16_t> before;
    before.reserve(size_t(area.width) * area.height);
    for (int row = 0; row < area.height; ++row) {
      const auto run = pixels.row(fromY + row).subspan(fromX, area.width);
      before.insert(before.end(), run.begin(), run.end());
    }
    blit(pixels, area, rop, {before, area.width, area.height}, 0, 0, {}, clip);
  });
}

void cWrapperBitBltMask(int x, int y, const BridgeMask& mask, BridgeColor foreground,
                        std::optional<BridgeColor> background, BridgeClip clip) {
  if (mask.width <= 0 || mask.height <= 0) return;
  const size_t stride = (size_t(mask.width) + 7) / 8;
  if (stride * mask.height > mask.bits.size()) return;
  drawOnSurface([&](Surface::Pixels& pixels) {
    forEachRun(pixels, {x, y, mask.width, mask.height}, clip, [&](int runX, int runY, auto run) {
      const auto bits = mask.bits.subspan((runY - y) * stride);
      for (size_t i = 0; i < run.size(); ++i) {
        const size_t column = runX - x + i;
        if (bits[column / 8] & 0x80 >> column % 8) {
          run[i] = foreground.rgb555();
        } else if (background) {
          run[i] = background->rgb555();
        }
      }
    });
  });
}

void cWrapperPatBlt(BridgeRect destination, Rop3 rop, const BridgeBrush& brush, BridgeClip clip) {
  const RasterOperation operation(rop);
  drawOnSurface([&](Surface::Pixels& pixels) {
    forEachRun(pixels, destination, clip, [&](int x, int y, auto run) {
      for (uint16_t& pixel : run) pixel = operation(brushPixel(brush, x++, y), 0, pixel);
    });
  });
}

void cWrapperRectFill(BridgeRect destination, BridgeColor color, BridgeClip clip) {
  drawOnSurface([&](Surface::Pixels& pixels) {
    forEachRun(pixels, destination, clip,
               [&](int, int, auto run) { std::ranges::fill(run, color.rgb555()); });
  });
}

void cWrapperRectInvert(BridgeRect destination, BridgeClip clip) {
  cWrapperPatBlt(destination, kRopDstInvert, {}, clip);
}

void cWrapperLineFromTo(int16_t fromX, int16_t fromY, int16_t toX, int16_t toY, BridgeColor color,
                        Rop3 rop, BridgeClip clip) {
  const RasterOperation operation(rop);
  const int width = std::abs(toX - fromX);
  const int height = std::abs(toY - fromY);
  drawOnSurface([&](Surface::Pixels& pixels) {
    int x = fromX;
    int y = fromY;
    int error = width - height;
    while (x != toX || y != toY) {
      forEachRun(pixels, {x, y, 1, 1}, clip,
                 [&](int, int, auto run) { run[0] = operation(color.rgb555(), 0, run[0]); });
      const int doubled = 2 * error;
      if (doubled > -height) {
        error -= height;
        x += toX > fromX ? 1 : -1;
      }
      if (doubled < width) {
        error += width;
        y += toY > fromY ? 1 : -1;
      }
    }
  });
}

int ui_init(int mode) {
  bufferedInputs.clear();
  if (mode == kUiShowWindow) cWrapperShowWindow();
  return 0;
}

}  // namespace zerb
