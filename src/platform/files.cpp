#include "platform/files.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>

namespace zerb::platform {

ReadResult readWholeFile(const QString& path, qint64 maxSize) {
  const ReadResult unreadable{.status = ReadStatus::Unreadable, .data = {}};
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
    return errno == ENOENT ? ReadResult{} : unreadable;
  }
  QFile file(path);
  if (!S_ISREG(status.st_mode) || status.st_size > maxSize || !file.open(QIODevice::ReadOnly)) {
    return unreadable;
  }
  QByteArray data = file.readAll();
  if (file.error() != QFile::NoError) return unreadable;
  return {.status = ReadStatus::Found, .data = std::move(data)};
}

bool writeFileAtomically(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
         file.write(data) == data.size() && file.commit();
}

void removeUnfinishedWrites(const QString& path) {
  // The new content is first written, or linked, as the name followed by a dot and six letters.
  const QFileInfo target(path);
  const QRegularExpression temporary(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(target.fileName()) + R"(\.[A-Za-z]{6})"));
  QDir folder = target.absoluteDir();
  for (const QString& name : folder.entryList({target.fileName() + ".??????"}, QDir::Files)) {
    if (temporary.match(name).hasMatch()) folder.remove(name);
  }
}

}  // namespace zerb::platform
