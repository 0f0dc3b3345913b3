/*
 * Works out where a user's settings, data, documents and pictures live, and files incoming content
 * there. The getters rest on one lookup, which prefers the profile folder and falls back to the
 * standard locations. The mutex guards that one string. Paths are computed at each call, so one
 * fetched earlier still points into the old profile after a change.
 */
#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include "platform/files.h"

namespace zerb::platform {
namespace {

std::mutex gMutex;
QString gProfileFolder;

// `subfolder` of the profile folder when one was given, else the standard place.
QString folderFor(const QString& subfolder, QStandardPaths::StandardLocation standard,
                  const QString& standardSuffix) {
  const std::lock_guard lock(gMutex);
  if (!gProfileFolder.isEmpty()) return gProfileFolder + '/' + subfolder;
  return QStandardPaths::writableLocation(standard) + standardSuffix;
}

bool makePrivateFolder(const QString& path) {
  // A folder that already exists keeps its permissions; a new one is narrowed to its owner.
  if (QFileInfo(path).isDir()) return true;
  return QDir().mkpath(path) &&
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

bool openProfile(const QString& folder) {
  {
    // Released before the getters below run, since they take the same mutex and it is not
    // recursive.
    const std::lock_guard lock(gMutex);
    gProfileFolder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
  }
  return makePrivateFolder(configFolder()) && makePrivateFolder(dataFolder()) &&
         makePrivateFolder(documentsFolder());
}

QString configFolder() {
  return folderFor("config", QStandardPaths::GenericConfigLocation, "/tessaravund");
}

QString dataFolder() {
  return folderFor("data", QStandardPaths::GenericDataLocation, "/tessaravund");
}

QString documentsFolder() {
  return dataFolder() + "/Documents";
}
QString inboxFolder() {
  return documentsFolder() + "/Inbox";
}
QString picturesFolder() {
  return folderFor("Pictures", QStandardPaths::PicturesLocation, {});
}

bool isInsideDocuments(const QString& path) {
  const QString documents = QFileInfo(documentsFolder()).canonicalFilePath();
  // The added slash keeps a sibling such as Documents-old from matching.
  return !documents.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(documents + '/');
}

QString keepInInbox(const QString& fileName, const QByteArray& content) {
  const QFileInfo name(fileName);
  const QString suffix = name.suffix().isEmpty() ? QString() : '.' + name.suffix();
  // Only the last part of the name is used: a/b.txt arrives as b.txt.
  QString target = inboxFolder() + '/' + name.fileName();
  // If report.pdf is taken by other content, report-1.pdf is tried, then report-2.pdf, until a
  // name is free or a file holds the same bytes.
  for (int number = 1; QFileInfo::exists(target); ++number) {
    const ReadResult earlier = readWholeFile(target);
    if (earlier.found() && earlier.data == content) return target;
    target = inboxFolder() + '/' + name.completeBaseName() + '-' + QString::number(number) + suffix;
  }
  return writeFileAtomically(target, content) ? target : QString();
}

}  // namespace zerb::platform
