/*
 * Both directions shift bits into a 32-bit accumulator and take whole groups from its low end;
 * used bits drift upwards and fall off. The strict decoder only checks the text and leaves the
 * decoding to the lenient one.
 */
#include "base/base64.h"

namespace zerb {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64Encode(ByteSpan bytes) {
  std::string text;
  uint32_t bits = 0;
  int count = 0;
  for (uint8_t byte : bytes) {
    bits = bits << 8 | byte;
    // count is the number of bits still unwritten. The byte 0x4D gives 19, 'T', and leaves the two
    // bits 01.
    for (count += 8; count >= 6; count -= 6) text += kAlphabet[bits >> (count - 6) & 0x3F];
  }
  // Fills the last group with zero bits: 01 becomes 010000, 'Q', so 0x4D ends as "TQ==".
  if (count > 0) text += kAlphabet[bits << (6 - count) & 0x3F];
  while (text.size() % 4 != 0) text += '=';
  return text;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Removes two at most; a third '=' fails the alphabet check.
  for (int i = 0; i < 2 && text.ends_with('='); ++i) text.remove_suffix(1);
  if (text.find_first_not_of(kAlphabet) != std::string_view::npos) return std::nullopt;
  return base64DecodeLenient(text);
}

Bytes base64DecodeLenient(std::string_view text) {
  Bytes bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text.substr(0, text.find('='))) {
    const size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) continue;
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count < 8) continue;
    count -= 8;
    // Bits short of a byte are dropped: "TQ" holds 12, giving 0x4D and four unused.
    bytes.push_back(static_cast<uint8_t>(bits >> count));
  }
  return bytes;
}

}  // namespace zerb
