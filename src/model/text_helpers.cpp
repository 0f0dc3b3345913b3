#include "model/text_helpers.h"

#include <QUrl>
#include <QVersionNumber>

#include "platform/device.h"

namespace zerb {

QString URLEncodeString(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*()/@$,", "-"));
}

QString myLastPathComponent(const QString& path) {
  const QStringList components = path.split('/', Qt::SkipEmptyParts);
  return components.isEmpty() ? path.left(1) : components.last();
}

bool isMinOSVersion(const QString& version) {
  return QVersionNumber::fromString(platform::systemVersion()) >=
         QVersionNumber::fromString(version).normalized();
}

}  // namespace zerb
