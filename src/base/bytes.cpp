/*
 * Copies byte strings, converts them to and from hexadecimal text, and does the writer's growing
 * and patching. The writer's fixed-width numbers all pass through little or big, and later
 * corrections through patchLittle or patchBig, which never lengthen the buffer.
 */
#include "base/bytes.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"

namespace zerb {

Bytes toBytes(ByteSpan bytes) {
  return {bytes.begin(), bytes.end()};
}

void copyBytes(ByteSpan from, MutableByteSpan to) {
  const size_t count = std::min(from.size(), to.size());
  // An empty span may hold a null pointer, which memmove must not be given even for zero bytes.
  if (count > 0) std::memmove(to.data(), from.data(), count);
}

void append(Bytes& to, ByteSpan bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

std::string toHex(ByteSpan bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::optional<Bytes> fromHex(std::string_view hex) {
  std::string digits(hex);
  // Done before the count and the pairing, so "4 d" reads as the one byte 0x4D.
  std::erase_if(digits, isAsciiSpace);
  if (digits.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const auto byte = parseNumber<uint8_t>(std::string_view(digits).substr(i, 2), 16);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
  }
  // Empty input arrives here too and gives an empty byte string, not nullopt.
  return bytes;
}

ByteWriter& ByteWriter::bytes(ByteSpan bytes) {
  append(data_, bytes);
  return *this;
}

ByteWriter& ByteWriter::zeros(size_t count) {
  data_.resize(data_.size() + count);
  return *this;
}

ByteWriter& ByteWriter::align(size_t boundary) {
  // The outer remainder turns a whole boundary into no padding: for 4, size 5 adds 3 and size 8
  // adds none. The boundary must not be zero.
  return zeros((boundary - size() % boundary) % boundary);
}

ByteWriter& ByteWriter::little(uint64_t value, size_t size) {
  // Lowest byte first: 0x1234 in two bytes is 34 12.
  for (size_t i = 0; i < size; ++i) data_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

ByteWriter& ByteWriter::big(uint64_t value, size_t size) {
  // Testing before the decrement lets the unsigned index reach 0 and stop.
  for (size_t i = size; i-- > 0;) data_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

void ByteWriter::patchLittle(size_t offset, uint64_t value, size_t size) {
  // at() throws if the field was not written earlier.
  for (size_t i = 0; i < size; ++i) data_.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void ByteWriter::patchBig(size_t offset, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i)
    data_.at(offset + size - 1 - i) = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace zerb
