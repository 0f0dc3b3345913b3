// RDP 6.0 bulk compression: matches and literals in two fixed Huffman codes (MS-RDPEGDI 3.1.8.1).
#include <array>

#include "rdp/graphics/bit_reader.h"
#include "rdp/graphics/bulk.h"
#include "rdp/graphics/history.h"

namespace zerb {
namespace {

using Bits = gdi::BitReader<gdi::BitOrder::LowFirst>;

constexpr size_t kHistorySize = 65536;
constexpr size_t kKeptAtFront = 32768;

// The main code: literals, then these.
constexpr unsigned kEndSymbol = 256;
constexpr unsigned kFirstOffsetSymbol = 257;
constexpr unsigned kFirstCacheSymbol = 289;

// clang-format off
constexpr std::array<uint8_t, 293> kMainCodeLengths = {
    6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 9, 8, 9, 9, 9, 9,
    8, 8, 9, 9, 9, 9, 9, 9, 8, 9, 9, 10, 9, 9, 9, 9, 9, 9, 9, 10, 9, 10, 10, 10,
    9, 9, 10, 9, 10, 9, 10, 9, 9, 9, 10, 10, 9, 10, 9, 9, 8, 9, 9, 9, 9, 10, 10, 10,
    9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 10, 10, 10, 10, 10, 10, 10, 9, 10, 10, 10, 10, 10, 10,
    8, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9, 10, 10, 10, 10, 10, 10, 10,
    9, 10, 10, 10, 10, 10, 10, 9, 7, 9, 9, 10, 9, 10, 10, 10, 9, 10, 10, 10, 10, 10, 10, 10,
    9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 13, 10, 10, 10, 10, 10, 10, 11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    9, 10, 10, 10, 10, 10, 9, 10, 10, 10, 10, 10, 9, 10, 10, 10, 9, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9, 10,
    8, 9, 9, 10, 9, 10, 10, 10, 9, 10, 10, 10, 9, 9, 8, 7, 13, 13, 7, 7, 10, 7, 7, 6,
    6, 6, 6, 5, 6, 6, 6, 5, 6, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    8, 5, 6, 7, 7};

constexpr std::array<uint8_t, 32> kOffsetExtraBits = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<uint16_t, 32> kOffsetBases = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};

constexpr std::array<uint8_t, 32> kLengthCodeLengths = {
    4, 2, 3, 4, 3, 4, 4, 5, 4, 5, 5, 6, 6, 7, 7, 8, 7, 8, 8, 9, 9, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
constexpr std::array<uint8_t, 30> kLengthExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 6, 6, 8, 8, 14, 14};
constexpr std::array<uint16_t, 30> kLengthBases = {
    2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 22, 26, 30,
    34, 42, 50, 58, 66, 82, 98, 114, 130, 194, 258, 514, 2, 2};
// clang-format on

// Decodes a canonical Huffman code, stored bit-reversed, by looking up its longest length at once.
template <unsigned MaxBits>
class HuffmanTable {
 public:
  static constexpr unsigned kInvalid = 0xFFF;

  explicit HuffmanTable(ByteSpan codeLengths) {
    unsigned code = 0;
    for (unsigned length = 1; length <= MaxBits; ++length, code <<= 1) {
      for (unsigned symbol = 0; symbol < codeLengths.size(); ++symbol) {
        if (codeLengths[symbol] == length) add(code++, length, symbol);
      }
    }
  }

  unsigned decode(Bits& bits) const {
    const Entry entry = entries_[bits.peek(MaxBits)];
    bits.skip(entry.length);
    return entry.symbol;
  }

 private:
  struct Entry {
    uint16_t symbol : 12 = kInvalid;
    uint16_t length : 4 = 0;
  };

  void add(unsigned code, unsigned length, unsigned symbol) {
    unsigned reversed = 0;
    for (unsigned bit = 0; bit < length; ++bit) reversed = reversed << 1 | (code >> bit & 1);
    for (unsigned index = reversed; index < entries_.size(); index += 1u << length) {
      entries_[index].symbol = symbol;
      entries_[index].length = length;
    }
  }

  std::array<Entry, 1u << MaxBits> entries_;
};

class Bulk60 final : public BulkDecompressor {
 public:
  std::optional<ByteSpan> decompress(ByteSpan block, uint8_t flags) override {
    if (flags & kBulkFlushed) {
      flush();
    } else if ((flags & kBulkAtFront) && !slideToFront()) {
      return std::nullopt;
    }
    if (!(flags & kBulkCompressed)) return block;

    Bits bits(block);
    gdi::HistoryWriter out(history_, position_);
    for (;;) {
      bits.refill();
      const unsigned symbol = mainCode_.decode(bits);
      if (bits.remaining() < 0) return std::nullopt;
      if (symbol == kEndSymbol) break;
      const bool done = symbol < kEndSymbol ? out.put(uint8_t(symbol)) : copy(symbol, bits, out);
      if (!done) return std::nullopt;
    }
    position_ = out.position();
    return out.written();
  }

 private:
  void flush() {
    std::fill(history_.begin(), history_.end(), 0);
    position_ = 0;
    recentOffsets_ = {};
  }

  bool slideToFront() {
    if (position_ < kKeptAtFront) return false;
    std::memmove(history_.data(), &history_[position_ - kKeptAtFront], kKeptAtFront);
    std::fill(history_.begin() + kKeptAtFront, history_.end(), 0);
    position_ = kKeptAtFront;
    return true;
  }

  bool copy(unsigned symbol, Bits& bits, gdi::HistoryWriter& out) {
    if (symbol >= kMainCodeLengths.size()) return false;
    if (symbol >= kFirstCacheSymbol) {
      std::swap(recentOffsets_[0], recentOffsets_[symbol - kFirstCacheSymbol]);
    } else {
      const unsigned slot = symbol - kFirstOffsetSymbol;
      const unsigned offset = kOffsetBases[slot] + bits.take(kOffsetExtraBits[slot]) - 1;
      recentOffsets_ = {offset, recentOffsets_[0], recentOffsets_[1], recentOffsets_[2]};
    }

    const unsigned slot = lengthCode_.decode(bits);
    if (slot >= kLengthBases.size()) return false;
    return out.copyBack(recentOffsets_[0], kLengthBases[slot] + bits.take(kLengthExtraBits[slot]));
  }

  const HuffmanTable<13> mainCode_{kMainCodeLengths};
  const HuffmanTable<9> lengthCode_{kLengthCodeLengths};
  Bytes history_ = Bytes(kHistorySize);
  size_t position_ = 0;
  std::array<unsigned, 4> recentOffsets_{};
};

}  // namespace

std::unique_ptr<BulkDecompressor> ZbBulk60Create() {
  return std::make_unique<Bulk60>();
}

}  // namespace zerb
