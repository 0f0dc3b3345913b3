// The drawing bridge: how a protocol thread paints the remote desktop without knowing of any view.
//
// Every call clips to the surface, to its source and to the clip rectangles, so values from the
// wire can be passed as they are. It takes the surface's lock and marks what it drew for
// repainting. With no surface attached it does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "desktop/surface.h"

namespace zerb {

// Makes `surface` (or nothing) the one that the bridge draws on. The view does this for a session.
void attachSurface(std::shared_ptr<Surface> surface);

// A plain surface that is attached for as long as this object lives: a session with no view.
class ScopedSurface {
 public:
  ScopedSurface(int width, int height) : surface_(std::make_shared<Surface>(width, height)) {
    attachSurface(surface_);
  }
  ~ScopedSurface() { attachSurface(nullptr); }
  ScopedSurface(const ScopedSurface&) = delete;
  ScopedSurface& operator=(const ScopedSurface&) = delete;

  Surface* operator->() const { return surface_.get(); }
  Surface& operator*() const { return *surface_; }

 private:
  std::shared_ptr<Surface> surface_;
};

struct BridgeColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  constexpr uint16_t rgb555() const { return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3; }
  static constexpr BridgeColor fromRgb555(uint16_t pixel) {
    return {uint8_t(pixel >> 10 << 3), uint8_t(pixel >> 5 << 3), uint8_t(pixel << 3)};
  }
};

// RGB555 source pixels, top row first, owned by the caller. The top bit of a pixel means nothing.
struct BridgeBitmap {
  std::span<const uint16_t> pixels;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next; 0 means `width`
};

// One bit a pixel, top row first, the leftmost pixel in the high bit, rows padded to whole bytes.
struct BridgeMask {
  std::span<const uint8_t> bits;
  int width = 0;
  int height = 0;
};

// An 8 x 8 RGB555 pattern, top row first, whose top-left pixel falls on the origin.
struct BridgeBrush {
  std::array<uint16_t, 64> pixels{};
  int originX = 0;
  int originY = 0;

  static BridgeBrush solid(BridgeColor color);
  // From eight rows of eight bits, laid out as in a BridgeMask.
  static BridgeBrush mono(const std::array<uint8_t, 8>& rows, BridgeColor setBits,
                          BridgeColor clearBits, int originX = 0, int originY = 0);
};

// Drawing is limited to the union of these rectangles. With none, no clip applies.
using BridgeClip = std::span<const BridgeRect>;

// A ternary raster operation by its index: bit (4 * pattern + 2 * source + destination) of the
// index is the result for those three input bits. All 256 are supported.
using Rop3 = uint8_t;
inline constexpr Rop3 kRopBlackness = 0x00;
inline constexpr Rop3 kRopDstInvert = 0x55;
inline constexpr Rop3 kRopSrcCopy = 0xCC;
inline constexpr Rop3 kRopPatCopy = 0xF0;
inline constexpr Rop3 kRopWhiteness = 0xFF;

// The ternary form of a binary (pen and destination) operation numbered 1 to 16.
Rop3 rop3FromRop2(int rop2);

// Gives the surface the desktop's size before it returns, so drawing can follow at once. Returns
// false for a side outside 1 to kMaxSurfaceSide.
bool cWrapperSetScreenSize(int width, int height);

// Reports that the session's first picture is ready.
void cWrapperShowWindow();

// Copies `source`, from (sourceX, sourceY) on, into `destination`.
void cWrapperBitBltSrcCopy(BridgeRect destination, const BridgeBitmap& source, int sourceX = 0,
                           int sourceY = 0, BridgeClip clip = {});

// Combines `source`, `brush` and `destination` by any raster operation.
void cWrapperBitBltMiscROP(BridgeRect destination, Rop3 rop, const BridgeBitmap& source,
                           int sourceX, int sourceY, const BridgeBrush& brush = {},
                           BridgeClip clip = {});

// Copies an area of the surface to (x, y). The two may overlap.
void cWrapperBitBlt(BridgeRect source, int x, int y, Rop3 rop = kRopSrcCopy, BridgeClip clip = {});

// Draws `mask` at (x, y): set bits in `foreground`, clear bits in `background` if there is one.
void cWrapperBitBltMask(int x, int y, const BridgeMask& mask, BridgeColor foreground,
                        std::optional<BridgeColor> background = std::nullopt, BridgeClip clip = {});

// Combines `brush` and `destination` by a raster operation; its source, if it has one, is black.
void cWrapperPatBlt(BridgeRect destination, Rop3 rop, const BridgeBrush& brush = {},
                    BridgeClip clip = {});

void cWrapperRectFill(BridgeRect destination, BridgeColor color, BridgeClip clip = {});
void cWrapperRectInvert(BridgeRect destination, BridgeClip clip = {});

// Draws a line one pixel wide, without its end point. `color` is the pattern of the operation.
void cWrapperLineFromTo(int16_t fromX, int16_t fromY, int16_t toX, int16_t toY, BridgeColor color,
                        Rop3 rop = kRopPatCopy, BridgeClip clip = {});

// A protocol client's start-up hook. Every mode empties the input ring; kUiShowWindow also calls
// cWrapperShowWindow. Returns 0.
inline constexpr int kUiPrepare = 1;
inline constexpr int kUiShowWindow = 2;
int ui_init(int mode);

}  // namespace zerb
