#include "rdp/graphics/planar.h"

#include <algorithm>

#include "rdp/graphics/pixels.h"

namespace zerb::gdi {
namespace {

constexpr uint8_t kColorLossMask = 0x07;
constexpr uint8_t kChromaSubsampled = 0x08;
constexpr uint8_t kRunLengthCoded = 0x10;
constexpr uint8_t kNoAlpha = 0x20;

// Segments of literal values, each followed by a run of its last value.
void readCodedRow(ByteReader& in, MutableByteSpan row) {
  uint8_t last = 0;
  while (!row.empty() && in.ok()) {
    const uint8_t control = in.u8();
    size_t literals = control >> 4;
    size_t run = control & 0x0F;
    // Runs of one or two are pointless, so these values stand for long runs.
    if (run == 1 || run == 2) run = 16 * run + std::exchange(literals, 0);
    if (literals + run > row.size()) return in.fail();

    for (size_t i = 0; i < literals; ++i) row[i] = last = in.u8();
    std::fill_n(row.begin() + literals, run, last);
    row = row.subspan(literals + run);
  }
}

void readCodedPlane(ByteReader& in, size_t width, MutableByteSpan plane) {
  for (size_t start = 0; start < plane.size() && in.ok(); start += width) {
    readCodedRow(in, plane.subspan(start, width));
    if (start == 0) continue;
    // Later rows are differences from the row before, with the sign in the lowest bit.
    for (size_t i = start; i < start + width; ++i) {
      plane[i] = uint8_t(plane[i - width] + (plane[i] >> 1 ^ -(plane[i] & 1)));
    }
  }
}

void readPlane(ByteReader& in, uint8_t header, size_t width, size_t height, Bytes& plane) {
  if (header & kRunLengthCoded) {
    plane.resize(width * height);
    readCodedPlane(in, width, plane);
  } else {
    const ByteSpan values = in.bytes(width * height);
    plane.assign(values.begin(), values.end());
  }
}

uint16_t fromLumaChroma(int luma, int orange, int green) {
  const auto clamp = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
  return rgb555(clamp(luma + orange - green), clamp(luma + green), clamp(luma - orange - green));
}

}  // namespace

bool PlanarDecoder::decode(ByteSpan data, size_t width, size_t height, std::span<uint16_t> pixels) {
  ByteReader in(data);
  const uint8_t header = in.u8();
  const int colorLoss = header & kColorLossMask;
  const size_t chromaShift = header & kChromaSubsampled ? 1 : 0;
  if (chromaShift && !colorLoss) return false;
  const size_t chromaWidth = (width + chromaShift) >> chromaShift;
  const size_t chromaHeight = (height + chromaShift) >> chromaShift;

  auto& [first, second, third] = planes_;
  // The desktop is opaque, so the alpha plane is read only to get past it.
  if (!(header & kNoAlpha)) readPlane(in, header, width, height, first);
  readPlane(in, header, width, height, first);
  readPlane(in, header, chromaWidth, chromaHeight, second);
  readPlane(in, header, chromaWidth, chromaHeight, third);
  if (!in.ok()) return false;

  if (!colorLoss) {
    for (size_t i = 0; i < width * height; ++i) pixels[i] = rgb555(first[i], second[i], third[i]);
    return true;
  }
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      const size_t chroma = (y >> chromaShift) * chromaWidth + (x >> chromaShift);
      pixels[y * width + x] =
          fromLumaChroma(first[y * width + x], int8_t(second[chroma] << (colorLoss - 1)),
                         int8_t(third[chroma] << (colorLoss - 1)));
    }
  }
  return true;
}

}  // namespace zerb::gdi
