#include "rdp/graphics/interleaved_rle.h"

#include <algorithm>

#include "rdp/graphics/pixels.h"

namespace zerb::gdi {
namespace {

enum class Run : uint8_t {
  Invalid,
  Background,  // the pixels of the row before
  Foreground,  // those pixels XOR the foreground colour
  Masked,      // one bit a pixel chooses between the two
  Color,
  Literal,
  Dithered,  // two colours in turn; the length counts pairs
  FixedMask1,
  FixedMask2,
  White,
  Black,
};

enum class LengthIn : uint8_t { Header, NextByte, NextWord };

// What a header byte means. A length that follows it is added to `length`.
struct Code {
  Run run = Run::Invalid;
  bool setsForeground = false;
  LengthIn lengthIn = LengthIn::Header;
  uint8_t length = 0;
};

// A header whose low `bits` hold the length, or zero when the next byte does.
constexpr Code shortCode(Run run, bool setsForeground, unsigned header, unsigned bits) {
  const unsigned length = header & ((1u << bits) - 1);
  const bool masked = run == Run::Masked;
  if (length == 0)
    return {run, setsForeground, LengthIn::NextByte, uint8_t(masked ? 1 : 1 << bits)};
  return {run, setsForeground, LengthIn::Header, uint8_t(masked ? length * 8 : length)};
}

constexpr std::array<Code, 256> makeCodes() {
  constexpr std::array kRegular{Run::Background, Run::Foreground, Run::Masked, Run::Color,
                                Run::Literal};
  constexpr std::array kLite{Run::Foreground, Run::Masked, Run::Dithered};

  std::array<Code, 256> codes{};
  for (unsigned i = 0; i < kRegular.size(); ++i) {
    for (unsigned low = 0; low < 32; ++low) {
      codes[i << 5 | low] = shortCode(kRegular[i], false, low, 5);
    }
    codes[0xF0 + i] = {kRegular[i], false, LengthIn::NextWord};
  }
  for (unsigned i = 0; i < kLite.size(); ++i) {
    const bool setsForeground = kLite[i] != Run::Dithered;
    for (unsigned low = 0; low < 16; ++low) {
      codes[(0xC + i) << 4 | low] = shortCode(kLite[i], setsForeground, low, 4);
    }
    codes[0xF6 + i] = {kLite[i], setsForeground, LengthIn::NextWord};
  }
  codes[0xF9] = {Run::FixedMask1, false, LengthIn::Header, 8};
  codes[0xFA] = {Run::FixedMask2, false, LengthIn::Header, 8};
  codes[0xFD] = {Run::White, false, LengthIn::Header, 1};
  codes[0xFE] = {Run::Black, false, LengthIn::Header, 1};
  return codes;
}

constexpr std::array<Code, 256> kCodes = makeCodes();
constexpr std::array<uint8_t, 1> kFixedMask1{0x03};
constexpr std::array<uint8_t, 1> kFixedMask2{0x05};

// Runs are written in whole groups, so the buffer reaches one group past the bitmap. What a run
// writes beyond its end, the next run overwrites.
template <int BitsPerPixel>
class Decoder {
 public:
  Decoder(ByteSpan data, size_t width, std::span<uint16_t> buffer)
      : in_(data), width_(width), end_(buffer.size() - kGroupSize), out_(buffer) {}

  bool decode() {
    while (!in_.empty()) {
      // A run that begins in the first row counts as part of it to its end.
      if (firstRow_ && position_ >= width_) firstRow_ = afterBackground_ = false;

      const Code code = kCodes[in_.u8()];
      const size_t length = readLength(code);
      if (code.run == Run::Invalid || length > end_ - position_) return false;
      if (code.setsForeground) foreground_ = readPixel<BitsPerPixel>(in_);
      write(code.run, length);
      position_ += length;
      afterBackground_ = code.run == Run::Background;
    }
    fill(end_ - position_, 0, 0);
    return in_.ok();
  }

 private:
  static constexpr uint16_t kWhite = BitsPerPixel == 8 ? 0xFF : 0x7FFF;

  size_t readLength(Code code) {
    size_t length = code.length;
    if (code.lengthIn == LengthIn::NextByte) length += in_.u8();
    if (code.lengthIn == LengthIn::NextWord) length += in_.u16le();
    return code.run == Run::Dithered ? 2 * length : length;
  }

  void write(Run run, size_t length) {
    switch (run) {
      case Run::Background: return writeBackground(length);
      case Run::Foreground: return xorRowBefore(position_, length, foreground_);
      case Run::Masked: return writeMasked(in_.bytes((length + 7) / 8));
      case Run::FixedMask1: return writeMasked(kFixedMask1);
      case Run::FixedMask2: return writeMasked(kFixedMask2);
      case Run::Literal: return readPixels<BitsPerPixel>(in_, out_.subspan(position_, length));
      case Run::White: return fill(length, kWhite, kWhite);
      case Run::Black:
      case Run::Invalid: return fill(length, 0, 0);
      case Run::Color:
      case Run::Dithered: {
        const uint16_t first = readPixel<BitsPerPixel>(in_);
        return fill(length, first, run == Run::Color ? first : readPixel<BitsPerPixel>(in_));
      }
    }
  }

  // Two background runs in a row stand for one foreground pixel between them.
  void writeBackground(size_t length) {
    size_t at = position_;
    if (afterBackground_ && length > 0) {
      out_[at] = pixelBefore(at) ^ foreground_;
      ++at;
      --length;
    }
    xorRowBefore(at, length, 0);
  }

  void xorRowBefore(size_t at, size_t length, uint16_t color) {
    const size_t end = at + length;
    if (width_ < kGroupSize) {
      for (; at < end; ++at) out_[at] = pixelBefore(at) ^ color;
      return;
    }
    for (; at < end; at += kGroupSize) store(at, groupBefore(at) ^ color);
  }

  void writeMasked(ByteSpan masks) {
    constexpr PixelGroup kBits = {1, 2, 4, 8, 16, 32, 64, 128};
    size_t at = position_;
    for (const uint8_t mask : masks) {
      const PixelGroup colors = PixelGroup((kBits & mask) != 0) & foreground_;
      if (width_ < kGroupSize) {
        for (size_t i = 0; i < kGroupSize; ++i) out_[at + i] = pixelBefore(at + i) ^ colors[i];
      } else {
        store(at, groupBefore(at) ^ colors);
      }
      at += kGroupSize;
    }
  }

  void fill(size_t length, uint16_t even, uint16_t odd) {
    const PixelGroup group = {even, odd, even, odd, even, odd, even, odd};
    const size_t end = position_ + length;
    for (size_t at = position_; at < end; at += kGroupSize) store(at, group);
  }

  uint16_t pixelBefore(size_t at) const { return firstRow_ ? 0 : out_[at - width_]; }

  PixelGroup groupBefore(size_t at) const {
    PixelGroup group{};
    if (!firstRow_) std::memcpy(&group, &out_[at - width_], sizeof group);
    return group;
  }

  void store(size_t at, PixelGroup group) { std::memcpy(&out_[at], &group, sizeof group); }

  ByteReader in_;
  const size_t width_;
  const size_t end_;
  const std::span<uint16_t> out_;
  size_t position_ = 0;
  uint16_t foreground_ = kWhite;
  bool firstRow_ = true;
  bool afterBackground_ = false;
};

}  // namespace

// Flattened so that the decoder's state stays in registers.
[[gnu::flatten]] bool decodeInterleavedRle(ByteSpan data, size_t width, size_t height,
                                           int bitsPerPixel, std::vector<uint16_t>& pixels) {
  const size_t size = width * height + kGroupSize;
  if (pixels.size() < size) pixels.resize(size);
  return withColorDepth(bitsPerPixel, [&](auto depth) {
    return Decoder<depth>(data, width, std::span(pixels).first(size)).decode();
  });
}

}  // namespace zerb::gdi
