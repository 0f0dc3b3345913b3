#include "rdp/graphics/primary_orders.h"

#include <algorithm>

namespace zerb::gdi {
namespace {

constexpr uint8_t kBounded = 0x04;
constexpr uint8_t kTypeChange = 0x08;
constexpr uint8_t kDeltaCoordinates = 0x10;
constexpr uint8_t kSameBounds = 0x20;
// The top two bits count the trailing bytes of the field mask that are zero and left out.
constexpr int kOmittedMaskBytesShift = 6;

// Walks an order's fields in turn, and reads those that its mask says are present.
class Fields {
 public:
  Fields(ByteReader& in, uint32_t mask, bool deltas) : in_(in), mask_(mask), deltas_(deltas) {}

  void read(uint8_t& value) {
    if (next()) value = in_.u8();
  }
  void read(int8_t& value) {
    if (next()) value = in_.i8();
  }
  void read(uint16_t& value) {
    if (next()) value = in_.u16le();
  }
  void read(int16_t& value) {
    if (next()) value = in_.i16le();
  }
  void read(OrderColor& value) {
    if (next()) value = in_.u24le();
  }
  void coordinate(int16_t& value) {
    if (next()) value = deltas_ ? int16_t(value + in_.i8()) : in_.i16le();
  }
  void skip(size_t size) {
    if (next()) in_.skip(size);
  }

  void read(OrderRect& rect) {
    for (int16_t* value : {&rect.left, &rect.top, &rect.width, &rect.height}) coordinate(*value);
  }

  void read(OrderEdges& edges) {
    for (int16_t* value : {&edges.left, &edges.top, &edges.right, &edges.bottom}) read(*value);
  }

  void read(OrderBrush& brush) {
    read(brush.originX);
    read(brush.originY);
    read(brush.style);
    read(brush.hatch);
    if (!next()) return;
    for (uint8_t& row : brush.extra) row = in_.u8();
  }

  void read(Bytes& counted) {
    if (!next()) return;
    const ByteSpan bytes = in_.bytes(in_.u8());
    counted.assign(bytes.begin(), bytes.end());
  }

 private:
  bool next() { return std::exchange(mask_, mask_ >> 1) & 1; }

  ByteReader& in_;
  uint32_t mask_;
  const bool deltas_;
};

void readFields(Fields fields, DstBltOrder& order) {
  fields.read(order.rect);
  fields.read(order.rop);
}

void readFields(Fields fields, PatBltOrder& order) {
  fields.read(order.rect);
  fields.read(order.rop);
  fields.read(order.background);
  fields.read(order.foreground);
  fields.read(order.brush);
}

void readFields(Fields fields, ScrBltOrder& order) {
  fields.read(order.rect);
  fields.read(order.rop);
  fields.coordinate(order.sourceX);
  fields.coordinate(order.sourceY);
}

// Pens are always solid and one pixel wide, so the background never shows.
void readFields(Fields fields, LineToOrder& order) {
  fields.skip(2);  // background mode
  for (int16_t* value : {&order.fromX, &order.fromY, &order.toX, &order.toY}) {
    fields.coordinate(*value);
  }
  fields.skip(3);  // background colour
  fields.read(order.rop2);
  fields.skip(1);  // pen style
  fields.skip(1);  // pen width
  fields.read(order.color);
}

void readFields(Fields fields, OpaqueRectOrder& order) {
  fields.read(order.rect);
  for (uint8_t& component : order.color) fields.read(component);
}

void readFields(Fields fields, MemBltOrder& order) {
  auto cache = uint16_t(order.colorTable << 8 | order.cacheId);
  fields.read(cache);
  order.cacheId = uint8_t(cache);
  order.colorTable = uint8_t(cache >> 8);
  fields.read(order.rect);
  fields.read(order.rop);
  fields.coordinate(order.sourceX);
  fields.coordinate(order.sourceY);
  fields.read(order.cacheIndex);
}

void readFields(Fields fields, GlyphIndexOrder& order) {
  fields.read(order.cacheId);
  fields.read(order.accelerators);
  fields.read(order.fixedAdvance);
  fields.read(order.opaqueRedundant);
  fields.read(order.textColor);
  fields.read(order.opaqueColor);
  fields.read(order.background);
  fields.read(order.opaque);
  OrderBrush alwaysSolid;
  fields.read(alwaysSolid);
  fields.read(order.x);
  fields.read(order.y);
  fields.read(order.glyphs);
}

int maskSize(OrderType type) {
  switch (type) {
    case OrderType::DstBlt:
    case OrderType::ScrBlt:
    case OrderType::OpaqueRect: return 1;
    case OrderType::PatBlt:
    case OrderType::LineTo:
    case OrderType::MemBlt: return 2;
    case OrderType::GlyphIndex: return 3;
  }
  return 0;
}

// A byte with one bit for each edge that follows whole, and one for each that follows as a change.
void readBounds(ByteReader& in, OrderEdges& bounds) {
  unsigned present = in.u8();
  for (int16_t* edge : {&bounds.left, &bounds.top, &bounds.right, &bounds.bottom}) {
    if (present & 0x10) {
      *edge = int16_t(*edge + in.i8());
    } else if (present & 0x01) {
      *edge = in.i16le();
    }
    present >>= 1;
  }
}

}  // namespace

void PrimaryOrders::read(uint8_t control, ByteReader& in) {
  if (control & kTypeChange) type = static_cast<OrderType>(in.u8());

  uint32_t mask = 0;
  const int maskBytes = maskSize(type) - (control >> kOmittedMaskBytesShift);
  for (int i = 0; i < maskBytes; ++i) mask |= uint32_t{in.u8()} << (8 * i);

  bounded = control & kBounded;
  if (bounded && !(control & kSameBounds)) readBounds(in, bounds);

  const Fields fields(in, mask, control & kDeltaCoordinates);
  switch (type) {
    case OrderType::DstBlt: return readFields(fields, dstBlt);
    case OrderType::PatBlt: return readFields(fields, patBlt);
    case OrderType::ScrBlt: return readFields(fields, scrBlt);
    case OrderType::LineTo: return readFields(fields, lineTo);
    case OrderType::OpaqueRect: return readFields(fields, opaqueRect);
    case OrderType::MemBlt: return readFields(fields, memBlt);
    case OrderType::GlyphIndex: return readFields(fields, glyphIndex);
  }
  in.fail();
}

std::optional<BridgeRect> PrimaryOrders::clip() const {
  if (!bounded) return std::nullopt;
  return BridgeRect{bounds.left, bounds.top, bounds.right - bounds.left + 1,
                    bounds.bottom - bounds.top + 1};
}

}  // namespace zerb::gdi
