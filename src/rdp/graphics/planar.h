// The planar codec, which compresses 32-bit bitmaps one colour plane at a time (MS-RDPEGDI 3.1.9).
#pragma once

#include <array>
#include <span>

#include "base/bytes.h"

namespace zerb::gdi {

class PlanarDecoder {
 public:
  // Decodes into the first width x height `pixels`, as RGB555 in the order sent. False when the
  // data is damaged.
  bool decode(ByteSpan data, size_t width, size_t height, std::span<uint16_t> pixels);

 private:
  // Red, green and blue; or luma, orange chroma and green chroma.
  std::array<Bytes, 3> planes_;
};

}  // namespace zerb::gdi
