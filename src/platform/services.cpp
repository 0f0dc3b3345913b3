/*
 * Looks settings up in a text file that is read afresh at each call, so edits and a change of
 * profile take effect at once.
 */
#include "platform/services.h"

#include <QStringList>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/url_loader.h"

namespace zerb::platform {

QString serviceSetting(const QString& name) {
  QString value;
  const QString text = QString::fromUtf8(readWholeFile(servicesFilePath()).data);
  for (const QString& line : text.split('\n')) {
    // Only the first = splits the line, so a = x=2 gives x=2. The last line with the name wins.
    if (line.section('=', 0, 0).trimmed() == name) value = line.section('=', 1).trimmed();
  }
  return value;
}

QUrl serviceUrl(const QString& name, const QString& path) {
  QString address = serviceSetting(name);
  if (address.endsWith('/') && path.startsWith('/')) address.chop(1);
  return isWebUrl(QUrl(address)) ? QUrl(address + path) : QUrl();
}

QString servicesFilePath() {
  return configFolder() + "/services.conf";
}

}  // namespace zerb::platform
