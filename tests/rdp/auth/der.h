// Just enough DER for the scripted peers, so that they do not lean on the program's codec.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zerb::test {

// Always with a two-byte length, which BER allows.
inline std::string der(uint8_t tag, const std::string& contents) {
  const size_t size = contents.size();
  return std::string{char(tag), '\x82', char(size >> 8), char(size)} + contents;
}

// Takes the first element off `elements` and returns its contents.
inline std::string_view derTake(std::string_view& elements) {
  size_t length = uint8_t(elements.at(1));
  size_t start = 2;
  if (length & 0x80) {
    const size_t end = start + (length & 0x7F);
    for (length = 0; start < end; ++start) length = length << 8 | uint8_t(elements.at(start));
  }
  const std::string_view contents = elements.substr(start, length);
  elements.remove_prefix(start + contents.size());
  return contents;
}

// Follows the tags inwards, each time to the first element that has it; empty when one is missing.
inline std::string derFind(std::string_view elements, std::initializer_list<uint8_t> path) {
  for (const uint8_t tag : path) {
    while (!elements.empty() && uint8_t(elements[0]) != tag) derTake(elements);
    if (elements.empty()) return {};
    elements = derTake(elements);
  }
  return std::string(elements);
}

}  // namespace zerb::test
