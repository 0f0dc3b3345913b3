// Reading and replacing small files whole, and the paths that file: URLs give them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zerb::platform {

// Something that could not be read is not absent: its owner reports it and leaves it alone.
enum class ReadStatus { Found, Absent, Unreadable };

struct ReadResult {
  ReadStatus status = ReadStatus::Absent;
  QByteArray data;

  bool found() const { return status == ReadStatus::Found; }
  bool unreadable() const { return status == ReadStatus::Unreadable; }
};

inline constexpr qint64 kMaxSmallFileSize = 16 * 1024 * 1024;

// Anything but a regular file of at most `maxSize` bytes is unreadable.
ReadResult readWholeFile(const QString& path, qint64 maxSize = kMaxSmallFileSize);

// Replaces the file so that a crash leaves its old or its new content, makes its folder if need
// be, and keeps it private to the user (mode 0600). On failure the old content stays. A link is
// followed: the file that it names is replaced.
bool writeFileAtomically(const QString& path, const QByteArray& data);

// Removes the temporary files that a writeFileAtomically() of `path`, cut short by a crash, left in
// its folder, and nothing else: their names are ones that only that function makes. No other
// writer of `path` may be at work meanwhile.
void removeUnfinishedWrites(const QString& path);

// The path that a file: URL names, decoded once as QUrl::toLocalFile() does. Its authority may be
// localhost alone, in any letter case, which is this computer; any other, even localhost with a
// user or a port, leaves its host in front of the path, as "//host".
QString pathOfFileUrl(QUrl url);

// Whether `reference`, decoded once, holds a NUL anywhere. No name holds one, so a file: URL like
// that names no file, not even by a part of it: QUrl would take one in the host for no host at all.
bool holdsNul(const QString& reference);

}  // namespace zerb::platform
