// A connection file, from its bytes to what starts a session and to the copy kept in the inbox.
#include <cstdlib>
#include <span>
#include <string_view>

#include "model/connection_import.h"

using namespace zerb;

namespace {

constexpr std::string_view kPasswordName = "tessaravund password:s:";

// Whether a line of these code units starts with the password's name in any letter case. A line
// starts the text or follows a line feed or a carriage return.
template <typename Unit>
bool holdsPasswordLine(std::span<const Unit> units) {
  const auto startsWithName = [&](size_t at) {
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

std::vector<char16_t> utf16Units(const QByteArray& bytes, bool bigEndian) {
  std::vector<char16_t> units;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<uint8_t>(bytes[i]);
    const auto second = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  return units;
}

// Read as 8-bit text and as UTF-16 of either byte order, whichever the file is in, each after
// its byte-order mark.
bool holdsPasswordLineInAnyReading(const QByteArray& bytes) {
  std::span<const uint8_t> octets(reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<size_t>(bytes.size()));
  if (bytes.startsWith("\xEF\xBB\xBF")) octets = octets.subspan(3);
  if (holdsPasswordLine(octets)) return true;
  for (const bool bigEndian : {false, true}) {
    const std::vector<char16_t> all = utf16Units(bytes, bigEndian);
    std::span<const char16_t> units(all);
    if (!units.empty() && units.front() == u'\uFEFF') units = units.subspan(1);
    if (holdsPasswordLine(units)) return true;
  }
  return false;
}

void checkInboxCopy(const QByteArray& bytes) {
  const std::optional<QByteArray> copy = withoutPassword(bytes);
  if (!copy) return;
  if (copy->size() > bytes.size() || holdsPasswordLineInAnyReading(*copy)) std::abort();
  // Nor may the reader find one, whatever letters its comparison takes as the same.
  const auto text = decodeRdpFile(*copy);
  if (text && !parseRdpFile(*text).password.isEmpty()) std::abort();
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
