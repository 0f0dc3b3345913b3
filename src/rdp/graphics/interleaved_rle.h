// Interleaved run-length coding, which compresses bitmaps of up to 24 bits (MS-RDPBCGR 3.1.9).
#pragma once

#include <span>
#include <vector>

#include "base/bytes.h"

namespace zerb::gdi {

// Decodes width x height pixels into the start of `pixels`, in the order sent and as readPixel
// gives them. The vector grows as needed and never shrinks. False when the data is damaged or
// describes more pixels than the bitmap has; pixels that it leaves out are black.
bool decodeInterleavedRle(ByteSpan data, size_t width, size_t height, int bitsPerPixel,
                          std::vector<uint16_t>& pixels);

}  // namespace zerb::gdi
