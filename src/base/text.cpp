#include "base/text.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace zerb {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}
bool isHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
bool isContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char32_t readCodePoint(ByteReader& in) {
  const uint8_t lead = in.u8();
  if (lead < 0x80) return lead;
  if (lead < 0xC2 || lead > 0xF4) return kReplacement;
  const int following = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t value = lead & (0x3F >> following);
  for (int i = 0; i < following; ++i) {
    if (in.empty() || !isContinuation(in.peek()[0])) return kReplacement;
    value = value << 6 | (in.u8() & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const bool valid =
      value >= kSmallest[following] && value <= kLastCodePoint && !isSurrogate(value);
  return valid ? value : kReplacement;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string decoded;
  for (ByteReader in(asBytes(text)); !in.empty();) decoded += readCodePoint(in);
  return decoded;
}

void appendUtf8(std::string& text, char32_t codePoint) {
  if (codePoint > kLastCodePoint || isSurrogate(codePoint)) codePoint = kReplacement;
  const int following = codePoint < 0x80 ? 0 : codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
  constexpr uint8_t kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(kLead[following] | codePoint >> (6 * following));
  for (int i = following; i-- > 0;) text += static_cast<char>(0x80 | (codePoint >> (6 * i) & 0x3F));
}

std::u16string toUtf16(std::string_view text) {
  std::u16string units;
  for (char32_t c : decodeUtf8(text)) {
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return units;
}

std::string fromUtf16(std::u16string_view text) {
  std::string converted;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
      c = 0x10000 + ((c & 0x3FF) << 10 | (text[++i] & 0x3FF));
    appendUtf8(converted, c);
  }
  return converted;
}

Bytes toUtf16le(std::string_view text) {
  ByteWriter out(text.size() * 2);
  for (char16_t unit : toUtf16(text)) out.u16le(unit);
  return out.take();
}

std::string fromUtf16le(ByteSpan bytes) {
  std::u16string units;
  ByteReader in(bytes);
  while (const char16_t unit = in.u16le()) units += unit;
  return fromUtf16(units);
}

std::string fromLatin1(std::string_view text) {
  std::string converted;
  for (uint8_t byte : asBytes(text)) appendUtf8(converted, byte);
  return converted;
}

std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  while (maxBytes > 0 && isContinuation(static_cast<uint8_t>(text[maxBytes]))) --maxBytes;
  return text.substr(0, maxBytes);
}

bool isAsciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string toLower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), lower);
  return result;
}

std::string toUpper(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), upper);
  return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lower, lower);
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    const size_t end = text.find(separator);
    fields.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return fields;
    text.remove_prefix(end + 1);
  }
}

std::string stringPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = stringVPrintf(format, arguments);
  va_end(arguments);
  return text;
}

std::string stringVPrintf(const char* format, va_list arguments) {
  va_list measuring;
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

std::string errorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace zerb
