// The server's pixel formats, and their conversion to the surface's RGB555.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/bytes.h"

namespace zerb::gdi {

// The RGB555 value of each index of an 8-bit picture.
using Palette = std::array<uint16_t, 256>;

constexpr bool isColorDepth(int bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 15 || bitsPerPixel == 16 || bitsPerPixel == 24 ||
         bitsPerPixel == 32;
}

constexpr size_t bytesPerPixel(int bitsPerPixel) {
  return size_t(bitsPerPixel + 7) / 8;
}

constexpr uint16_t rgb555(uint8_t red, uint8_t green, uint8_t blue) {
  return uint16_t((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
}

// Reads one pixel of a bitmap as RGB555; at 8 bits it stays a palette index.
//
// Every conversion only selects bits, so it commutes with the XOR that run-length coding applies.
// That lets the decoder convert a run's colour once instead of each of its pixels.
template <int BitsPerPixel>
uint16_t readPixel(ByteReader& in) {
  if constexpr (BitsPerPixel == 8) {
    return in.u8();
  } else if constexpr (BitsPerPixel == 15) {
    return in.u16le() & 0x7FFF;
  } else if constexpr (BitsPerPixel == 16) {
    const uint16_t pixel = in.u16le();
    return (pixel >> 1 & 0x7FE0) | (pixel & 0x1F);
  } else {
    const uint32_t pixel = BitsPerPixel == 24 ? in.u24le() : in.u32le();
    return rgb555(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel));
  }
}

// Eight pixels that the compiler treats as one vector register.
using PixelGroup = uint16_t __attribute__((vector_size(16)));
inline constexpr size_t kGroupSize = sizeof(PixelGroup) / sizeof(uint16_t);

// Fills `out` with the next pixels of `in`, as readPixel gives them.
template <int BitsPerPixel>
void readPixels(ByteReader& in, std::span<uint16_t> out) {
  ByteReader pixels = in.nested(out.size() * bytesPerPixel(BitsPerPixel));
  size_t done = 0;
  if constexpr (bytesPerPixel(BitsPerPixel) == 2 && std::endian::native == std::endian::little) {
    for (; pixels.remaining() >= sizeof(PixelGroup); done += kGroupSize) {
      PixelGroup group;
      std::memcpy(&group, pixels.bytes(sizeof group).data(), sizeof group);
      group = BitsPerPixel == 15 ? group & 0x7FFF : (group >> 1 & 0x7FE0) | (group & 0x1F);
      std::memcpy(&out[done], &group, sizeof group);
    }
  }
  for (; done < out.size(); ++done) out[done] = readPixel<BitsPerPixel>(pixels);
}

// Calls `action` with the depth as a compile-time constant. False for a depth that does not exist.
template <typename Action>
bool withColorDepth(int bitsPerPixel, Action action) {
  switch (bitsPerPixel) {
    case 8: return action(std::integral_constant<int, 8>());
    case 15: return action(std::integral_constant<int, 15>());
    case 16: return action(std::integral_constant<int, 16>());
    case 24: return action(std::integral_constant<int, 24>());
    case 32: return action(std::integral_constant<int, 32>());
    default: return false;
  }
}

// The colours of a session: its depth and, at 8 bits, its palette.
struct ColorSpace {
  int bitsPerPixel = 16;
  Palette palette{};

  // The RGB555 value of a drawing order's three colour bytes, which are red first at 24 bits and
  // more, and otherwise begin with a pixel.
  uint16_t orderColor(uint32_t color) const {
    const std::array bytes{uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)};
    ByteReader in{ByteSpan(bytes)};
    switch (bitsPerPixel) {
      case 8: return palette[readPixel<8>(in)];
      case 15: return readPixel<15>(in);
      case 16: return readPixel<16>(in);
      default: return rgb555(bytes[0], bytes[1], bytes[2]);
    }
  }
};

}  // namespace zerb::gdi
