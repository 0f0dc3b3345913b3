/*
 * Lists, classifies and changes files below the Documents folder, and keeps the set of files that
 * downloads are writing. Relative paths become absolute in getAbsolutePath(), and the list rows
 * are built from one directory reader that splits folders from files. Kinds are decided by
 * comparing name endings with the extension tables, in some cases with a look at the disk as well.
 * The set of downloads is the only state that changes here, and it has its own lock.
 */
#include "model/local_file_manager.h"

#include <fcntl.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "base/log.h"
#include "base/text.h"
#include "model/text_helpers.h"
#include "platform/files.h"
#include "platform/openers.h"
#include "platform/profile.h"

namespace zerb::LocalFileManager {
namespace {

QStringList words(const char* text) {
  return QString(text).split(' ');
}

const QStringList connExtSet = words("rdp");
const QStringList imgExtSet = words("png tif tiff jpeg jpg gif bmp bmpf ico cur xbm");
// The two-part endings accept zipped packages such as Slides.key.zip, while an ordinary .zip is
// not a document.
const QStringList docExtSet =
    words("rtf pdf key.zip numbers.zip pages.zip xls ppt doc xlsx docx rtfd.zip key numbers pages");
const QStringList audioExtSet = words("aac m4p m4a mp3 aa wav aiff");
const QStringList videoExtSet = words("mov mp4 mpv 3gp");
const QStringList macSpcSet = words("app key numbers pages");
const QStringList plainTextExtSet =
    words("txt log csv xml html htm js c cpp cc h m mm java pl sh cs dtd sql rdp");
const QStringList remotePrintableSet = words(
    "doc docx log msg pages rtf txt wpd wps blg csv key pps ppt pptx sdf vcf xml bmp gif jpg "
    "png psd pspimage thm tif yuv ai drw eps ps svg indd pct pdf qxd qxp rels wks xls xlsx sql "
    "asp css html htm js jsp php rss xhtml c cpp cs java m mm h pl cc py rb qt odt wp wp7 ani "
    "aanim apng art bef bmf bsave cal cgm cin cpc dpx ecw exr fits flic epx hdri icer icns ico "
    "ics iges ilbm jbig jbig2 jng jpeg2000 jpeg-ls jpeg-hdr jpeg-xr mng miff pbm pcx pgf pgm "
    "pict pictor pixel ppm rad rgbe sgi tga tiff wbmp webp xar xbm xcf xpm ciff dng orf cdr dxf "
    "eva emf pgml vml wmf djvu postscript swf xaml rdp");

// Compares endings, since some extensions have two components.
bool hasExtensionIn(const QStringList& extensions, const QString& path) {
  // The added dot keeps a name that merely ends in the same letters from matching: "Slides.KEY"
  // has the extension key, "monkey" does not.
  return std::ranges::any_of(extensions, [&](const QString& extension) {
    return path.endsWith('.' + extension, Qt::CaseInsensitive);
  });
}

QStringList listEntries(const QString& relativeFolder, bool wantFolders) {
  const QDir folder(getAbsolutePath(relativeFolder));
  QStringList names;
  for (const QFileInfo& entry : folder.entryInfoList(
           QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    // A package is a directory on disk but has to appear as one file, so it is sorted by this test
    // and not by isDir() alone. Both lists use the same test, so an entry is in exactly one of
    // them.
    const bool isFolder = entry.isDir() && !isMacSpecialDirectory(entry.filePath());
    if (isFolder == wantFolders) names << entry.fileName();
  }
  return names;
}

// Walks the whole tree below the folder until the first hit. Paths are compared relative to the
// folder, since the names above it would otherwise match for everything inside.
bool holdsMatch(const QDir& folder, const QString& filter) {
  QDirIterator below(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (below.hasNext())
    if (folder.relativeFilePath(below.next()).contains(filter, Qt::CaseInsensitive)) return true;
  return false;
}

ListRow getJsonFileDictionary(const QString& relativeFolder, const QString& name, bool isFolder) {
  ListRow row;
  row.type = isFolder ? ListRow::kFolder : ListRow::kFile;
  row.name.text = name.toStdString();
  // A folder's tag is its bare name, which leads to the folder only together with the baseFolder
  // of the header row.
  row.tag = (isFolder ? name : getAbsolutePath(relativeFolder + '/' + name)).toStdString();
  row.iconId = ListRow::kNoIcon;
  return row;
}

bool moveWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  // The kernel checks for an existing target and renames in one step, so a file that appears at
  // the last moment is not overwritten. An existing target gives EEXIST, which does not lead to
  // the fallback below.
  if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
  // Some file systems cannot make that promise in one step.
  if ((errno == EINVAL || errno == ENOSYS) && QDir().rename(from, to)) return true;
  logInfo("Could not rename a document: %s", errorText(errno).c_str());
  return false;
}

// By the real path of the folder, so that any spelling of it finds its files, even once a file has
// been renamed.
QString realPath(const QString& path) {
  const QFileInfo entry(path);
  // Only the folder is resolved, because canonicalFilePath() is empty for a path that does not
  // exist and the file may be gone already. If "link" points to "real", then link/a.download and
  // real/a.download give the same key.
  const QString folder = QFileInfo(entry.path()).canonicalFilePath();
  return folder.isEmpty() ? QString() : folder + '/' + entry.fileName();
}

// The lock guards the paths, which download threads change while the lists are being built. As
// this is a set, marking a file twice still takes only one removal.
struct DownloadsInProgress {
  std::mutex lock;
  std::set<QString> paths;
};

DownloadsInProgress& downloadsInProgress() {
  static DownloadsInProgress downloads;
  return downloads;
}

}  // namespace

void setDownloadInProgress(const QString& path, bool inProgress) {
  const QString real = realPath(path);
  if (real.isEmpty()) return;
  DownloadsInProgress& downloads = downloadsInProgress();
  const std::scoped_lock locked(downloads.lock);
  if (inProgress) {
    downloads.paths.insert(real);
  } else {
    downloads.paths.erase(real);
  }
}

bool isDownloadInProgress(const QString& path) {
  // This cheap test spares most listed files the path lookup and the lock. It also means that a
  // path recorded with another extension is never reported as in progress.
  if (pathExtension(path) != kPartialDownloadExtension) return false;
  const QString real = realPath(path);
  DownloadsInProgress& downloads = downloadsInProgress();
  const std::scoped_lock locked(downloads.lock);
  return !real.isEmpty() && downloads.paths.contains(real);
}

QString getDocumentPath() {
  return platform::documentsFolder();
}

// Cleaning the joined path removes the double slash that a leading slash causes, so "/a.txt" and
// "a.txt" give the same result.
QString getAbsolutePath(const QString& relativePath) {
  return QDir::cleanPath(getDocumentPath() + '/' + relativePath);
}

QString remoteFileName(const QString& remotePath) {
  return myLastPathComponent(QString(remotePath).replace('\\', '/'));
}

// Works on the last component, so a dot in a folder's name does not count: "v1.2/readme" has no
// extension, "a.tar.gz" has "gz" and ".profile" has "profile".
QString pathExtension(const QString& path) {
  const QString name = remoteFileName(path);
  return name.contains('.') ? name.section('.', -1) : QString();
}

// The null character is refused because system calls take the name as a C string and would cut it
// there.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\\') && !name.contains(QChar::Null);
}

bool isDirectory(const QString& path) {
  return QFileInfo(path).isDir();
}

QStringList listFiles(const QString& relativeFolder) {
  return listEntries(relativeFolder, false);
}

QStringList listDirectories(const QString& relativeFolder) {
  return listEntries(relativeFolder, true);
}

ListRow getJsonTableViewHeaderDictionary(const QString& relativeFolder) {
  ListRow header;
  header.baseFolder = relativeFolder.toStdString();
  return header;
}

std::vector<ListRow> getJsonTableViewFileArray(const QString& relativeFolder,
                                               const QString& filter) {
  std::vector<ListRow> rows;
  for (const QString& name : listDirectories(relativeFolder)) {
    // The name is tested first, as holdsMatch() may read a large tree. An empty filter is
    // contained in every name, so an unfiltered list never gets that far.
    if (name.contains(filter, Qt::CaseInsensitive) ||
        holdsMatch(getAbsolutePath(relativeFolder + '/' + name), filter))
      rows.push_back(getJsonFileDictionary(relativeFolder, name, true));
  }
  for (const QString& name : listFiles(relativeFolder)) {
    if (name.contains(filter, Qt::CaseInsensitive) &&
        !isDownloadInProgress(getAbsolutePath(relativeFolder + '/' + name)))
      rows.push_back(getJsonFileDictionary(relativeFolder, name, false));
  }
  return rows;
}

bool writeStringToFile(const QString& text, const QString& relativePath) {
  // Utf16 encodes in the machine's own byte order, and the mark tells a reader which one that is.
  QStringEncoder utf16(QStringEncoder::Utf16, QStringEncoder::Flag::WriteBom);
  return platform::writeFileAtomically(getAbsolutePath(relativePath), utf16(text));
}

bool createFileWithAbsolutePath(const QString& path) {
  return !path.isEmpty() && QFile(path).open(QIODevice::WriteOnly);
}

bool deleteFileWithAbsolutePath(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo item(path);
  // isDir() follows links, so without the second test a link to a folder would have its target
  // emptied. A failed recursive removal may already have deleted part of the contents.
  return item.isDir() && !item.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

bool renameFileWithAbsolutePath(const QString& path, const QString& newFilename) {
  if (path.isEmpty() || !isPlainFileName(newFilename)) return false;
  // The new name is joined to the item's present folder, so a rename cannot move it elsewhere.
  return moveWithoutReplacing(path, QFileInfo(path).path() + '/' + newFilename);
}

bool canEmail() {
  return platform::canSendMail();
}

bool emailFile(const QString& path) {
  return platform::composeMail({.attachments = {path}});
}

bool isSupportedConnectionExtension(const QString& path) {
  return hasExtensionIn(connExtSet, path);
}

bool isSupportedImageExtension(const QString& path) {
  return hasExtensionIn(imgExtSet, path);
}

bool isSupportedDocumentExtension(const QString& path) {
  return hasExtensionIn(docExtSet, path);
}

bool isSupportedAudioExtension(const QString& path) {
  return hasExtensionIn(audioExtSet, path);
}

bool isSupportedVideoExtension(const QString& path) {
  return hasExtensionIn(videoExtSet, path);
}

bool isPlainTextExtension(const QString& path) {
  return hasExtensionIn(plainTextExtSet, path);
}

// The name alone does not decide: a directory called Slides.key is a package, a regular file of
// that name is not.
bool isMacSpecialDirectory(const QString& path) {
  return hasExtensionIn(macSpcSet, path) && isDirectory(path);
}

bool isFilePreviewable(const QString& path) {
  const bool knownKind = isSupportedImageExtension(path) || isSupportedDocumentExtension(path) ||
                         isPlainTextExtension(path);
  // isFile() turns down packages, whose extensions are in the document table although they are
  // directories.
  return knownKind && QFileInfo(path).isFile();
}

bool isFilePrintable(const QString& path) {
  return isFilePreviewable(path);
}

bool isFilePlayableMedia(const QString& path) {
  return isSupportedAudioExtension(path) || isSupportedVideoExtension(path);
}

// The extension rdp is in the plain text table as well, so isFilePreviewable() also accepts an
// existing connection file. The order in which a caller asks decides which kind it gets.
bool isFileConnectable(const QString& path) {
  return isSupportedConnectionExtension(path);
}

bool isFileInInbox(const QString& path) {
  // The path is cleaned first so that ".." cannot make an outside file look like an inbox file,
  // and the slash keeps out neighbours such as "Inbox2".
  return QDir::cleanPath(path).startsWith(platform::inboxFolder() + '/');
}

bool isRemoteFilePrintable(const QString& remotePath) {
  return hasExtensionIn(remotePrintableSet, remotePath);
}

}  // namespace zerb::LocalFileManager
