// The one ASN.1 codec: BER is read and DER is written, with definite lengths only.
//
// Reading goes through ByteReader, so a failure is sticky: check ok() on the innermost reader that
// you used, since a reader entered from a failed one starts out failed. Writing goes from the
// inside out: `ber::sequence({ber::field(0, ber::integer(2)), ...})`.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "base/bytes.h"

namespace zerb::ber {

// The identifier as it is on the wire: one byte, or two for the numbers 31 to 127 (0x7F65).
using Tag = uint16_t;

constexpr Tag kBoolean = 0x01;
constexpr Tag kInteger = 0x02;
constexpr Tag kBitString = 0x03;
constexpr Tag kOctetString = 0x04;
constexpr Tag kObjectIdentifier = 0x06;
constexpr Tag kEnumerated = 0x0A;
constexpr Tag kGeneralizedTime = 0x18;
constexpr Tag kGeneralString = 0x1B;
constexpr Tag kSequence = 0x30;

// Constructed [APPLICATION number], for numbers up to 127.
constexpr Tag application(uint8_t number) {
  return static_cast<Tag>(number < 31 ? 0x60 + number : 0x7F00 + number);
}

// Constructed [number], for numbers up to 30.
constexpr Tag context(uint8_t number) {
  return static_cast<Tag>(0xA0 + number);
}

struct Header {
  Tag tag = 0;
  size_t length = 0;  // Of the contents, which need not have arrived yet.
};

// Reads an identifier and a length of up to four bytes.
Header readHeader(ByteReader& in);

// How many more bytes a length has after its first one, for reading a header from a stream.
size_t extraLengthBytes(uint8_t first);

// The identifier of the next element, without moving; 0 when there is none.
Tag peekTag(ByteReader in);

// Steps over the next element and returns a reader of its contents. Another tag, or contents that
// run past the end, fail both readers.
ByteReader enter(ByteReader& in, Tag tag);

// Enters one element for each tag, each inside the one before, without moving the caller's reader.
ByteReader descend(ByteReader in, std::initializer_list<Tag> path);

// Steps over the next element, whatever it is.
void skip(ByteReader& in);

// The contents of the next element, as a view into the input.
ByteSpan readBytes(ByteReader& in, Tag tag = kOctetString);

// The low 32 bits of an INTEGER or ENUMERATED of one to five bytes. No sign is extended, because
// peers write 65535 as FF FF.
uint32_t readInteger(ByteReader& in, Tag tag = kInteger);

// Searches the elements of a SEQUENCE's contents for [number] and returns a reader of what it
// wraps; the reader has failed when there is no such field.
ByteReader findField(ByteReader fields, uint8_t number);

// An element whose contents are the pieces joined. An empty piece stands for an absent field.
Bytes element(Tag tag, std::initializer_list<ByteSpan> contents);

Bytes sequence(std::initializer_list<ByteSpan> elements);
Bytes field(uint8_t number, ByteSpan inner);  // [number] around one element.
Bytes octetString(ByteSpan contents);
Bytes boolean(bool value);

// A non-negative INTEGER in its shortest form.
Bytes integer(uint32_t value, Tag tag = kInteger);

// An INTEGER of exactly `width` (1 to 4) content bytes, for messages that fix the width.
Bytes fixedInteger(uint32_t value, size_t width);

}  // namespace zerb::ber
