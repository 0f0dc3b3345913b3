// Reading primary drawing orders (MS-RDPEGDI 2.2.2.2.1.1). An order carries only the fields that
// differ from the last order of its kind, so the reader remembers one of each.
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"
#include "desktop/surface.h"

namespace zerb::gdi {

enum class OrderType : uint8_t {
  DstBlt = 0x00,
  PatBlt = 0x01,
  ScrBlt = 0x02,
  LineTo = 0x09,
  OpaqueRect = 0x0A,
  MemBlt = 0x0D,
  GlyphIndex = 0x1B,
};

// Three bytes, whose meaning ColorSpace::orderColor knows.
using OrderColor = uint32_t;

struct OrderRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;

  BridgeRect area() const { return {left, top, width, height}; }
};

struct OrderEdges {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

struct OrderBrush {
  int8_t originX = 0;
  int8_t originY = 0;
  uint8_t style = 0;
  // The number of a hatch, or a pattern's bottom row; `extra` holds the other rows, going up.
  uint8_t hatch = 0;
  std::array<uint8_t, 7> extra{};
};

struct DstBltOrder {
  OrderRect rect;
  uint8_t rop = 0;
};

struct PatBltOrder {
  OrderRect rect;
  uint8_t rop = 0;
  OrderColor background = 0;
  OrderColor foreground = 0;
  OrderBrush brush;
};

struct ScrBltOrder {
  OrderRect rect;
  uint8_t rop = 0;
  int16_t sourceX = 0;
  int16_t sourceY = 0;
};

struct LineToOrder {
  int16_t fromX = 0;
  int16_t fromY = 0;
  int16_t toX = 0;
  int16_t toY = 0;
  uint8_t rop2 = 0;
  OrderColor color = 0;
};

struct OpaqueRectOrder {
  OrderRect rect;
  std::array<uint8_t, 3> color{};
};

struct MemBltOrder {
  uint8_t cacheId = 0;
  uint8_t colorTable = 0;
  OrderRect rect;
  uint8_t rop = 0;
  int16_t sourceX = 0;
  int16_t sourceY = 0;
  uint16_t cacheIndex = 0;
};

struct GlyphIndexOrder {
  uint8_t cacheId = 0;
  uint8_t accelerators = 0;
  uint8_t fixedAdvance = 0;
  uint8_t opaqueRedundant = 0;
  OrderColor textColor = 0;
  OrderColor opaqueColor = 0;
  OrderEdges background;
  OrderEdges opaque;
  int16_t x = 0;
  int16_t y = 0;
  Bytes glyphs;
};

// The state of the order stream: after read(), `type` names the member that holds the order.
struct PrimaryOrders {
  // Reads the order that `control`, its first byte, opens. Fails `in` for an unknown type, since
  // primary orders have no length by which to skip them.
  void read(uint8_t control, ByteReader& in);

  // The area to which the order is limited, if it is.
  std::optional<BridgeRect> clip() const;

  OrderType type = OrderType::PatBlt;
  bool bounded = false;
  OrderEdges bounds;  // inclusive

  DstBltOrder dstBlt;
  PatBltOrder patBlt;
  ScrBltOrder scrBlt;
  LineToOrder lineTo;
  OpaqueRectOrder opaqueRect;
  MemBltOrder memBlt;
  GlyphIndexOrder glyphIndex;
};

}  // namespace zerb::gdi
