// Byte strings, and the bounded reader and writer through which all wire and file formats pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerb {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

// Views of the same memory; they live no longer than their argument.
inline ByteSpan asBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes toBytes(ByteSpan bytes);
void append(Bytes& to, ByteSpan bytes);
// Copies what fits to the start of `to`; the two may overlap. With GCC 12, std::ranges::copy
// between spans moves one byte at a time.
void copyBytes(ByteSpan from, MutableByteSpan to);

// Lower-case digits with no separator.
std::string toHex(ByteSpan bytes);
// Ignores white space; empty on any other stray character or an odd number of digits.
std::optional<Bytes> fromHex(std::string_view hex);

// Reads from memory that it does not own. A read past the end fails the reader for good: that read
// and all later ones give zero or an empty span, so a parser checks ok() once, when it is done.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(ByteSpan data) : data_(data) {}
  ByteReader(const Bytes& data) : data_(data) {}

  bool ok() const { return ok_; }
  bool empty() const { return remaining() == 0; }
  size_t remaining() const { return data_.size() - position_; }
  size_t position() const { return position_; }

  // Marks the input as bad, for a parser that finds a value it cannot accept.
  void fail() {
    ok_ = false;
    position_ = data_.size();
  }

  uint8_t u8() { return little<uint8_t>(); }
  uint16_t u16le() { return little<uint16_t>(); }
  uint32_t u24le() { return little<uint32_t, 3>(); }
  uint32_t u32le() { return little<uint32_t>(); }
  uint64_t u64le() { return little<uint64_t>(); }
  uint16_t u16be() { return big<uint16_t>(); }
  uint32_t u32be() { return big<uint32_t>(); }
  uint64_t u64be() { return big<uint64_t>(); }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  int16_t i16le() { return static_cast<int16_t>(u16le()); }
  int32_t i32le() { return static_cast<int32_t>(u32le()); }
  int32_t i32be() { return static_cast<int32_t>(u32be()); }

  ByteSpan bytes(size_t count) {
    if (!has(count)) return {};
    position_ += count;
    return data_.subspan(position_ - count, count);
  }
  std::string_view text(size_t count) { return asText(bytes(count)); }
  ByteSpan rest() { return bytes(remaining()); }
  void skip(size_t count) { bytes(count); }

  // The unread bytes, left unread.
  ByteSpan peek() const { return data_.subspan(position_); }

  // Takes the next `count` bytes as a reader of their own. When they are missing both readers fail;
  // a later failure of the nested reader does not touch this one.
  ByteReader nested(size_t count) {
    ByteReader inner(bytes(count));
    inner.ok_ = ok_;
    return inner;
  }

  // A reader over `count` bytes at `offset` from the start, for formats that point into themselves.
  // It is failed when the range lies outside; this reader does not move.
  ByteReader at(size_t offset, size_t count) const {
    ByteReader whole(data_);
    whole.skip(offset);
    return whole.nested(count);
  }

 private:
  bool has(size_t count) {
    if (count <= remaining()) [[likely]]
      return true;
    fail();
    return false;
  }

  template <typename T, size_t Size = sizeof(T)>
  T little() {
    if (!has(Size)) return 0;
    T value = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < Size; ++i) value |= static_cast<T>(T{data_[position_ + i]} << (8 * i));
    position_ += Size;
    return value;
  }

  template <typename T>
  T big() {
    if (!has(sizeof(T))) return 0;
    T value = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(T); ++i)
      value = static_cast<T>(value << 8 | data_[position_ + i]);
    position_ += sizeof(T);
    return value;
  }

  ByteSpan data_;
  size_t position_ = 0;
  bool ok_ = true;
};

// Builds a message in a growing buffer. clear() keeps the capacity, so a writer that is reused
// stops allocating. Calls chain: `out.u16le(type).u16le(length).bytes(body)`.
class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(size_t capacity) { data_.reserve(capacity); }

  ByteWriter& u8(uint8_t value) { return little(value, 1); }
  ByteWriter& u16le(uint16_t value) { return little(value, 2); }
  ByteWriter& u32le(uint32_t value) { return little(value, 4); }
  ByteWriter& u64le(uint64_t value) { return little(value, 8); }
  ByteWriter& u16be(uint16_t value) { return big(value, 2); }
  ByteWriter& u32be(uint32_t value) { return big(value, 4); }
  ByteWriter& u64be(uint64_t value) { return big(value, 8); }
  ByteWriter& i16le(int16_t value) { return u16le(static_cast<uint16_t>(value)); }
  ByteWriter& i32le(int32_t value) { return u32le(static_cast<uint32_t>(value)); }
  ByteWriter& i32be(int32_t value) { return u32be(static_cast<uint32_t>(value)); }
  ByteWriter& bytes(ByteSpan bytes);
  ByteWriter& text(std::string_view text) { return bytes(asBytes(text)); }
  ByteWriter& zeros(size_t count);
  // Pads with zeros until the size is a multiple of `boundary`.
  ByteWriter& align(size_t boundary);

  // Overwrite a field written earlier, such as a length that was not known yet.
  void patchU8(size_t offset, uint8_t value) { patchLittle(offset, value, 1); }
  void patchU16le(size_t offset, uint16_t value) { patchLittle(offset, value, 2); }
  void patchU32le(size_t offset, uint32_t value) { patchLittle(offset, value, 4); }
  void patchU16be(size_t offset, uint16_t value) { patchBig(offset, value, 2); }
  void patchU32be(size_t offset, uint32_t value) { patchBig(offset, value, 4); }

  size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  void clear() { data_.clear(); }
  ByteSpan span() const { return data_; }
  MutableByteSpan mutableSpan() { return data_; }
  // Hands the buffer over and leaves the writer empty.
  Bytes take() { return std::exchange(data_, {}); }

 private:
  ByteWriter& little(uint64_t value, size_t size);
  ByteWriter& big(uint64_t value, size_t size);
  void patchLittle(size_t offset, uint64_t value, size_t size);
  void patchBig(size_t offset, uint64_t value, size_t size);

  Bytes data_;
};

}  // namespace zerb
