#include "crypto/ber.h"

#include <bit>

namespace zerb::ber {
namespace {

constexpr uint8_t kLongTag = 0x1F;
constexpr uint8_t kLongForm = 0x80;
constexpr size_t kMaxLengthBytes = 4;
constexpr size_t kMaxIntegerBytes = 5;

void appendBigEndian(Bytes& out, uint64_t value, size_t width) {
  while (width-- > 0) out.push_back(static_cast<uint8_t>(value >> (8 * width)));
}

void appendHeader(Bytes& out, Tag tag, size_t length) {
  appendBigEndian(out, tag, tag > 0xFF ? 2 : 1);
  if (length < kLongForm) {
    out.push_back(static_cast<uint8_t>(length));
    return;
  }
  const size_t width = (std::bit_width(length) + 7) / 8;
  out.push_back(static_cast<uint8_t>(kLongForm + width));
  appendBigEndian(out, length, width);
}

Bytes number(Tag tag, uint32_t value, size_t width) {
  Bytes out;
  appendHeader(out, tag, width);
  appendBigEndian(out, value, width);
  return out;
}

}  // namespace

Header readHeader(ByteReader& in) {
  Header header{.tag = in.u8()};
  if ((header.tag & kLongTag) == kLongTag) {
    const uint8_t number = in.u8();
    if (number & kLongForm) in.fail();
    header.tag = static_cast<Tag>(header.tag << 8 | number);
  }
  const uint8_t first = in.u8();
  if (first < kLongForm) {
    header.length = first;
  } else {
    const size_t width = extraLengthBytes(first);
    if (width == 0 || width > kMaxLengthBytes) in.fail();
    for (size_t i = 0; i < width && in.ok(); ++i) header.length = header.length << 8 | in.u8();
  }
  return in.ok() ? header : Header{};
}

size_t extraLengthBytes(uint8_t first) {
  return first < kLongForm ? 0 : first - kLongForm;
}

Tag peekTag(ByteReader in) {
  return readHeader(in).tag;
}

ByteReader enter(ByteReader& in, Tag tag) {
  const Header header = readHeader(in);
  if (header.tag != tag) in.fail();
  return in.nested(header.length);
}

ByteReader descend(ByteReader in, std::initializer_list<Tag> path) {
  for (const Tag tag : path) in = enter(in, tag);
  return in;
}

void skip(ByteReader& in) {
  in.skip(readHeader(in).length);
}

ByteSpan readBytes(ByteReader& in, Tag tag) {
  return enter(in, tag).rest();
}

uint32_t readInteger(ByteReader& in, Tag tag) {
  const ByteSpan contents = readBytes(in, tag);
  if (contents.empty() || contents.size() > kMaxIntegerBytes) {
    in.fail();
    return 0;
  }
  uint32_t value = 0;
  for (const uint8_t byte : contents) value = value << 8 | byte;
  return value;
}

ByteReader findField(ByteReader fields, uint8_t number) {
  while (fields.ok() && peekTag(fields) != context(number)) skip(fields);
  return enter(fields, context(number));
}

Bytes element(Tag tag, std::initializer_list<ByteSpan> contents) {
  size_t length = 0;
  for (const ByteSpan piece : contents) length += piece.size();
  Bytes out;
  appendHeader(out, tag, length);
  for (const ByteSpan piece : contents) append(out, piece);
  return out;
}

Bytes sequence(std::initializer_list<ByteSpan> elements) {
  return element(kSequence, elements);
}

Bytes field(uint8_t number, ByteSpan inner) {
  return element(context(number), {inner});
}

Bytes octetString(ByteSpan contents) {
  return element(kOctetString, {contents});
}

Bytes boolean(bool value) {
  return number(kBoolean, value ? 0xFF : 0x00, 1);
}

Bytes integer(uint32_t value, Tag tag) {
  // One bit beyond the value's own keeps the sign clear.
  return number(tag, value, std::bit_width(value) / 8 + 1);
}

Bytes fixedInteger(uint32_t value, size_t width) {
  return number(kInteger, value, width);
}

}  // namespace zerb::ber
