// RDP 6.1 bulk compression: long matches into a large history (level 1), whose description may in
// turn be compressed with 64 KB MPPC (level 2). See MS-RDPEGDI 3.1.8.2.
#include "rdp/graphics/bulk.h"
#include "rdp/graphics/history.h"

namespace zerb {
namespace {

constexpr size_t kHistorySize = 2'000'000;
constexpr size_t kMatchSize = 8;

constexpr uint8_t kLevel1Compressed = 0x01;
constexpr uint8_t kLevel1NotCompressed = 0x02;
constexpr uint8_t kLevel1AtFront = 0x04;
constexpr uint8_t kLevel2Applied = 0x10;

// A list of matches in output order, then the literals that fill the gaps between them.
bool expandMatches(ByteReader in, gdi::HistoryWriter& out) {
  ByteReader matches = in.nested(in.u16le() * kMatchSize);
  while (!matches.empty()) {
    const size_t length = matches.u16le();
    const size_t outputOffset = matches.u16le();
    const size_t historyOffset = matches.u32le();
    const size_t written = out.written().size();
    if (outputOffset < written) return false;
    if (!out.put(in.bytes(outputOffset - written))) return false;
    if (!out.copyFrom(historyOffset, length)) return false;
  }
  return in.ok() && out.put(in.rest());
}

class Bulk61 final : public BulkDecompressor {
 public:
  std::optional<ByteSpan> decompress(ByteSpan block, uint8_t flags) override {
    if (flags & kBulkFlushed) {
      std::fill(history_.begin(), history_.end(), 0);
      position_ = 0;
    }
    if (!(flags & kBulkCompressed)) return block;

    ByteReader in(block);
    const uint8_t level1Flags = in.u8();
    const uint8_t level2Flags = in.u8();
    if (!in.ok()) return std::nullopt;
    const std::optional<ByteSpan> data =
        level1Flags & kLevel2Applied ? level2_->decompress(in.rest(), level2Flags) : in.rest();
    if (!data) return std::nullopt;
    return undoLevel1(*data, level1Flags);
  }

 private:
  std::optional<ByteSpan> undoLevel1(ByteSpan data, uint8_t flags) {
    if (flags & kLevel1AtFront) position_ = 0;
    gdi::HistoryWriter out(history_, position_);
    if (flags & kLevel1NotCompressed) {
      if (!out.put(data)) return std::nullopt;
    } else if (!(flags & kLevel1Compressed) || !expandMatches(data, out)) {
      return std::nullopt;
    }
    position_ = out.position();
    return out.written();
  }

  const std::unique_ptr<BulkDecompressor> level2_ = ZbMppcCreate(BulkType::Mppc64K);
  Bytes history_ = Bytes(kHistorySize);
  size_t position_ = 0;
};

}  // namespace

std::unique_ptr<BulkDecompressor> ZbBulk61Create() {
  return std::make_unique<Bulk61>();
}

}  // namespace zerb
