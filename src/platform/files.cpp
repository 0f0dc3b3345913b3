#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <climits>

#include "base/fd.h"

namespace zerb::platform {
namespace {

// Before it is renamed over the file, the new content bears the file's name, this mark and six
// random letters. Nothing else makes such names, so a leftover is never one of the user's copies.
constexpr char kUnfinishedMark[] = ".tessaravund-unfinished-";
constexpr int kRandomLetters = 6;
constexpr int kMaxLinkDepth = 128;
constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;

// A link is followed, so that the file that it names is replaced and the link stays.
QString finalPath(const QString& path) {
  QFileInfo file(path);
  for (int depth = 0; depth < kMaxLinkDepth && file.isSymLink(); ++depth) {
    file.setFile(file.symLinkTarget());
  }
  return file.isSymLink() ? path : file.filePath();
}

// The file's name is shortened where the whole would be too long for the file system.
QString unfinishedName(QString name) {
  QString suffix = kUnfinishedMark;
  for (int letter = 0; letter < kRandomLetters; ++letter) {
    const int pick = static_cast<int>(QRandomGenerator::system()->bounded(52));
    suffix += QChar(pick < 26 ? 'a' + pick : 'A' + pick - 26);
  }
  while (!name.isEmpty() && QFile::encodeName(name + suffix).size() > NAME_MAX) {
    name.chop(name.back().isLowSurrogate() ? 2 : 1);
  }
  return name + suffix;
}

bool writeAll(int fd, const QByteArray& data) {
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t written = ::write(fd, data.constData() + done, data.size() - done);
    if (written < 0 && errno != EINTR) return false;
    if (written > 0) done += written;
  }
  return true;
}

// Where the file system allows, the new content goes to a file without a name, which is given its
// temporary name only once complete; so a crash while writing leaves nothing behind.
UniqueFd openUnnamed(const QString& folder) {
  if (::access("/proc/self/fd", X_OK) != 0) return {};
  return UniqueFd(
      ::open(QFile::encodeName(folder).constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, kPrivate));
}

// Tries `make` with fresh temporary names for `target` until one is free. The name, or empty.
template <typename Make>
QByteArray underFreshName(const QFileInfo& target, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = target.absolutePath() + '/' + unfinishedName(target.fileName());
    if (make(QFile::encodeName(name).constData())) return QFile::encodeName(name);
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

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
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  const QFileInfo target(finalPath(path));
  if (target.isDir() || (target.exists() && !target.isWritable())) return false;
  UniqueFd file = openUnnamed(target.absolutePath());
  QByteArray temporary;
  if (!file) {
    temporary = underFreshName(target, [&file](const char* name) {
      file.reset(::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivate));
      return static_cast<bool>(file);
    });
    if (temporary.isEmpty()) return false;
  }
  bool written =
      ::fchmod(file.get(), kPrivate) == 0 && writeAll(file.get(), data) && ::fsync(file.get()) == 0;
  if (written && temporary.isEmpty()) {
    const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(file.get());
    temporary = underFreshName(target, [&unnamed](const char* name) {
      return ::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
    });
    written = !temporary.isEmpty();
  }
  written = ::close(file.release()) == 0 && written;
  const QByteArray destination = QFile::encodeName(target.absoluteFilePath());
  if (written && ::rename(temporary.constData(), destination.constData()) == 0) return true;
  if (!temporary.isEmpty()) ::unlink(temporary.constData());
  return false;
}

void removeUnfinishedWrites(const QString& path) {
  const QFileInfo target(path);
  const QRegularExpression unfinished(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(target.fileName() + kUnfinishedMark) +
      QString("[A-Za-z]{%1}").arg(kRandomLetters)));
  QDir folder = target.absoluteDir();
  const QString pattern = target.fileName() + kUnfinishedMark + '*';
  for (const QString& name : folder.entryList({pattern}, QDir::Files | QDir::Hidden)) {
    if (unfinished.match(name).hasMatch()) folder.remove(name);
  }
}

QString pathOfFileUrl(QUrl url) {
  // QUrl keeps a host in small letters, and without percent escapes.
  if (url.authority() == QLatin1String("localhost")) url.setAuthority({});
  return url.toLocalFile();
}

bool holdsNul(const QString& reference) {
  return QUrl::fromPercentEncoding(reference.toUtf8()).contains(QChar(u'\0'));
}

}  // namespace zerb::platform
