// MPPC with a history of 8 KB or 64 KB (MS-RDPBCGR 3.1.8).
#include <array>

#include "rdp/graphics/bit_reader.h"
#include "rdp/graphics/bulk.h"
#include "rdp/graphics/history.h"

namespace zerb {
namespace {

using Bits = gdi::BitReader<gdi::BitOrder::HighFirst>;

struct OffsetCode {
  uint8_t prefixBits;
  uint8_t valueBits;
  uint16_t base;
};

struct MppcFormat {
  size_t historySize;
  unsigned longestLengthPrefix;
  // By the number of ones that the code starts with: two, three, four, five or more.
  std::array<OffsetCode, 4> offsets;
};

constexpr MppcFormat k8K{8192, 11, {{{3, 13, 320}, {4, 8, 64}, {4, 6, 0}, {4, 6, 0}}}};
constexpr MppcFormat k64K{65536, 14, {{{3, 16, 2368}, {4, 11, 320}, {5, 8, 64}, {5, 6, 0}}}};

class Mppc final : public BulkDecompressor {
 public:
  explicit Mppc(const MppcFormat& format) : format_(format), history_(format.historySize) {}

  // Flattened so that the reader and the writer stay in registers.
  [[gnu::flatten]] std::optional<ByteSpan> decompress(ByteSpan block, uint8_t flags) override {
    if (flags & kBulkFlushed) std::fill(history_.begin(), history_.end(), 0);
    if (flags & (kBulkFlushed | kBulkAtFront)) position_ = 0;
    if (!(flags & kBulkCompressed)) return block;

    Bits bits(block);
    gdi::HistoryWriter out(history_, position_);
    // No token is shorter than a byte, so less than that is padding.
    while (bits.remaining() >= 8) {
      bits.refill();
      const bool decoded = startsCopy(bits) ? decodeCopy(bits, out) : decodeLiterals(bits, out);
      if (!decoded) return std::nullopt;
    }
    if (bits.remaining() < 0) return std::nullopt;
    position_ = out.position();
    return out.written();
  }

 private:
  static bool startsCopy(const Bits& bits) { return bits.peek(2) == 0b11; }

  // 0 and seven bits is a byte below 0x80; 10 and seven bits is one of the others.
  static bool decodeLiterals(Bits& bits, gdi::HistoryWriter& out) {
    constexpr int kLiteralsPerRefill = 6;
    for (int count = 0; count < kLiteralsPerRefill; ++count) {
      const unsigned high = bits.peek(1);
      if (!out.put(uint8_t(high << 7 | (bits.take(8 + high) & 0x7F)))) return false;
      if (startsCopy(bits) || bits.remaining() < 8) break;
    }
    return true;
  }

  bool decodeCopy(Bits& bits, gdi::HistoryWriter& out) const {
    const OffsetCode code = format_.offsets[std::min(bits.leadingOnes(), 5u) - 2];
    bits.skip(code.prefixBits);
    const size_t distance = code.base + bits.take(code.valueBits);

    // 0 is a length of 3; n ones and a zero are followed by n + 1 bits that add to 2^(n + 1).
    const unsigned prefix = bits.leadingOnes();
    if (prefix > format_.longestLengthPrefix) return false;
    bits.skip(prefix + 1);
    const size_t longer = (size_t{2} << prefix) + bits.peek(prefix + 1);
    bits.skip(prefix == 0 ? 0 : prefix + 1);
    return out.copyBack(distance, prefix == 0 ? 3 : longer);
  }

  const MppcFormat format_;
  Bytes history_;
  size_t position_ = 0;
};

}  // namespace

std::unique_ptr<BulkDecompressor> ZbMppcCreate(BulkType type) {
  return std::make_unique<Mppc>(type == BulkType::Mppc8K ? k8K : k64K);
}

}  // namespace zerb
