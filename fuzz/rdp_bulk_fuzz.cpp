// The bulk decompressors: a format, then blocks that each have a flags byte and a length byte.
#include "rdp/graphics/bulk.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(ByteSpan(data, size));
  const uint8_t type = in.u8() & 0x03;
  BulkContext bulk;
  while (!in.empty()) {
    const uint8_t flags = (in.u8() & ~kBulkTypeMask) | type;
    // Copied, so that the sanitizer sees every byte of the result.
    if (const auto result = bulk.ZbComprDecompress(in.bytes(in.u8()), flags)) toBytes(*result);
  }
  return 0;
}
