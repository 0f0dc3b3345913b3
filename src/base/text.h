// Text helpers. Text is UTF-8 inside the program and is converted where a protocol wants otherwise.
// Conversions never fail: a malformed sequence becomes U+FFFD.
#pragma once

#include <charconv>
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace zerb {

std::u32string decodeUtf8(std::string_view text);
void appendUtf8(std::string& text, char32_t codePoint);
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
// Little-endian UTF-16 with no terminator.
Bytes toUtf16le(std::string_view text);
// Stops at the first zero unit; an odd last byte is ignored.
std::string fromUtf16le(ByteSpan bytes);
std::string fromLatin1(std::string_view text);
// The longest start of `text` that fits `maxBytes` and ends on a whole character.
std::string_view utf8Prefix(std::string_view text, size_t maxBytes);

// These know ASCII only, as protocols require, and ignore the locale.
bool isAsciiSpace(char c);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
std::string_view trim(std::string_view text);

// Keeps empty fields: "a,,b" has three, and "" has one.
std::vector<std::string_view> split(std::string_view text, char separator);

// Empty unless the whole of `text` is a number that fits T.
template <typename T>
std::optional<T> parseNumber(std::string_view text, int base = 10) {
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, base);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// printf into a string of whatever length it needs.
[[gnu::format(printf, 1, 2)]] std::string stringPrintf(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string stringVPrintf(const char* format, va_list arguments);

// The system's words for an errno value.
std::string errorText(int errorNumber);

}  // namespace zerb
