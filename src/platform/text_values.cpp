#include "platform/text_values.h"

#include <algorithm>
#include <limits>

namespace zerb::platform {
namespace {

QStringView withoutSign(QStringView text) {
  return text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
}

}  // namespace

bool boolValue(QStringView text) {
  for (const QChar character : withoutSign(text.trimmed())) {
    if (character != u'0') return QStringView(u"YyTt123456789").contains(character);
  }
  return false;
}

int intValue(QStringView text) {
  constexpr qint64 kMin = std::numeric_limits<int>::min();
  constexpr qint64 kMax = std::numeric_limits<int>::max();
  text = text.trimmed();
  qint64 magnitude = 0;
  for (const QChar character : withoutSign(text)) {
    if (character < u'0' || character > u'9') break;
    magnitude = std::min(magnitude * 10 + character.digitValue(), -kMin);
  }
  return static_cast<int>(std::clamp(text.startsWith(u'-') ? -magnitude : magnitude, kMin, kMax));
}

}  // namespace zerb::platform
