#include "rdp/graphics/bulk.h"

#include "desktop/error_log.h"

namespace zerb {
namespace {

std::unique_ptr<BulkDecompressor> createDecompressor(BulkType type) {
  switch (type) {
    case BulkType::Mppc8K:
      client_ui_printf("RDP: Decompression type is MPPC-8K\n");
      return ZbMppcCreate(type);
    case BulkType::Mppc64K:
      client_ui_printf("RDP: Decompression type is MPPC-64K\n");
      return ZbMppcCreate(type);
    case BulkType::Rdp60:
      client_ui_printf("RDP: Decompression type is RDP 6.0 Bulk\n");
      return ZbBulk60Create();
    case BulkType::Rdp61:
      client_ui_printf("RDP: Decompression type is RDP 6.1 Bulk\n");
      return ZbBulk61Create();
  }
  return nullptr;
}

}  // namespace

std::optional<ByteSpan> BulkContext::ZbComprDecompress(ByteSpan block, uint8_t flags) {
  if (!(flags & (kBulkCompressed | kBulkAtFront | kBulkFlushed))) return block;

  const int type = flags & kBulkTypeMask;
  if (type != type_) {
    type_ = type;
    decompressor_ = createDecompressor(static_cast<BulkType>(type));
  }
  if (!decompressor_) return std::nullopt;
  return decompressor_->decompress(block, flags);
}

}  // namespace zerb
