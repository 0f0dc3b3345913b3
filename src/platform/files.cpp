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

// New content is written as the file's name, this mark and six random letters, and then renamed
// over the file. Nobody else makes such names, so a leftover can be told from the user's own
// copies.
constexpr char kUnfinishedMark[] = ".tessaravund-unfinished-";
constexpr int kRandomLetters = 6;
constexpr int kMaxLinkDepth = 128;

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
    name.chop(name.size() > 1 && name.at(name.size() - 2).isHighSurrogate() ? 2 : 1);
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
  constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;
  QByteArray temporary;
  UniqueFd file;
  for (int attempt = 0; !file && attempt < 100; ++attempt) {
    temporary = QFile::encodeName(target.absolutePath() + '/' + unfinishedName(target.fileName()));
    file.reset(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivate));
    if (!file && errno != EEXIST) return false;
  }
  if (!file) return false;
  const bool written = ::fchmod(file.get(), kPrivate) == 0 && writeAll(file.get(), data) &&
                       ::fsync(file.get()) == 0 && ::close(file.release()) == 0;
  const QByteArray destination = QFile::encodeName(target.absoluteFilePath());
  if (written && ::rename(temporary.constData(), destination.constData()) == 0) return true;
  ::unlink(temporary.constData());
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

}  // namespace zerb::platform
