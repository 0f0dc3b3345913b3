// A connection file, from its bytes to what starts a session and to the copy kept in the inbox.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string_view>

#include "model/connection_import.h"

using namespace zerb;

namespace {

constexpr std::string_view kPasswordName = "tessaravund password:";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// What may come before the name on its line: white space and marks, read as whole characters of
// UTF-16 or as Latin-1 bytes, and in bytes also UTF-8's mark.
template <typename Unit>
size_t blanksAndMarksAt(std::span<const Unit> units, size_t at) {
  const size_t start = at;
  while (at < units.size()) {
    const bool isPair = sizeof(Unit) == 2 && units.size() - at >= 2 &&
                        QChar::isHighSurrogate(units[at]) && QChar::isLowSurrogate(units[at + 1]);
    const char32_t character =
        isPair ? QChar::surrogateToUcs4(units[at], units[at + 1]) : char32_t(units[at]);
    if (QChar::isSpace(character) || QChar::category(character) == QChar::Other_Format ||
        character == 0xFFFE) {
      at += isPair ? 2 : 1;
    } else if (sizeof(Unit) == 1 && units.size() - at >= kUtf8Mark.size() &&
               std::equal(kUtf8Mark.begin(), kUtf8Mark.end(), units.begin() + at,
                          [](char mark, Unit unit) { return uint8_t(mark) == unit; })) {
      at += kUtf8Mark.size();
    } else {
      break;
    }
  }
  return at - start;
}

// Whether a line of these code units names the password in any letter case, after any white space
// and marks. A line starts the text or follows a line feed or a carriage return.
template <typename Unit>
bool holdsPasswordLine(std::span<const Unit> units) {
  const auto startsWithName = [&](size_t at) {
    at += blanksAndMarksAt(units, at);
    if (units.size() - at < kPasswordName.size()) return false;
    for (size_t i = 0; i < kPasswordName.size(); ++i) {
      const uint32_t unit = units[at + i];
      const uint32_t lower = unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit;
      if (lower != static_cast<uint8_t>(kPasswordName[i])) return false;
    }
    return true;
  };
  for (size_t at = 0; at < units.size(); ++at) {
    const bool startsLine = at == 0 || units[at - 1] == '\n' || units[at - 1] == '\r';
    if (startsLine && startsWithName(at)) return true;
  }
  return false;
}

// Without a UTF-16 mark and without a zero byte, a file can only be 8-bit text, in which each
// letter of the name and each line end is one byte whatever the encoding.
bool isPlainlyEightBit(const QByteArray& bytes) {
  return !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF") && !bytes.contains('\0');
}

void checkInboxCopy(const QByteArray& bytes) {
  const std::optional<QByteArray> copy = withoutPassword(bytes);
  if (!copy) return;
  if (copy->size() > bytes.size()) std::abort();
  if (isPlainlyEightBit(*copy)) {
    std::span<const uint8_t> octets(reinterpret_cast<const uint8_t*>(copy->data()),
                                    static_cast<size_t>(copy->size()));
    if (copy->startsWith("\xEF\xBB\xBF")) octets = octets.subspan(3);
    if (holdsPasswordLine(octets)) std::abort();
  }
  // Nor in the text that the list reads from the copy, in whichever encoding that is, nor for
  // the reader's own comparison, whatever letters it takes as the same.
  if (const auto text = decodeRdpFile(*copy)) {
    const std::span<const char16_t> units(reinterpret_cast<const char16_t*>(text->utf16()),
                                          static_cast<size_t>(text->size()));
    if (holdsPasswordLine(units) || !parseRdpFile(*text).password.isEmpty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArrayView(data, static_cast<qsizetype>(size)).toByteArray();
  checkInboxCopy(bytes);
  const auto text = decodeRdpFile(bytes);
  if (!text) return 0;
  const auto info = ConnectionManagerHelper::loginInfoFromRdpFile(parseRdpFile(*text));
  if (!info) return 0;
  const QString values = info->host + info->username + info->password + info->shell;
  // A size is either the file's own, or none at all, which fits the session to its window.
  const bool badSize = info->resolution.isEmpty() && !info->resolution.isNull();
  if (!isValidPort(info->port) || badSize || values.contains(QChar::Null) ||
      values.contains('\n') || values.contains('\r')) {
    std::abort();
  }
  return 0;
}
