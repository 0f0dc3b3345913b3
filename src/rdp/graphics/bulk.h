// Bulk decompression: the four formats in which a server may compress what it sends.
#pragma once

#include <memory>
#include <optional>

#include "base/bytes.h"

namespace zerb {

// The flags byte that comes with every block.
inline constexpr uint8_t kBulkTypeMask = 0x0F;
inline constexpr uint8_t kBulkCompressed = 0x20;
inline constexpr uint8_t kBulkAtFront = 0x40;
inline constexpr uint8_t kBulkFlushed = 0x80;

enum class BulkType : uint8_t { Mppc8K = 0, Mppc64K = 1, Rdp60 = 2, Rdp61 = 3 };

// One format with its history, which runs on from block to block.
class BulkDecompressor {
 public:
  virtual ~BulkDecompressor() = default;

  // The block's bytes, valid until the next call; the block itself without kBulkCompressed.
  // Nothing when it is damaged, after which the history no longer matches the server's.
  virtual std::optional<ByteSpan> decompress(ByteSpan block, uint8_t flags) = 0;
};

// `type` is Mppc8K or Mppc64K.
std::unique_ptr<BulkDecompressor> ZbMppcCreate(BulkType type);
std::unique_ptr<BulkDecompressor> ZbBulk60Create();
std::unique_ptr<BulkDecompressor> ZbBulk61Create();

// A session's one history, shared by slow-path, fast-path and channel data.
class BulkContext {
 public:
  // Decompresses in the format that `flags` names; a change of format starts an empty history.
  // Every block may be passed: one with none of the three flags comes back untouched. The result
  // is valid until the next call, and is nothing for a damaged block or an unknown format.
  std::optional<ByteSpan> ZbComprDecompress(ByteSpan block, uint8_t flags);

 private:
  int type_ = -1;
  std::unique_ptr<BulkDecompressor> decompressor_;
};

}  // namespace zerb
