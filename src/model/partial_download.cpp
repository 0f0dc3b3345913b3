/*
 * Writes a download under a temporary name and gives it its final name only once its data is on
 * storage. The constructor creates the file, append() adds to its end, and finish() syncs, renames
 * and closes it. An open handle marks the file as unfinished, and the destructor then removes it.
 */
#include "model/partial_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>

#include "model/local_file_manager.h"

namespace zerb {
namespace {

// Writing out as the data comes keeps the last wait for storage short, whatever the file's size.
constexpr qint64 kFlushStep = 2 * 1024 * 1024;

QString freeName(const QString& folder, const QString& name) {
  const QString extension = LocalFileManager::pathExtension(name);
  const QString base = name.contains('.') ? name.section('.', 0, -2) : name;
  QString candidate = name;
  for (int counter = 1;; ++counter) {
    // exists() follows links, so a link to nothing needs the second test. With a.txt taken, the
    // next try is a (1).txt.
    const QFileInfo entry(folder + '/' + candidate);
    if (!entry.exists() && !entry.isSymLink()) return candidate;
    candidate = base + " (" + QString::number(counter) + ")." + extension;
  }
}

}  // namespace

PartialDownload::PartialDownload(QString folder, QString name)
    : folder_(std::move(folder)), name_(std::move(name)) {
  const QString temporary = name_ + '.' + LocalFileManager::kPartialDownloadExtension;
  file_.setFileName(folder_ + '/' + freeName(folder_, temporary));
  if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
    LocalFileManager::setDownloadInProgress(file_.fileName(), true);
}

PartialDownload::~PartialDownload() {
  if (!file_.isOpen()) return;
  file_.remove();
  LocalFileManager::setDownloadInProgress(file_.fileName(), false);
}

bool PartialDownload::append(ByteSpan bytes) {
  const auto size = static_cast<qint64>(bytes.size());
  if (!isOpen() || file_.write(asText(bytes).data(), size) != size) return false;
  if (file_.pos() - flushed_ >= kFlushStep) {
    // Starts writing out from flushed_ to the end of the file, which the length 0 stands for,
    // without waiting for it.
    sync_file_range(file_.handle(), flushed_, 0, SYNC_FILE_RANGE_WRITE);
    flushed_ = file_.pos();
  }
  return true;
}

QString PartialDownload::finish() {
  if (!isOpen() || fdatasync(file_.handle()) != 0) return {};
  const QString name = freeName(folder_, name_);
  if (!LocalFileManager::renameFileWithAbsolutePath(file_.fileName(), name)) return {};
  LocalFileManager::setDownloadInProgress(file_.fileName(), false);
  // Closing makes the destructor keep the file; the failures above leave it open, so it is
  // removed.
  file_.close();
  return folder_ + '/' + name;
}

}  // namespace zerb
