/*
 * Inflates a rectangle into a sliding window and decodes its tiles from there, so the tile
 * decoders parse plain memory and never wait for the server. Each rectangle starts with
 * beginRectangle(), and its bands then go to ZRleDecompress() from the top down. A tile that
 * breaks a rule yields false, and the caller still has to finish the rectangle.
 */
#include "vnc/zrle_decoder.h"

namespace zerb::rfb {
namespace {

enum Subencoding : uint8_t {
  kRaw = 0,
  kSolid = 1,
  kLargestPackedPalette = 16,
  kPlainRuns = 128,
  kSmallestPaletteRuns = 130,
};

// The largest count is 255 - 128 = 127, so `colours` has room. Entries from `size` on are not set,
// so indexes must be checked against it.
struct Palette {
  Palette(ByteReader& in, size_t count) : size(count) {
    for (size_t i = 0; i < size; ++i) colours[i] = in.u16le();
  }

  size_t size;
  std::array<Pixel, 128> colours;
};

// Lays runs over a tile, row after row. What reaches past its last pixel is dropped.
class RunWriter {
 public:
  explicit RunWriter(const PixelBlock& tile) : tile_(tile), rest_(tile.row(0)) {}

  bool full() const { return y_ == tile_.height; }

  // Must not be called once full(). With 10 pixels left in a row 64 wide, a run of 80 fills those
  // 10, then 64, then 6 of the third row. A run that ends exactly with its row moves on to the
  // next, so `rest_` is not left empty.
  void write(Pixel colour, size_t length) {
    while (length >= rest_.size()) {
      fillPixels(rest_, colour);
      length -= rest_.size();
      if (++y_ == tile_.height) return;
      rest_ = tile_.row(y_);
    }
    fillPixels(rest_.first(length), colour);
    rest_ = rest_.subspan(length);
  }

 private:
  const PixelBlock tile_;
  size_t y_ = 0;
  std::span<Pixel> rest_;
};

size_t readRunLength(ByteReader& in) {
  // The bytes add up, and 255 means that another follows: 255, 4 gives 1 + 255 + 4 = 260.
  size_t length = 1;
  uint8_t byte = 0;
  do {
    byte = in.u8();
    length += byte;
  } while (byte == 255);
  return length;
}

template <unsigned Bits>
bool unpackIndexes(ByteReader& in, const PixelBlock& tile, const Palette& palette) {
  constexpr unsigned kPerByte = 8 / Bits;
  for (size_t y = 0; y < tile.height; ++y) {
    // Each row starts on a new byte: five 2-bit indexes take 2 bytes.
    const ByteSpan packed = in.bytes((tile.width + kPerByte - 1) / kPerByte);
    if (!in.ok()) return false;
    const std::span<Pixel> row = tile.row(y);
    for (size_t x = 0; x < row.size(); ++x) {
      // The leftmost pixel has the highest bits: with 2 bits each, x = 5 lies in byte 1 at shift
      // 4.
      const unsigned shift = 8 - Bits - x % kPerByte * Bits;
      const unsigned index = packed[x / kPerByte] >> shift & ((1u << Bits) - 1);
      if (index >= palette.size) return false;
      row[x] = palette.colours[index];
    }
  }
  return true;
}

bool decodePackedPalette(ByteReader& in, const PixelBlock& tile, const Palette& palette) {
  if (palette.size == 2) return unpackIndexes<1>(in, tile, palette);
  if (palette.size <= 4) return unpackIndexes<2>(in, tile, palette);
  return unpackIndexes<4>(in, tile, palette);
}

bool decodePlainRuns(ByteReader& in, const PixelBlock& tile) {
  for (RunWriter out(tile); !out.full() && in.ok();) {
    const Pixel colour = in.u16le();
    out.write(colour, readRunLength(in));
  }
  return in.ok();
}

bool decodePaletteRuns(ByteReader& in, const PixelBlock& tile, const Palette& palette) {
  constexpr uint8_t kLengthFollows = 0x80;
  for (RunWriter out(tile); !out.full() && in.ok();) {
    const uint8_t code = in.u8();
    const size_t index = code & ~kLengthFollows;
    if (index >= palette.size) return false;
    out.write(palette.colours[index], code & kLengthFollows ? readRunLength(in) : 1);
  }
  return in.ok();
}

}  // namespace

bool decodeZrleTile(ByteReader& in, const PixelBlock& tile) {
  const uint8_t subencoding = in.u8();
  if (subencoding == kRaw) return tile.copyFrom(in);
  if (subencoding == kSolid) {
    tile.fill(in.u16le());
    return in.ok();
  }
  if (subencoding <= kLargestPackedPalette) {
    return decodePackedPalette(in, tile, Palette(in, subencoding));
  }
  if (subencoding == kPlainRuns) return decodePlainRuns(in, tile);
  if (subencoding >= kSmallestPaletteRuns) {
    return decodePaletteRuns(in, tile, Palette(in, subencoding - kPlainRuns));
  }
  // Left over are 17 to 127 and 129, which have no decoder.
  return false;
}

ZrleDecoder::ZrleDecoder(ServerStream& in) : inflater_(in, "ZRle") {}

void ZrleDecoder::beginRectangle() {
  inflater_.beginBlock();
  inflated_ = {};
  blockEnded_ = false;
}

void ZrleDecoder::inflateMore() {
  const size_t kept = inflated_.remaining();
  copyBytes(inflated_.peek(), window_);
  const size_t size = kept + inflater_.read(std::span(window_).subspan(kept));
  // A short fill means that the block has no more to give, so the remaining tiles must come from
  // what the window holds.
  blockEnded_ = size < window_.size();
  inflated_ = ByteReader(ByteSpan(window_).first(size));
}

bool ZrleDecoder::ZRleDecompress(const PixelBlock& band) {
  for (size_t x = 0; x < band.width; x += kZrleSide) {
    // Topping up before a tile makes room for the largest one, so none runs dry halfway unless the
    // block has ended.
    if (!blockEnded_ && inflated_.remaining() < kMaxTileBytes) inflateMore();
    if (!inflater_.ok() || !decodeZrleTile(inflated_, band.tileAt(x, kZrleSide))) return false;
  }
  return true;
}

}  // namespace zerb::rfb
