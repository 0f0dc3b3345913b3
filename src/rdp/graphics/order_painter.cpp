#include "rdp/graphics/order_painter.h"

#include <algorithm>

namespace zerb::gdi {
namespace {

constexpr uint8_t kBrushHollow = 1;
constexpr uint8_t kBrushHatched = 2;
constexpr uint8_t kBrushPattern = 3;

// Set bits are the lines.
constexpr std::array<std::array<uint8_t, 8>, 6> kHatches{{
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // falling
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // rising
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
}};

constexpr uint8_t kTextVertical = 0x04;
constexpr uint8_t kAdvanceByGlyphWidth = 0x20;
// This index and the next refer to a cache of text fragments, which is never offered.
constexpr uint8_t kFirstFragmentCode = 0xFE;

}  // namespace

void OrderPainter::paint(const PrimaryOrders& orders) {
  const std::optional<BridgeRect> bounds = orders.clip();
  const BridgeClip clip = bounds ? BridgeClip(&*bounds, 1) : BridgeClip();
  switch (orders.type) {
    case OrderType::DstBlt: return paint(orders.dstBlt, clip);
    case OrderType::PatBlt: return paint(orders.patBlt, clip);
    case OrderType::ScrBlt: return paint(orders.scrBlt, clip);
    case OrderType::LineTo: return paint(orders.lineTo, clip);
    case OrderType::OpaqueRect: return paint(orders.opaqueRect, clip);
    case OrderType::MemBlt: return paint(orders.memBlt, clip);
    case OrderType::GlyphIndex: return paint(orders.glyphIndex, clip);
  }
}

void OrderPainter::paint(const DstBltOrder& order, BridgeClip clip) const {
  cWrapperPatBlt(order.rect.area(), order.rop, {}, clip);
}

void OrderPainter::paint(const PatBltOrder& order, BridgeClip clip) const {
  if (order.brush.style == kBrushHollow) return;
  cWrapperPatBlt(order.rect.area(), order.rop, brush(order), clip);
}

void OrderPainter::paint(const ScrBltOrder& order, BridgeClip clip) const {
  const BridgeRect source{order.sourceX, order.sourceY, order.rect.width, order.rect.height};
  cWrapperBitBlt(source, order.rect.left, order.rect.top, order.rop, clip);
}

void OrderPainter::paint(const LineToOrder& order, BridgeClip clip) const {
  cWrapperLineFromTo(order.fromX, order.fromY, order.toX, order.toY, color(order.color),
                     rop3FromRop2(order.rop2), clip);
}

void OrderPainter::paint(const OpaqueRectOrder& order, BridgeClip clip) const {
  cWrapperRectFill(order.rect.area(), color(ByteReader(order.color).u24le()), clip);
}

void OrderPainter::paint(const MemBltOrder& order, BridgeClip clip) {
  const Bitmap* bitmap = caches_.bitmap(order.cacheId, order.cacheIndex);
  if (!bitmap) return;
  if (bitmap->indexed) {
    const Palette* table = caches_.colorTable(order.colorTable);
    colored_ = *bitmap;
    colored_.applyPalette(table ? *table : colors_.palette);
    bitmap = &colored_;
  }

  if (order.rop == kRopSrcCopy) {
    cWrapperBitBltSrcCopy(order.rect.area(), bitmap->view(), order.sourceX, order.sourceY, clip);
  } else {
    cWrapperBitBltMiscROP(order.rect.area(), order.rop, bitmap->view(), order.sourceX,
                          order.sourceY, {}, clip);
  }
}

void OrderPainter::paint(const GlyphIndexOrder& order, BridgeClip clip) const {
  const OrderEdges& box = order.opaqueRedundant ? order.background : order.opaque;
  cWrapperRectFill({box.left, box.top, box.right - box.left, box.bottom - box.top},
                   color(order.opaqueColor), clip);

  int x = order.x;
  int y = order.y;
  int& along = order.accelerators & kTextVertical ? y : x;
  const bool byWidth = order.accelerators & kAdvanceByGlyphWidth;
  for (ByteReader in(order.glyphs); !in.empty();) {
    const uint8_t index = in.u8();
    const Glyph* glyph = caches_.glyph(order.cacheId, index);
    if (!glyph || index >= kFirstFragmentCode) return;
    if (order.fixedAdvance == 0 && !byWidth) {
      // The distance from the glyph before: one byte, or 0x80 and two more.
      const uint8_t distance = in.u8();
      along += distance & 0x80 ? in.i16le() : distance;
    }
    cWrapperBitBltMask(x + glyph->offsetX, y + glyph->offsetY, glyph->mask(),
                       color(order.textColor), std::nullopt, clip);
    along += byWidth ? glyph->width : order.fixedAdvance;
  }
}

BridgeColor OrderPainter::color(OrderColor value) const {
  return BridgeColor::fromRgb555(colors_.orderColor(value));
}

BridgeBrush OrderPainter::brush(const PatBltOrder& order) const {
  const OrderBrush& brush = order.brush;
  const BridgeColor foreground = color(order.foreground);
  const BridgeColor background = color(order.background);
  if (brush.style == kBrushHatched && brush.hatch < kHatches.size()) {
    return BridgeBrush::mono(kHatches[brush.hatch], foreground, background, brush.originX,
                             brush.originY);
  }
  if (brush.style == kBrushPattern) {
    std::array<uint8_t, 8> rows;
    std::reverse_copy(brush.extra.begin(), brush.extra.end(), rows.begin());
    rows.back() = brush.hatch;
    // As in every one-bit bitmap of the server's, set bits are the background.
    return BridgeBrush::mono(rows, background, foreground, brush.originX, brush.originY);
  }
  return BridgeBrush::solid(foreground);
}

}  // namespace zerb::gdi
