#include "rdp/graphics/caches.h"

namespace zerb::gdi {
namespace {

enum class SecondaryType : uint8_t {
  ColorTable = 0x01,
  Glyphs = 0x03,
  RawBitmap = 0x04,
  CompressedBitmap = 0x05,
};

// For historical reasons the length field is this much less than the body's size.
constexpr int kLengthBias = 7;

// The flags of a bitmap order; their low seven bits hold the cache and the depth.
constexpr uint16_t kSquare = 0x0080;
constexpr uint16_t kHasPersistentKey = 0x0100;
constexpr uint16_t kNoCompressionHeader = 0x0400;
constexpr uint16_t kDoNotCache = 0x0800;

// Names the extra cell at the end of each cache, which holds a bitmap that is drawn only once.
constexpr size_t kWaitingListIndex = 0x7FFF;

constexpr size_t kGlyphsPerCache = 256;
constexpr size_t kMaxGlyphBytes = 2048;

// One byte, or two when the top bit is set.
uint16_t readShortNumber(ByteReader& in) {
  const uint8_t first = in.u8();
  return first & 0x80 ? uint16_t((first & 0x7F) << 8 | in.u8()) : first;
}

// The top two bits count the bytes that follow.
uint32_t readLongNumber(ByteReader& in) {
  const uint8_t first = in.u8();
  uint32_t value = first & 0x3F;
  for (int more = first >> 6; more > 0; --more) value = value << 8 | in.u8();
  return value;
}

// The order counts whole bytes, so only the session can tell 15 bits from 16.
int bitmapDepth(uint16_t flags, int sessionDepth) {
  const int depth = ((flags >> 3 & 0x0F) - 2) * 8;
  return depth == 16 && sessionDepth == 15 ? 15 : depth;
}

template <typename BitmapCaches>
auto findCell(BitmapCaches& caches, size_t cacheId, size_t index) -> decltype(&caches[0][0]) {
  if (cacheId >= caches.size()) return nullptr;
  auto& cells = caches[cacheId];
  if (index == kWaitingListIndex) return &cells.back();
  return index < cells.size() ? &cells[index] : nullptr;
}

}  // namespace

Caches::Caches() {
  for (size_t id = 0; id < bitmaps_.size(); ++id) bitmaps_[id].resize(kBitmapCacheCells[id] + 1);
  for (auto& cache : glyphs_) cache.resize(kGlyphsPerCache);
}

void Caches::read(ByteReader& in, int sessionDepth, BitmapDecoder& decoder) {
  const int length = in.i16le() + kLengthBias;
  const uint16_t flags = in.u16le();
  const auto type = static_cast<SecondaryType>(in.u8());
  if (length < 0) return in.fail();
  const ByteReader body = in.nested(size_t(length));

  bool stored = true;
  switch (type) {
    case SecondaryType::ColorTable: stored = readColorTable(body); break;
    case SecondaryType::Glyphs: stored = readGlyphs(body); break;
    case SecondaryType::RawBitmap:
    case SecondaryType::CompressedBitmap:
      stored = readBitmap(body, flags, type != SecondaryType::RawBitmap, sessionDepth, decoder);
      break;
  }
  if (!stored) in.fail();
}

bool Caches::readBitmap(ByteReader in, uint16_t flags, bool compressed, int sessionDepth,
                        BitmapDecoder& decoder) {
  EncodedBitmap encoded{.bitsPerPixel = bitmapDepth(flags, sessionDepth),
                        .compressed = compressed,
                        .hasHeader = !(flags & kNoCompressionHeader)};
  if (flags & kHasPersistentKey) in.skip(8);
  encoded.width = readShortNumber(in);
  encoded.height = flags & kSquare ? encoded.width : readShortNumber(in);
  const size_t length = readLongNumber(in);
  const size_t index = readShortNumber(in);
  encoded.data = in.bytes(length);

  Bitmap* cell = findCell(bitmaps_, flags & 0x07, flags & kDoNotCache ? kWaitingListIndex : index);
  if (!in.ok() || !cell || size_t{encoded.width} * encoded.height > kMaxCachedBitmapPixels) {
    return false;
  }
  return decoder.decode(encoded, *cell);
}

bool Caches::readColorTable(ByteReader in) {
  const size_t index = in.u8();
  Palette table;
  if (in.u16le() != table.size() || index >= colorTables_.size()) return false;
  readPixels<32>(in, table);
  colorTables_[index] = table;
  return in.ok();
}

bool Caches::readGlyphs(ByteReader in) {
  const size_t cacheId = in.u8();
  if (cacheId >= glyphs_.size()) return false;
  for (int count = in.u8(); count > 0; --count) {
    const size_t index = in.u16le();
    Glyph glyph{in.i16le(), in.i16le(), in.u16le(), in.u16le()};
    const size_t size = size_t(glyph.width + 7) / 8 * glyph.height;
    if (index >= kGlyphsPerCache || size > kMaxGlyphBytes) return false;
    glyph.bits = toBytes(in.bytes((size + 3) / 4 * 4));
    if (!in.ok()) return false;
    glyphs_[cacheId][index] = std::move(glyph);
  }
  return in.ok();
}

const Bitmap* Caches::bitmap(size_t cacheId, size_t index) const {
  return findCell(bitmaps_, cacheId, index);
}

const Glyph* Caches::glyph(size_t cacheId, uint8_t index) const {
  return cacheId < glyphs_.size() ? &glyphs_[cacheId][index] : nullptr;
}

const Palette* Caches::colorTable(size_t index) const {
  return index < colorTables_.size() && colorTables_[index] ? &*colorTables_[index] : nullptr;
}

}  // namespace zerb::gdi
